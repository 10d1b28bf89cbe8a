// trqmon: a stand-in for the replacement serial driver. It serves the control
// device TrqMon over the driver hosts' socket framing. A start request names
// one port (internal monitor) or two (external monitor) by their index in the
// port map plus 1; from then on every byte heard on them and every change of
// their input lines (CTS, DSR, RI, DCD) becomes a TrqMonRecord stamped with
// the time-stamp counter, until the stop request.
//
//   trqmon INDEX=DEVICE...    e.g. trqmon 1=/dev/ttyS0 2=/dev/ttyS1
//
// The ports are opened at start, before any program takes one for itself,
// as a driver under the serial driver would see them whoever opens them;
// bytes are read only from the selected ports while monitoring, so a stand-in
// that watches a port some program reads splits that port's input with it.
// Runs until SIGTERM or SIGINT. Idle, it waits in poll() without a time-out;
// while a port with modem lines is watched it looks at them every 10 ms.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "analyzer/common/tsc_clock.h"
#include "driver/monitor_protocol.h"
#include "platform/devices/control_frame.h"
#include "platform/devices/device.h"
#include "trqmon_recorder.h"

namespace {

using namespace platform::devices;

// Cap in bytes on unread records, the product of the protocol's block count and read buffer size;
// beyond it the recorder drops new records until a read.
constexpr std::size_t kRecordLimit = trzmon::MONITOR_MAX_BLOCKS * trzmon::MONITOR_READ_BUFFER_SIZE;
constexpr int kLinePollMs = 10;
// One deadline covers every read and write of a single request and its reply, not each call.
constexpr std::chrono::milliseconds kRequestTimeout{5000};

// One port of the current selection: fd is borrowed from ports_, secondPort sets the record's port
// bit, and lines holds the modem bits last seen, compared on each look.
struct WatchedPort {
    int fd = -1;
    bool secondPort = false;
    bool hasLines = false;
    int lines = 0;
};

// Record types of the input lines: set, clear = set + 1.
struct LineRecord {
    int bit;
    std::uint8_t setType;
};
constexpr LineRecord kLineRecords[] = {
    {TIOCM_CTS, 16}, {TIOCM_DSR, 18}, {TIOCM_RI, 20}, {TIOCM_CD, 22}};

class StandIn {
public:
    // Opens every mapped device read-only and non-blocking at once; a device that fails to open is
    // reported and left out of ports_, so a start naming its index is refused.
    explicit StandIn(const std::map<int, std::string>& devices) : recorder_(kRecordLimit)
    {
        for (const auto& [index, device] : devices) {
            const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                std::fprintf(stderr, "trqmon: %s: %s\n", device.c_str(), std::strerror(errno));
            else
                ports_[index] = fd;
        }
    }
    ~StandIn()
    {
        for (const auto& [index, fd] : ports_)
            ::close(fd);
    }

    // The returned value is the status sent back; output holds the reply bytes and stays empty
    // except for a read.
    std::uint32_t Perform(const RequestHeader& header, const std::vector<std::uint8_t>& input,
                          std::vector<std::uint8_t>& output)
    {
        switch (header.code) {
        case trzmon::IOCTL_MONITOR_START: return StartMonitor(input);
        case trzmon::IOCTL_MONITOR_STOP: StopMonitor(); return trqmon::kStatusSuccess;
        case trzmon::IOCTL_MONITOR_READ:
            output.resize(header.outputLength);
            // The buffer is sized to what the caller asked for, then cut to the bytes Take moved,
            // whole records only; an output length of 0 gets no bytes.
            output.resize(recorder_.Take(output.data(), output.size()));
            return trqmon::kStatusSuccess;
        default: return trqmon::kStatusInvalidDeviceRequest;
        }
    }

    const std::vector<WatchedPort>& watched() const { return watched_; }
    bool WatchesLines() const
    {
        for (const auto& port : watched_) {
            if (port.hasLines)
                return true;
        }
        return false;
    }

    // Drains the port until read returns 0 or fails, which on this non-blocking fd includes having
    // no more data; every byte of one read shares one counter value.
    void Hear(const WatchedPort& port)
    {
        std::uint8_t buffer[4096];
        for (;;) {
            const ssize_t n = ::read(port.fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            recorder_.AddBytes(port.secondPort, analyzer::SystemTickCounters::Instance().ReadTsc(), buffer,
                               static_cast<std::size_t>(n));
        }
    }

    // Each change of a modem bit since the last look becomes a record without payload, all stamped
    // with one counter per port. Example: CTS going from clear to set gives type 16, DCD going
    // from set to clear gives 23.
    void LookAtLines()
    {
        for (auto& port : watched_) {
            int lines = 0;
            // Ports without lines, or whose TIOCMGET fails now, are skipped and keep their last
            // bits.
            if (!port.hasLines || ::ioctl(port.fd, TIOCMGET, &lines) != 0)
                continue;
            const std::uint64_t counter = analyzer::SystemTickCounters::Instance().ReadTsc();
            for (const auto& line : kLineRecords) {
                if ((lines & line.bit) != (port.lines & line.bit)) {
                    const auto type = static_cast<std::uint8_t>(line.setType + ((lines & line.bit) != 0 ? 0 : 1));
                    recorder_.Add(type, port.secondPort, counter, nullptr, 0);
                }
            }
            port.lines = lines;
        }
    }

private:
    // Both indexes must name opened ports before the previous selection is stopped, so a refused
    // start leaves the current monitoring and its records as they were; an accepted one drops
    // records not yet read.
    std::uint32_t StartMonitor(const std::vector<std::uint8_t>& input)
    {
        trqmon::PortSelect select;
        if (!trqmon::ParsePortSelect(input.data(), input.size(), select) || ports_.count(select.first) == 0 ||
            ports_.count(select.second) == 0)
            return trqmon::kStatusInvalidParameter;
        StopMonitor();
        Watch(ports_[select.first], false);
        // Equal indexes are the internal monitor: one watched port whose records have the port bit
        // clear.
        if (select.second != select.first)
            Watch(ports_[select.second], true);
        return trqmon::kStatusSuccess;
    }

    void Watch(int fd, bool secondPort)
    {
        WatchedPort port;
        port.fd = fd;
        port.secondPort = secondPort;
        // This first TIOCMGET both tells whether the port has modem lines and takes the starting
        // bits, so only changes after the start become records.
        port.hasLines = ::ioctl(port.fd, TIOCMGET, &port.lines) == 0;
        watched_.push_back(port);
    }

    void StopMonitor()
    {
        watched_.clear();
        recorder_.Clear();
    }

    std::map<int, int> ports_;  // index -> open port
    std::vector<WatchedPort> watched_;
    trqmon::Recorder recorder_;
};

// One request from the peer, answered; false when the connection is over.
bool ServeRequest(int fd, StandIn& standIn)
{
    const auto deadline = platform::SystemClock::Instance().Now() + kRequestTimeout;
    unsigned char head[kRequestHeaderSize];
    if (!ReadFullyBefore(fd, head, sizeof head, deadline))
        return false;
    const RequestHeader header = DecodeRequestHeader(head);
    // A header of another major, or with either length above kMaxFrameBuffer, ends the connection
    // before any body is read.
    if (header.major != kMajorDeviceControl || header.inputLength > kMaxFrameBuffer ||
        header.outputLength > kMaxFrameBuffer)
        return false;
    std::vector<std::uint8_t> input(header.inputLength);
    if (!input.empty() && !ReadFullyBefore(fd, input.data(), input.size(), deadline))
        return false;
    std::vector<std::uint8_t> output;
    const std::uint32_t status = standIn.Perform(header, input, output);
    const std::string reply = EncodeReplyHeader(status, static_cast<std::uint32_t>(output.size()));
    return WriteFullyBefore(fd, reply.data(), reply.size(), deadline) &&
           (output.empty() || WriteFullyBefore(fd, output.data(), output.size(), deadline));
}

// A peer is accepted only when SO_PEERCRED reports this process's effective user id; a failed
// query counts as another user.
bool SameUser(int fd)
{
    struct ucred peer {};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
}

int Listen(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that would not fit sun_path with its terminating zero is refused instead of cut.
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ::unlink(path.c_str());
    // Any existing file at the path is unlinked first so bind can create the socket; the file is
    // then limited to its owner, and any failing step closes the fd.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv)
{
    std::map<int, std::string> ports;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long index = std::strtol(argv[i], &end, 10);
        // Each argument must be INDEX=DEVICE with INDEX from 1 to 255, the non-zero values a
        // one-byte select index can hold, and a non-empty DEVICE; a repeated index keeps the last
        // device.
        if (index < 1 || index > 255 || end == nullptr || *end != '=' || end[1] == '\0') {
            std::fprintf(stderr, "usage: trqmon INDEX=DEVICE...  (INDEX 1 to 255)\n");
            return 2;
        }
        ports[static_cast<int>(index)] = end + 1;
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // The stop signals are blocked and read through a signalfd, so they end the loop normally and
    // the socket file is removed, instead of killing the process.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signals = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);

    const std::string folder = RuntimeFolder();
    struct stat st {};
    // The runtime folder is created if missing, then must be a directory as lstat sees it, so not
    // a symlink, owned by this user, and is set to mode 0700.
    if (folder.empty() || (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) ||
        ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        ::chmod(folder.c_str(), 0700) != 0) {
        std::fprintf(stderr, "trqmon: no folder of this user under XDG_RUNTIME_DIR\n");
        return 1;
    }
    const std::string socketPath = DeviceSocketPath("TrqMon");
    const int listener = Listen(socketPath);
    if (listener < 0 || signals < 0) {
        std::fprintf(stderr, "trqmon: %s: %s\n", socketPath.c_str(), std::strerror(errno));
        return 1;
    }
    std::printf("trqmon: control device %s\n", socketPath.c_str());
    std::fflush(stdout);

    StandIn standIn(ports);
    std::vector<int> clients;
    for (;;) {
        // The poll set is rebuilt each round: the signal fd at 0, the listener at 1, clients from
        // 2, then the watched ports from firstPort on.
        std::vector<pollfd> fds{{signals, POLLIN, 0}, {listener, POLLIN, 0}};
        for (int fd : clients)
            fds.push_back({fd, POLLIN, 0});
        const std::size_t firstPort = fds.size();
        for (const auto& port : standIn.watched())
            fds.push_back({port.fd, POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), standIn.WatchesLines() ? kLinePollMs : -1);
        // On EINTR every revents keeps the 0 it was built with, so that round only looks at the
        // lines.
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[0].revents != 0)
            break;
        // Runs on every wake, the 10 ms time-out included, which is what samples the lines.
        standIn.LookAtLines();
        // Ports are heard before any request is served, because a start or stop served below
        // changes watched(), which these indexes must still match.
        for (std::size_t i = firstPort; i < fds.size(); ++i) {
            if ((fds[i].revents & POLLIN) != 0)
                standIn.Hear(standIn.watched()[i - firstPort]);
        }
        std::vector<int> open;
        for (std::size_t i = 2; i < firstPort; ++i) {
            // A client is kept when it was quiet or its one request was served; a hang-up or error
            // without input, or a failed request, closes it.
            if (fds[i].revents == 0 || ((fds[i].revents & POLLIN) != 0 && ServeRequest(fds[i].fd, standIn)))
                open.push_back(fds[i].fd);
            else
                ::close(fds[i].fd);
        }
        clients.swap(open);
        // Accepted last, so a new client joins the poll set from the next round.
        if ((fds[1].revents & POLLIN) != 0) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && SameUser(fd))
                clients.push_back(fd);
            else if (fd >= 0)
                ::close(fd);
        }
    }
    for (int fd : clients)
        ::close(fd);
    ::close(listener);
    ::unlink(socketPath.c_str());
    return 0;
}
