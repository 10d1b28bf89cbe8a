#include "published_port.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

bool sameFlowControl(const serial::Settings& a, const serial::Settings& b)
{
    return a.rtsCts == b.rtsCts && a.xonXoffOutput == b.xonXoffOutput && a.xonXoffInput == b.xonXoffInput &&
           a.xonChar == b.xonChar && a.xoffChar == b.xoffChar;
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
    if (opens_ >= 0)
        hold_ = slave;
    else
        ::close(slave);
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
        stepThroughNotices();
        if (stopping_)
            break;
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {master_, POLLIN, 0}};
        if (opens_ < 0 && state_ == PortState::Closed) {
            // Where the kernel tells of no opens, the master is looked at
            // every few milliseconds: it reports a hang-up all the time while
            // no program has the slave open.
            ::poll(fds, 1, kClosedPollMs);
            ::poll(&fds[1], 1, 0);
            if ((fds[1].revents & POLLIN) || !(fds[1].revents & POLLHUP))
                step(PortEvent::Open);
            continue;
        }
        // Woken by the watch, by the program's bytes and notices, and, for a
        // program that switched the settings notice off, every few
        // milliseconds to look at its settings.
        const bool looks = state_ == PortState::Open && !notified_;
        if (::poll(fds, 2, looks ? kOpenPollMs : -1) == 0) {
            testGate("LOOK");
            step(PortEvent::TimeOut);
            continue;
        }
        if (fds[0].revents & POLLIN) {
            char drained[16];
            while (::read(wake_[0], drained, sizeof drained) > 0) {
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            // What the program writes while one piece goes out is taken in
            // the same pass without waiting again, a few pieces at most so
            // that a stop is not kept waiting.
            for (int piece = 0; piece < kPiecesPerPass && !stopping_; ++piece) {
                std::optional<Packet> packet = nextPacket();
                if (!packet)
                    break;
                stepPacket(*packet);
            }
        }
        if (state_ == PortState::Open && lineGone_)
            step(PortEvent::LineGone);
    }
    stopWatch();
    if (state_ == PortState::Open) {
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
        state_ = PortState::Closed;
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
    for (;;) {
        pollfd fds[2] = {{watchStop_[0], POLLIN, 0}, {opens_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            return;
        if (!(fds[1].revents & POLLIN))
            continue;
        {
            std::lock_guard lock(sideMutex_);
            takeNoticesLocked();
        }
        const char wake = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &wake, 1);
    }
}

void PublishedPort::takeNoticesLocked()
{
    if (opens_ < 0)
        return;
    // Open and close, in the order the kernel told them.
    std::vector<bool> told;
    const auto readTold = [&] {
        alignas(inotify_event) char events[4096];
        for (;;) {
            const ssize_t n = ::read(opens_, events, sizeof events);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_OPEN)
                    told.push_back(true);
                if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE))
                    told.push_back(false);
            }
        }
    };
    readTold();
    // The last close taken in this pass, while an open after it shows that
    // the next program came before it was readied.
    std::optional<std::size_t> lastClose;
    for (std::size_t at = 0; at < told.size(); ++at) {
        if (told[at]) {
            // A close that was taken ahead comes before a later open.
            closesTakenAhead_ = 0;
            const PortState before = programs_ > 0 ? PortState::Open : PortState::Closed;
            ++programs_;
            notices_.emplace_back(programs_ == 1 ? PortEvent::Open : PortEvent::OpenBeside);
            readyAtTheNoticeLocked(RowFor(before, notices_.back().event).actions, notices_.back(), false);
            if (lastClose && programs_ == 1)
                notices_[*lastClose].nextCameTooSoon = true;
        } else {
            // A close beyond the opens told: of a program whose open came
            // together with another's. The kernel tells two closes that come
            // together as one too: a close that leaves others is looked at,
            // and where nobody holds the side any more, the closes of those
            // others that are still told later are theirs, not a program's.
            if (programs_ == 0 && closesTakenAhead_ > 0) {
                --closesTakenAhead_;
                continue;
            }
            programs_ = std::max(programs_ - 1, 0);
            if (programs_ > 0) {
                testGate("BESIDE");
                if (!sideHeldByOthers()) {
                    closesTakenAhead_ = programs_;
                    programs_ = 0;
                }
            }
            notices_.emplace_back(programs_ == 0 ? PortEvent::Close : PortEvent::CloseBeside);
            const std::uint32_t actions = RowFor(PortState::Open, notices_.back().event).actions;
            if (programs_ > 0) {
                readyAtTheNoticeLocked(actions, notices_.back(), false);
                continue;
            }
            lastClose = notices_.size() - 1;
            // Whether the next program is in already: then the port is
            // readied without a step that could undo a call of its.
            readyAtTheNoticeLocked(actions & kTakeWhatIsLeft, notices_.back(), false);
            readTold();
            const bool nextIn = std::find(told.begin() + static_cast<std::ptrdiff_t>(at) + 1, told.end(), true) !=
                                told.end();
            readyAtTheNoticeLocked(actions & ~kTakeWhatIsLeft, notices_.back(), nextIn);
            readTold();
        }
    }
}

bool PublishedPort::sideHeldByOthers() const
{
    const std::string self = std::to_string(::getpid());
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return true;
    bool held = false;
    while (const dirent* process = ::readdir(processes)) {
        if (held)
            break;
        if (!std::isdigit(static_cast<unsigned char>(process->d_name[0])) || self == process->d_name)
            continue;
        const std::string folder = std::string("/proc/") + process->d_name + "/fd";
        DIR* descriptors = ::opendir(folder.c_str());
        if (!descriptors)
            continue;
        while (const dirent* descriptor = ::readdir(descriptors)) {
            char target[256];
            const ssize_t n =
                ::readlinkat(::dirfd(descriptors), descriptor->d_name, target, sizeof target - 1);
            if (n > 0 && slavePath_.compare(0, std::string::npos, target, static_cast<std::size_t>(n)) == 0) {
                held = true;
                break;
            }
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
    return held;
}

void PublishedPort::readyAtTheNoticeLocked(std::uint32_t actions, Notice& notice, bool nextIn)
{
    if (actions & kTakeWhatIsLeft) {
        // The kernel hands the master every byte the program's writes left
        // before it says the master holds no more.
        while (std::optional<Packet> packet = readPacketLocked())
            notice.left.push_back(std::move(*packet));
        const auto settings = serial::ReadLineSettings(master_);
        if (settings.ok())
            notice.settingsLeft = settings.value();
    }
    if (actions & kDropUnread) {
        // What the line sent that the program did not read is not the next
        // one's.
        {
            std::lock_guard lock(toProgram_);
            programThere_ = false;
        }
        // (The flush leaves the master a status byte of its own, which
        // says nothing the port acts on.)
        if (hold_ >= 0)
            ::tcflush(hold_, TCIFLUSH);
    }
    if (master_ < 0 || hold_ < 0)
        return;
    // A stopped output takes nothing (and the master has room: what was
    // left is taken).
    pollfd output{hold_, POLLOUT, 0};
    const bool stopped = (actions & kEndOutputStop) && ::poll(&output, 1, 0) == 0;
    // A program that cleared the settings notice (a program that zeroes its
    // local modes does) would take it away from every later program on the
    // port.
    termios modes{};
    const bool renew = (actions & kRenewNotice) && ::tcgetattr(master_, &modes) == 0 && !(modes.c_lflag & EXTPROC);
    if (nextIn) {
        // The next program has the port: its settings are not rewritten
        // under it (its notice stays off, and its settings are looked at
        // instead); the stop is ended all the same, which it is then told
        // of as a start.
        if (stopped)
            ::ioctl(hold_, TCXONC, TCOON);
        return;
    }
    // A pseudo-terminal keeps the mark of a program that took it for itself
    // after that program's close; a real port's last close ends it. (With
    // the next program in, the mark was not there when it came.)
    int exclusive = 0;
    if ((actions & kEndExclusive) && ::ioctl(hold_, TIOCGEXCL, &exclusive) == 0 && exclusive)
        ::ioctl(hold_, TIOCNXCL);
    if (!stopped && !renew)
        return;
    // Outside packet mode, so that the changes leave no status byte for the
    // next program to be taken to have made.
    int packetMode = 0;
    ::ioctl(master_, TIOCPKT, &packetMode);
    if (stopped)
        ::ioctl(hold_, TCXONC, TCOON);
    if (renew) {
        modes.c_lflag |= EXTPROC;
        if (::tcsetattr(master_, TCSANOW, &modes) != 0)
            std::fprintf(stderr,
                         "trzmon: COM%d: settings notices could not be set again; the next program's settings "
                         "are looked at every %d ms\n",
                         com_, kOpenPollMs);
    }
    packetMode = 1;
    ::ioctl(master_, TIOCPKT, &packetMode);
}

void PublishedPort::stepThroughNotices()
{
    // One at a time: those not stepped through yet stay where the reads of
    // the master see them.
    while (!stopping_) {
        std::optional<Notice> notice;
        {
            std::lock_guard lock(sideMutex_);
            takeNoticesLocked();
            if (notices_.empty())
                return;
            notice.emplace(std::move(notices_.front()));
            notices_.pop_front();
        }
        step(notice->event, nullptr, &*notice);
    }
}

void PublishedPort::step(PortEvent event, Packet* packet, Notice* notice)
{
    const PortRow& row = RowFor(state_, event);
    const std::uint32_t actions = row.actions;
    // Where the kernel tells of no opens, the close is found by the port's
    // thread, which readies the port itself.
    if (opens_ < 0 && (actions & kAtTheNotice) && notice) {
        std::lock_guard lock(sideMutex_);
        readyAtTheNoticeLocked(actions, *notice, false);
    }
    if (actions & kOpenLine) {
        opened();
        state_ = PortState::Open;
    }
    if ((actions & kSayShared))
        std::fprintf(stderr,
                     "trzmon: COM%d: a second program opened the port while one had it; the capture shows them as "
                     "one program until the last of them closes\n",
                     com_);
    if ((actions & kForward) && packet) {
        // Bytes written before the program stopped its output (the stop's
        // notice overtakes them) wait for its start, as in a real port's
        // output buffer: a line that is stopped takes nothing, and the port
        // would not see the start.
        if (outputStopped_)
            heldForLine_ += packet->bytes;
        else
            forwardToLine(packet->bytes.data(), packet->bytes.size());
    }
    if ((actions & kApplySettings) && packet)
        applySettings(std::move(*packet));
    if (actions & kLookAtSettings)
        lookAtSettings();
    if (actions & kStopLine) {
        deviceControl(IOCTL_SERIAL_SET_XOFF, nullptr, 0);
        outputStopped_ = true;
    }
    if (actions & kStartLine) {
        deviceControl(IOCTL_SERIAL_SET_XON, nullptr, 0);
        outputStopped_ = false;
        const std::string held = std::exchange(heldForLine_, {});
        if (!held.empty())
            forwardToLine(held.data(), held.size());
    }
    if ((actions & kForwardWhatIsLeft) && notice) {
        testGate("CLOSE");
        forwardWhatIsLeft(*notice);
    }
    if (actions & kCloseLine)
        closed();
    state_ = row.next;
    // Once open: what it did before the host woke.
    if ((actions & kOpenLine) && state_ == PortState::Open)
        lookAtTheOpen();
    if (actions & kHangUp)
        hangUp();
    // A line found gone while this was done (its device absent at the open,
    // a write or the reader answered so) hangs the program up now.
    if (state_ == PortState::Open && lineGone_)
        step(PortEvent::LineGone);
}

std::optional<PublishedPort::Packet> PublishedPort::readPacketLocked()
{
    char read[kChunk + 1];
    errno = 0;
    const ssize_t n = ::read(master_, read, sizeof read);
    // The master reads an error once the program's side is closed and
    // empty, where the port holds no descriptor of that side itself.
    if (n <= 0)
        return std::nullopt;
    Packet packet;
    packet.status = read[0];
    // In packet mode every read starts with a byte that says what follows:
    // data, or a change of the slave's output flow or settings.
    if (read[0] == TIOCPKT_DATA) {
        packet.bytes.assign(read + 1, static_cast<std::size_t>(n - 1));
    } else if (read[0] & TIOCPKT_IOCTL) {
        const auto settings = serial::ReadLineSettings(master_);
        if (settings.ok())
            packet.settings = settings.value();
    }
    return packet;
}

std::optional<PublishedPort::Packet> PublishedPort::nextPacket()
{
    if (forwarding_) {
        if (forwarding_->empty())
            return std::nullopt;
        Packet packet = std::move(forwarding_->front());
        forwarding_->pop_front();
        return packet;
    }
    std::lock_guard lock(sideMutex_);
    takeNoticesLocked();
    if (!notices_.empty()) {
        // What the program left at its close, taken meanwhile, is still its
        // own: a settings call's notice is followed by the bytes before it.
        Notice& next = notices_.front();
        if (state_ != PortState::Open || next.event != PortEvent::Close || next.left.empty())
            return std::nullopt;
        Packet packet = std::move(next.left.front());
        next.left.pop_front();
        return packet;
    }
    std::optional<Packet> packet = readPacketLocked();
    if (!packet && opens_ < 0 && state_ == PortState::Open && errno != EAGAIN && errno != EINTR) {
        // Without the kernel's notices, the master's error is the close.
        notices_.emplace_back(PortEvent::Close);
        const char wake = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &wake, 1);
    }
    return packet;
}

void PublishedPort::stepPacket(Packet& packet)
{
    if (packet.status == TIOCPKT_DATA) {
        if (!packet.bytes.empty())
            step(PortEvent::Data, &packet);
        return;
    }
    // The kernel keeps the last of a stop and a start.
    if (packet.status & TIOCPKT_STOP)
        step(PortEvent::Stop);
    if (packet.status & TIOCPKT_START)
        step(PortEvent::Start);
    if (packet.status & TIOCPKT_IOCTL)
        step(PortEvent::Settings, &packet);
}

void PublishedPort::opened()
{
    lineGone_ = false;
    testGate("OPEN");
    const IoResult result = NtCreateFile(&file_, deviceName_, FILE_ALL_ACCESS);
    if (!NT_SUCCESS(result.Status)) {
        std::fprintf(stderr, "trzmon: COM%d could not be opened (%s); the program on it is hung up\n", com_,
                     StatusName(result.Status).c_str());
        file_ = nullptr;
        lineGone_ = true;
        return;
    }
    // A device that is absent is found at once, before the program's first
    // bytes: the port is hung up instead of taking them.
    ULONG baud = 0;
    if (NtDeviceIoControlFile(file_, IOCTL_SERIAL_GET_BAUD_RATE, nullptr, 0, &baud, sizeof baud).Status ==
        STATUS_NO_SUCH_DEVICE) {
        lineGone_ = true;
        return;
    }
    readerStop_ = false;
    {
        std::lock_guard lock(toProgram_);
        programThere_ = true;
    }
    reader_ = std::thread([this] { readLoop(); });
    // The line gets the flow control the port has: the last program's,
    // kept as a real port keeps its settings, until this one sets its own.
    lineFlow_.reset();
    if (const auto now = serial::ReadLineSettings(master_); now.ok())
        giveFlowControl(now.value());
}

void PublishedPort::lookAtTheOpen()
{
    // What the program did before the host woke for its open is taken as
    // usual, each settings call from its own notice, once. Only where the
    // notice is off are the settings compared: after the one read that
    // takes the notice of the call that switched it off, which overtakes
    // any bytes. (Taking all the program had written first would never end
    // for a program that streams from its first byte.)
    notified_ = changesNotified();
    if (!notified_ && !lineGone_) {
        std::optional<Packet> packet = nextPacket();
        if (packet)
            stepPacket(*packet);
        // A program that has closed already left that notice with what it
        // left, where it is taken.
        bool closedAlready = false;
        if (!packet) {
            std::lock_guard lock(sideMutex_);
            closedAlready = !notices_.empty();
        }
        if (!closedAlready)
            lookAtSettings();
    }
}

void PublishedPort::forwardWhatIsLeft(Notice& notice)
{
    // What the program wrote before its close goes out, unless the host
    // stops or the line is gone: then nothing more is waited for.
    if (!lineGone_ && !stopping_) {
        forwarding_ = &notice.left;
        while (std::optional<Packet> packet = nextPacket())
            stepPacket(*packet);
        forwarding_ = nullptr;
    }
    // A program whose settings calls gave no notice has its settings looked
    // at once more, in those it left: a change it made since the last look
    // shows before its close.
    if (!notified_ && notice.settingsLeft && !(*notice.settingsLeft == settings_)) {
        flushLine();
        recordSettings(*notice.settingsLeft, false);
    }
    // Its close ends an output stop it left, as a real port's last close
    // does: what the stop held goes out (the capture shows the start).
    if (outputStopped_)
        step(PortEvent::Start);
    if (notice.nextCameTooSoon)
        std::fprintf(stderr,
                     "trzmon: COM%d: a program opened the port in the moment the host took what the last one left; "
                     "the capture may show its first bytes or settings call before the last one's close, and it "
                     "may have found the port as the last one left it (its output stopped) for that moment\n",
                     com_);
}

void PublishedPort::closed()
{
    outputStopped_ = false;
    heldForLine_.clear();
    // Nothing more the line sends goes to the program.
    {
        std::lock_guard lock(toProgram_);
        programThere_ = false;
    }
    if (!file_)
        return;
    stopReader();
    NtClose(file_);
    file_ = nullptr;
}

void PublishedPort::hangUp()
{
    std::fprintf(stderr, "trzmon: the device of COM%d is gone; the program on it is hung up\n", com_);
    // A new pseudo-terminal takes the old one's place under the same link
    // for the next open, which takes the device up again when it is back;
    // then closing the old one fails the program's reads and writes, as
    // those of a port whose device went away fail. A program that opens
    // the port again once it is refused finds the new one.
    stopWatch();
    const int old[] = {hold_, master_, opens_};
    {
        std::lock_guard lock(sideMutex_);
        hold_ = master_ = opens_ = -1;
        notices_.clear();
        programs_ = 0;
        closesTakenAhead_ = 0;
    }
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

void PublishedPort::flushLine()
{
    if (file_)
        NtSendRequest(file_, IRP_MJ_FLUSH_BUFFERS);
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

void PublishedPort::applySettings(Packet notice)
{
    for (;;) {
        notified_ = changesNotified();
        std::optional<Packet> next;
        while ((next = nextPacket()) && !(next->status != TIOCPKT_DATA && (next->status & TIOCPKT_IOCTL)))
            stepPacket(*next);
        if (notice.settings) {
            flushLine();
            recordSettings(*notice.settings, true);
        }
        if (!next)
            return;
        // Another call: its stop or start first, as stepPacket takes them.
        if (next->status & (TIOCPKT_STOP | TIOCPKT_START)) {
            Packet flow = *next;
            flow.status = static_cast<char>(flow.status & ~TIOCPKT_IOCTL);
            stepPacket(flow);
        }
        notice = std::move(*next);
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

void PublishedPort::lookAtSettings()
{
    notified_ = changesNotified();
    const auto read = serial::ReadLineSettings(master_);
    {
        // Settings read after the program's close may be those of the next
        // one; its close is told by then (the kernel tells it within the
        // close), and the close takes what the program left.
        std::lock_guard lock(sideMutex_);
        takeNoticesLocked();
        if (!notices_.empty())
            return;
    }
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
    giveFlowControl(now);
    settings_ = now;
}

void PublishedPort::giveFlowControl(const serial::Settings& now)
{
    if (lineFlow_ && sameFlowControl(*lineFlow_, now))
        return;
    const SERIAL_HANDFLOW flow = HandFlowOf(now);
    deviceControl(IOCTL_SERIAL_SET_HANDFLOW, &flow, sizeof flow);
    const SERIAL_CHARS chars = CharsOf(now);
    deviceControl(IOCTL_SERIAL_SET_CHARS, &chars, sizeof chars);
    lineFlow_ = now;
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
