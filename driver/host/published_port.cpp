#include "published_port.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "driver/serial_ioctl.h"
#include "line_control.h"
#include "platform/devices/published_link.h"
#include "platform/serial/line_settings.h"

namespace trzmon_host {

using namespace nt;
using namespace serial_ioctl;
namespace serial = platform::serial;

namespace {

// How often a closed port looks whether a program has opened it where the
// kernel cannot tell it of opens (a pseudo-terminal itself signals none), and
// how often an open one looks at the settings of a program that switched
// their notice off.
constexpr int kClosedPollMs = 20;
constexpr int kOpenPollMs = 10;
// How long after a program's close the next program's output is held at
// most: a program that came in beside the last one, in the instant the host
// could not refuse it, is kept waiting no longer.
constexpr auto kOutputHeldAfterClose = std::chrono::seconds(1);
constexpr std::size_t kChunk = 4096;
constexpr int kPiecesPerPass = 4;

// Raw, as a serial line passes bytes unchanged, and without software flow
// control: the program that opens the line decides about XON and XOFF itself,
// through its own settings.
auto makeRaw(int fd)
{
    auto status = serial::MakeRaw(fd);
    if (!status.ok())
        return status;
    auto settings = serial::ReadLineSettings(fd);
    if (!settings.ok())
        return settings.status();
    settings.value().xonXoffOutput = false;
    settings.value().xonXoffInput = false;
    return serial::ApplyLineSettings(fd, settings.value());
}

// For the tests of a program's call that falls between two steps of the
// port: where TRZMON_TEST_GATE_<point> names a pipe, the port waits there
// until the test has opened the pipe and written a byte to it.
void testGate(const char* point)
{
    const char* path = std::getenv((std::string("TRZMON_TEST_GATE_") + point).c_str());
    if (!path)
        return;
    const int gate = ::open(path, O_RDONLY | O_CLOEXEC);
    if (gate < 0)
        return;
    char byte = 0;
    [[maybe_unused]] const ssize_t n = ::read(gate, &byte, 1);
    ::close(gate);
}

}  // namespace

PublishedPort::PublishedPort(int com, std::string linkPath)
    : com_(com), linkPath_(std::move(linkPath)), deviceName_("\\??\\COM" + std::to_string(com))
{
}

PublishedPort::~PublishedPort()
{
    stop();
}

bool PublishedPort::start(std::string* error)
{
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(watchStop_, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = platform::StatusText(platform::Status::System(errno, "COM" + std::to_string(com_) + ": pipe"));
        return false;
    }
    if (!openPseudoTerminal(error))
        return false;
    thread_ = std::thread([this] { run(); });
    return true;
}

bool PublishedPort::openPseudoTerminal(std::string* error)
{
    auto fail = [&](const char* what) {
        *error = platform::StatusText(platform::Status::System(errno, "COM" + std::to_string(com_) + ": " + what));
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return fail("pseudo-terminal");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0)
        return fail("pseudo-terminal name");
    slavePath_ = name;
    const int slave = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return fail("pseudo-terminal slave");
    if (const auto raw = makeRaw(slave); !raw.ok()) {
        ::close(slave);
        *error = "COM" + std::to_string(com_) + ": pseudo-terminal slave: " + StatusText(raw);
        return false;
    }
    // Only this user's programs may write to the line: a terminal's group
    // write access would let others put bytes on the real port.
    if (::fchmod(slave, 0600) != 0) {
        ::close(slave);
        return fail("pseudo-terminal mode");
    }
    // With external processing marked, every settings change the program
    // makes wakes the master with a status byte.
    termios modes{};
    if (::tcgetattr(slave, &modes) != 0 || (modes.c_lflag |= EXTPROC, ::tcsetattr(slave, TCSANOW, &modes) != 0)) {
        ::close(slave);
        return fail("pseudo-terminal modes");
    }
    if (const auto settings = serial::ReadLineSettings(slave); settings.ok())
        settings_ = settings.value();
    // Where the kernel can tell of opens and closes of the program's side,
    // the closed port waits for one instead of looking every few
    // milliseconds, and the port keeps that descriptor (opened before the
    // watch, so that its open is not told): every notice is then a
    // program's. Elsewhere it is closed, so that the master reports a
    // hang-up until a program opens the side.
    opens_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (opens_ >= 0 &&
        ::inotify_add_watch(opens_, slavePath_.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        ::close(opens_);
        opens_ = -1;
    }
    if (opens_ >= 0) {
        hold_ = slave;
        // A program's output waits until the port has woken for its open:
        // one that opened, wrote and closed before would leave its bytes
        // where the next program's come.
        ::ioctl(hold_, TCXONC, TCOOFF);
        outputHeld_ = true;
        heldSince_.reset();
    } else {
        ::close(slave);
    }
    int packetMode = 1;
    if (::ioctl(master_, TIOCPKT, &packetMode) != 0)
        return fail("packet mode");
    // Replaced in one step: a program never finds the link missing. It
    // leads through this process, to nothing once the host has ended.
    const std::string fresh = linkPath_ + ".new";
    const std::string target = platform::devices::PathThroughProcess(::getpid(), slavePath_);
    ::unlink(fresh.c_str());
    if (::symlink(target.c_str(), fresh.c_str()) != 0 || ::rename(fresh.c_str(), linkPath_.c_str()) != 0)
        return fail(linkPath_.c_str());
    return true;
}

void PublishedPort::closePseudoTerminal()
{
    for (int* fd : {&hold_, &master_, &opens_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void PublishedPort::unpublish()
{
    char target[256];
    const ssize_t n = ::readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (n > 0 && platform::devices::PathThroughProcess(::getpid(), slavePath_) ==
                     std::string(target, static_cast<std::size_t>(n)))
        ::unlink(linkPath_.c_str());
}

void PublishedPort::beginStop()
{
    stopping_ = true;
    const char wake = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &wake, 1);
}

void PublishedPort::stop()
{
    if (thread_.joinable()) {
        beginStop();
        thread_.join();
    }
    unpublish();
    closePseudoTerminal();
    for (int* fd : {&wake_[0], &wake_[1], &watchStop_[0], &watchStop_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void PublishedPort::run()
{
    startWatch();
    while (!stopping_) {
        takeOpensAndCloses();
        if (stopping_)
            break;
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {master_, POLLIN, 0}};
        if (!programOpen_) {
            if (opens_ >= 0) {
                // Woken by the watch, by what comes from a program it did not
                // tell of, and once, to let the output go, a while after a
                // close.
                int limit = -1;
                if (outputHeld_ && heldSince_) {
                    const auto left = *heldSince_ + kOutputHeldAfterClose - std::chrono::steady_clock::now();
                    limit = static_cast<int>(
                        std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
                }
                if (::poll(fds, 2, limit) == 0)
                    releaseOutput();
                char drained[16];
                while (::read(wake_[0], drained, sizeof drained) > 0) {
                }
                if (fds[1].revents & POLLIN)
                    takeUnannounced();
                continue;
            }
            // Where the kernel tells of no opens, the master is looked at
            // every few milliseconds: it reports a hang-up all the time while
            // no program has the slave open.
            ::poll(fds, 1, kClosedPollMs);
            ::poll(&fds[1], 1, 0);
            if ((fds[1].revents & POLLIN) || !(fds[1].revents & POLLHUP))
                opened();
            continue;
        }
        // A settings change wakes the port through the packet mode's status
        // byte; only a program that switched that notice off has its
        // settings looked at now and then. Opens and closes come from the
        // watch.
        const int ready = ::poll(fds, 2, notified_ ? -1 : kOpenPollMs);
        if (ready == 0) {
            forwardSettings();
            continue;
        }
        if (fds[0].revents & POLLIN) {
            char drained[16];
            while (::read(wake_[0], drained, sizeof drained) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) {
            // What the program writes while one piece goes out is taken in
            // the same pass without waiting again, a few pieces at most so
            // that a stop is not kept waiting.
            Forwarded forwarded = forwardFromProgram();
            for (int piece = 1; piece < kPiecesPerPass && forwarded == Forwarded::Some; ++piece)
                forwarded = forwardFromProgram();
            if (forwarded == Forwarded::ProgramClosed)
                closed();
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            closed();
        }
        if (programOpen_ && lineGone_)
            hangUp();
    }
    stopWatch();
    if (programOpen_) {
        std::fprintf(stderr, "trzmon: the host stops; the program on COM%d is hung up\n", com_);
        // Hung up first, before the close of the device, which may wait for
        // the line; the reader, which writes to the master, ends before it.
        stopReader();
        for (int* fd : {&hold_, &master_}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
        closed();
    }
}

void PublishedPort::startWatch()
{
    if (opens_ >= 0)
        watch_ = std::thread([this] { watchOpens(); });
}

void PublishedPort::stopWatch()
{
    if (!watch_.joinable())
        return;
    const char stop = 1;
    [[maybe_unused]] ssize_t ignored = ::write(watchStop_[1], &stop, 1);
    watch_.join();
    char drained[16];
    while (::read(watchStop_[0], drained, sizeof drained) > 0) {
    }
}

void PublishedPort::watchOpens()
{
    alignas(inotify_event) char events[4096];
    for (;;) {
        pollfd fds[2] = {{watchStop_[0], POLLIN, 0}, {opens_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            return;
        if (!(fds[1].revents & POLLIN))
            continue;
        // A COM port serves one program at a time. The kernel refuses
        // further opens of a terminal marked exclusive (to all but the
        // superuser): the mark is set before anything else, so that a second
        // program has only the instant the kernel takes to wake this thread.
        // (A close leaves the mark too, until the port's thread has taken
        // what the program left.)
        ::ioctl(hold_, TIOCEXCL);
        std::vector<bool> told;
        for (;;) {
            const ssize_t n = ::read(opens_, events, sizeof events);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_OPEN)
                    told.push_back(true);
                if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE))
                    told.push_back(false);
            }
        }
        {
            std::lock_guard lock(noticesMutex_);
            notices_.insert(notices_.end(), told.begin(), told.end());
        }
        const char wake = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &wake, 1);
    }
}

void PublishedPort::takeOpensAndCloses()
{
    for (;;) {
        bool open = false;
        {
            std::lock_guard lock(noticesMutex_);
            if (notices_.empty())
                return;
            open = notices_.front();
            notices_.pop_front();
        }
        if (open && programOpen_ && openedUnannounced_) {
            openedUnannounced_ = false;
        } else if (open && programOpen_) {
            ++others_;
        } else if (open) {
            opened();
        } else if (programOpen_ && others_ > 0) {
            --others_;
        } else if (programOpen_) {
            closed();
        } else if (hold_ >= 0) {
            // The close of a program that came in beside the last one, in the
            // same instant: what it did after that one's close is shown as a
            // program of its own, and nobody has the port now.
            pollfd master{master_, POLLIN, 0};
            if (::poll(&master, 1, 0) > 0 && (master.revents & POLLIN))
                takeUnannounced();
            if (programOpen_)
                closed();
            else
                ::ioctl(hold_, TIOCNXCL);
        }
        if (stopping_)
            return;
    }
}

void PublishedPort::opened()
{
    // Marked by the watch already; again here for a program that opened in
    // the instant after the close of one beside the last.
    if (hold_ >= 0)
        ::ioctl(hold_, TIOCEXCL);
    programOpen_ = true;
    others_ = 0;
    lineGone_ = false;
    testGate("OPEN");
    // Its output held since its open, what the master has is the notice of
    // the settings calls it made meanwhile: taken, with the settings then,
    // before its output goes on, and recorded once the line is open, before
    // its bytes. The output goes on before the line is opened, so that the
    // capture never shows the program in while the port still holds its
    // output: a stop of the output the program made then would change
    // nothing the port could see, and the port's start would undo it.
    const bool held = outputHeld_;
    std::optional<char> heldStatus;
    std::optional<serial::Settings> heldSettings;
    if (held)
        takeHeldNotice(heldStatus, heldSettings);
    // A program that started its output itself (and perhaps stopped it
    // again) has taken it over: the port has nothing more to let go on.
    if (heldStatus && (*heldStatus & (TIOCPKT_START | TIOCPKT_STOP)))
        outputHeld_ = false;
    releaseOutput();
    const IoResult result = NtCreateFile(&file_, deviceName_, FILE_ALL_ACCESS);
    if (!NT_SUCCESS(result.Status)) {
        std::fprintf(stderr, "trzmon: COM%d could not be opened (%s); the program on it is hung up\n", com_,
                     StatusName(result.Status).c_str());
        file_ = nullptr;
        lineGone_ = true;
        hangUp();
        return;
    }
    // A device that is absent is found at once, before the program's first
    // bytes: the port is hung up instead of taking them.
    ULONG baud = 0;
    if (NtDeviceIoControlFile(file_, IOCTL_SERIAL_GET_BAUD_RATE, nullptr, 0, &baud, sizeof baud).Status ==
        STATUS_NO_SUCH_DEVICE) {
        lineGone_ = true;
        hangUp();
        return;
    }
    readerStop_ = false;
    {
        std::lock_guard lock(toProgram_);
        programThere_ = true;
    }
    reader_ = std::thread([this] { readLoop(); });
    // What the program did before the host woke for its open is taken as
    // usual, each settings call from its own notice, once. Only where the
    // notice is off are the settings compared: after the one read that takes
    // the notice of the call that switched it off, which overtakes any
    // bytes. (Taking all the program had written first would never end for a
    // program that streams from its first byte.)
    notified_ = changesNotified();
    // A program whose output was held made its calls up to then before the
    // notice was read, and the notice of each later one comes in its turn.
    if (held) {
        if (heldStatus)
            forwardFlow(*heldStatus);
        if (heldSettings)
            recordSettings(*heldSettings, true);
    } else if (!notified_) {
        forwardFromProgram();
        forwardSettings();
    }
    while (programOpen_ && !rest_.empty())
        forwardFromProgram();
}

void PublishedPort::takeHeldNotice(std::optional<char>& status, std::optional<serial::Settings>& settings)
{
    std::string packet;
    if (!rest_.empty()) {
        packet = std::move(rest_.front());
        rest_.pop_front();
    } else {
        char read[kChunk + 1];
        const ssize_t n = ::read(master_, read, sizeof read);
        if (n > 0)
            packet.assign(read, static_cast<std::size_t>(n));
    }
    if (packet.empty())
        return;
    // Bytes: the program started its output itself, and they follow that
    // start's notice.
    if (packet[0] == TIOCPKT_DATA) {
        rest_.push_front(std::move(packet));
        return;
    }
    status = packet[0];
    if (packet[0] & TIOCPKT_IOCTL) {
        const auto read = serial::ReadLineSettings(master_);
        if (read.ok())
            settings = read.value();
    }
}

void PublishedPort::takeUnannounced()
{
    char packet[kChunk + 1];
    const ssize_t n = ::read(master_, packet, sizeof packet);
    if (n <= 0)
        return;
    // The start of the output that the port let go on after a close is not
    // the program's.
    if (packet[0] != TIOCPKT_DATA && (packet[0] & TIOCPKT_START) && std::exchange(outputStartedByPort_, false))
        packet[0] = static_cast<char>(packet[0] & ~TIOCPKT_START);
    if (n == 1 && packet[0] == TIOCPKT_DATA)
        return;
    // A program the kernel told of as one with another that came in beside
    // it, in the instant the host could not refuse it, and that writes on
    // after that one has closed: shown as a program of its own from here.
    // (Or the program the watch is about to tell of.)
    rest_.emplace_back(packet, static_cast<std::size_t>(n));
    openedUnannounced_ = true;
    opened();
    while (programOpen_ && !rest_.empty())
        forwardFromProgram();
}

void PublishedPort::releaseOutput()
{
    if (hold_ < 0 || !outputHeld_)
        return;
    // The status byte that says so is the port's own, not the program's XON.
    // A program that has started its output itself meanwhile leaves the port
    // nothing to start, and no such byte.
    pollfd output{hold_, POLLOUT, 0};
    outputStartedByPort_ = ::poll(&output, 1, 0) == 0 || !(output.revents & POLLOUT);
    ::ioctl(hold_, TCXONC, TCOON);
    outputHeld_ = false;
}

void PublishedPort::hangUp()
{
    std::fprintf(stderr, "trzmon: the device of COM%d is gone; the program on it is hung up\n", com_);
    // Nothing more goes to the line; the close is recorded.
    closed();
    // A new pseudo-terminal takes the old one's place under the same link
    // for the next open, which takes the device up again when it is back;
    // then closing the old one fails the program's reads and writes, as
    // those of a port whose device went away fail. A program that opens
    // the port again once it is refused finds the new one.
    stopWatch();
    const int old[] = {hold_, master_, opens_};
    hold_ = master_ = opens_ = -1;
    {
        std::lock_guard lock(noticesMutex_);
        notices_.clear();
    }
    others_ = 0;
    std::string error;
    if (!openPseudoTerminal(&error))
        std::fprintf(stderr, "trzmon: %s; COM%d is no longer published\n", error.c_str(), com_);
    for (const int fd : old)
        if (fd >= 0)
            ::close(fd);
    lineGone_ = false;
    startWatch();
}

bool PublishedPort::changesNotified() const
{
    termios modes{};
    return ::tcgetattr(master_, &modes) == 0 && (modes.c_lflag & EXTPROC) != 0;
}

void PublishedPort::readyForNextProgram()
{
    // A program that cleared the settings notice (a program that zeroes its
    // local modes does) would take it away from every later program on the
    // port. It is set again here, while nobody has the port (held, the port
    // is still marked exclusive; else the master shows the hang-up): set
    // under a program, it could undo that program's own settings call made
    // between the host's reading and writing of the modes.
    termios modes{};
    if (master_ < 0 || ::tcgetattr(master_, &modes) != 0)
        return;
    const bool renew = (modes.c_lflag & EXTPROC) == 0;
    if (hold_ < 0) {
        pollfd master{master_, POLLIN, 0};
        ::poll(&master, 1, 0);
        if (!renew || !(master.revents & POLLHUP))
            return;
    }
    // Outside packet mode, so that the changes leave no status byte for the
    // next program to be taken to have made.
    int packetMode = 0;
    ::ioctl(master_, TIOCPKT, &packetMode);
    if (renew) {
        modes.c_lflag |= EXTPROC;
        if (::tcsetattr(master_, TCSANOW, &modes) != 0)
            std::fprintf(stderr,
                         "trzmon: COM%d: settings notices could not be set again; the next program's settings "
                         "are looked at every %d ms\n",
                         com_, kOpenPollMs);
    }
    if (hold_ >= 0) {
        // What the line sent the last program and it did not read is not
        // the next one's; the next one's output waits until the port has
        // woken for its open.
        ::tcflush(hold_, TCIFLUSH);
        ::ioctl(hold_, TCXONC, TCOOFF);
        outputHeld_ = true;
        heldSince_ = std::chrono::steady_clock::now();
    }
    packetMode = 1;
    ::ioctl(master_, TIOCPKT, &packetMode);
}

void PublishedPort::flushLine()
{
    if (file_)
        NtSendRequest(file_, IRP_MJ_FLUSH_BUFFERS);
}

void PublishedPort::closed()
{
    // Nothing more the line sends goes to the program.
    {
        std::lock_guard lock(toProgram_);
        programThere_ = false;
    }
    // What the program wrote before its close goes out, unless the host
    // stops: then nothing more is waited for. It and the settings it left
    // are taken out of the pseudo-terminal at once, and the port readied for
    // the next program, before the mark is dropped: from then on a program
    // may open the port, and whatever it writes or sets is its own. The
    // line then gets the rest at its pace.
    if (!lineGone_ && !stopping_)
        takeRest();
    readyForNextProgram();
    if (hold_ >= 0)
        ::ioctl(hold_, TIOCNXCL);
    while (!lineGone_ && !stopping_ && forwardFromProgram() == Forwarded::Some) {
    }
    // A program whose settings calls gave no notice has its settings looked
    // at once more, in those it left: a change it made since the last look
    // shows before its close.
    if (closing_ && !notified_ && restSettings_ && !(*restSettings_ == settings_)) {
        flushLine();
        recordSettings(*restSettings_, false);
    }
    closing_ = false;
    rest_.clear();
    openedUnannounced_ = false;
    outputStartedByPort_ = false;
    programOpen_ = false;
    if (!file_)
        return;
    stopReader();
    NtClose(file_);
    file_ = nullptr;
}

void PublishedPort::takeRest()
{
    // The kernel hands the master every byte the program's writes left
    // before it says the master holds no more.
    char packet[kChunk + 1];
    for (;;) {
        const ssize_t n = ::read(master_, packet, sizeof packet);
        if (n <= 0)
            break;
        rest_.emplace_back(packet, static_cast<std::size_t>(n));
    }
    const auto settings = serial::ReadLineSettings(master_);
    restSettings_ = settings.ok() ? std::optional(settings.value()) : std::nullopt;
    closing_ = true;
}

void PublishedPort::stopReader()
{
    if (!file_ || !reader_.joinable())
        return;
    readerStop_ = true;
    // The cleanup ends the read that waits for the line.
    NtSendRequest(file_, IRP_MJ_CLEANUP);
    reader_.join();
}

PublishedPort::Packet PublishedPort::takePacket()
{
    char packet[kChunk + 1];
    ssize_t n = 0;
    if (!rest_.empty()) {
        n = static_cast<ssize_t>(rest_.front().size());
        std::memcpy(packet, rest_.front().data(), rest_.front().size());
        rest_.pop_front();
    } else if (closing_) {
        return Packet::None;
    } else {
        n = ::read(master_, packet, sizeof packet);
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return Packet::None;
    // The master reads an error once the program's side is closed and empty.
    if (n <= 0)
        return Packet::Closed;
    // In packet mode every read starts with a byte that says what follows:
    // data, or a change of the slave's output flow or settings.
    if (packet[0] == TIOCPKT_DATA) {
        if (n > 1)
            forwardToLine(packet + 1, static_cast<std::size_t>(n - 1));
        return Packet::Data;
    }
    forwardFlow(packet[0]);
    return (packet[0] & TIOCPKT_IOCTL) ? Packet::Settings : Packet::Data;
}

void PublishedPort::forwardFlow(char status)
{
    // The kernel keeps the last of a stop and a start: a stop read after the
    // port let the output go on overtook the port's start, whose byte then
    // never comes.
    const bool startedByPort = (status & TIOCPKT_START) && std::exchange(outputStartedByPort_, false);
    if (status & TIOCPKT_STOP) {
        outputStartedByPort_ = false;
        deviceControl(IOCTL_SERIAL_SET_XOFF, nullptr, 0);
    }
    if ((status & TIOCPKT_START) && !startedByPort)
        deviceControl(IOCTL_SERIAL_SET_XON, nullptr, 0);
}

PublishedPort::Forwarded PublishedPort::forwardFromProgram()
{
    switch (takePacket()) {
    case Packet::None:
        return Forwarded::Nothing;
    case Packet::Closed:
        return Forwarded::ProgramClosed;
    case Packet::Settings:
        settingsChanged();
        return Forwarded::Some;
    case Packet::Data:
        break;
    }
    return Forwarded::Some;
}

void PublishedPort::settingsChanged()
{
    // The status byte overtakes data still waiting in the pseudo-terminal,
    // which the program wrote before its change was seen: the settings are
    // taken now, the waiting data goes out and leaves the real line, then
    // the change is applied and recorded, as a program's settings call
    // gives them all, changed or not. A further change seen meanwhile is
    // taken the same way, so that each one the port wakes for is recorded.
    for (;;) {
        // At a close, the settings the program left.
        std::optional<serial::Settings> seen = restSettings_;
        if (!closing_) {
            const auto read = serial::ReadLineSettings(master_);
            seen = read.ok() ? std::optional(read.value()) : std::nullopt;
        }
        notified_ = changesNotified();
        Packet packet = takePacket();
        while (packet == Packet::Data)
            packet = takePacket();
        if (seen) {
            flushLine();
            recordSettings(*seen, true);
        }
        if (packet != Packet::Settings)
            return;
    }
}

void PublishedPort::forwardToLine(const char* data, std::size_t length)
{
    if (!file_ || lineGone_ || stopping_)
        return;
    const IoResult result = NtWriteFile(file_, data, static_cast<ULONG>(length));
    if (result.Status == STATUS_NO_SUCH_DEVICE)
        lineGone_ = true;
}

void PublishedPort::forwardSettings()
{
    notified_ = changesNotified();
    const auto read = serial::ReadLineSettings(master_);
    if (!read.ok() || read.value() == settings_)
        return;
    flushLine();
    recordSettings(read.value(), false);
}

void PublishedPort::recordSettings(const serial::Settings& now, bool all)
{
    if (all || now.baudRate != settings_.baudRate)
        deviceControl(IOCTL_SERIAL_SET_BAUD_RATE, &now.baudRate, sizeof now.baudRate);
    const SERIAL_LINE_CONTROL line = LineControlOf(now);
    const SERIAL_LINE_CONTROL before = LineControlOf(settings_);
    if (all || line.StopBits != before.StopBits || line.Parity != before.Parity || line.WordLength != before.WordLength)
        deviceControl(IOCTL_SERIAL_SET_LINE_CONTROL, &line, sizeof line);
    settings_ = now;
}

void PublishedPort::deviceControl(ULONG code, const void* input, ULONG length)
{
    if (file_)
        NtDeviceIoControlFile(file_, code, input, length, nullptr, 0);
}

void PublishedPort::readLoop()
{
    char buffer[kChunk];
    while (!readerStop_) {
        const IoResult result = NtReadFile(file_, buffer, sizeof buffer);
        if (result.Information > 0)
            writeToProgram(buffer, result.Information);
        if (result.Status == STATUS_NO_SUCH_DEVICE) {
            // The device is gone: the port's thread hangs the program up.
            lineGone_ = true;
            const char wake = 1;
            [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &wake, 1);
            return;
        }
        if (!NT_SUCCESS(result.Status))
            // A line in error answers at once; do not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void PublishedPort::writeToProgram(const char* data, std::size_t length)
{
    while (length > 0 && !readerStop_) {
        ssize_t n = 0;
        {
            std::lock_guard lock(toProgram_);
            if (!programThere_)
                return;
            n = ::write(master_, data, length);
        }
        if (n > 0) {
            data += n;
            length -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, kOpenPollMs);
        } else {
            return;
        }
    }
}

}  // namespace trzmon_host
