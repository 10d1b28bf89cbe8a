#include "platform/serial/termios_port.h"

#include "platform/serial/line_settings.h"
#include "read_deadline.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace platform::serial {

namespace {

using Steady = std::chrono::steady_clock;
using detail::ReadDeadline;

// Unix98 pseudo-terminal slaves: majors 136 to 143.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

// A terminal whose other side hung up (the far end of a pseudo-terminal
// closed, a modem dropped the carrier) fails every later call with EIO, and
// a device that went away (a USB adapter pulled out) with ENXIO or ENODEV:
// that is the line ending, told as Closed, not a fault of one call.
Status deviceFailure(int fd, int error)
{
    if (error == ENXIO || error == ENODEV)
        return Status::PeerReset(error);
    if (error == EIO) {
        pollfd p{fd, 0, 0};
        if (::poll(&p, 1, 0) >= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return Status::PeerReset(error);
    }
    return Status::FromErrno(error);
}

// Modem-line and counter requests on a device without them (a
// pseudo-terminal, some USB adapters) fail with ENOTTY or EINVAL.
Status lineCallStatus(int fd, int error)
{
    if (error == ENOTTY || error == EINVAL)
        return Status::NotSupportedBy(error);
    return deviceFailure(fd, error);
}

// Milliseconds for poll(), rounded up so that a wait never ends before its
// deadline and spins; -1 waits without limit.
int pollTimeout(std::optional<Steady::time_point> end)
{
    if (!end)
        return -1;
    const auto left = *end - Steady::now();
    if (left <= Steady::duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > 1000000 ? 1000000 : static_cast<int>(ms);
}

// Waits for `events` on fd until `end`. True when ready (or in error, which
// the following read or write then reports); false on time-out.
// stop: the descriptor of an event that ends the wait, or -1.
Result<WaitResult> waitReady(int fd, short events, std::optional<Steady::time_point> end, int stop)
{
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {stop, POLLIN, 0}};
        const int n = ::poll(p, 2, pollTimeout(end));
        if (n > 0 && p[1].revents)
            return WaitResult::Stopped;
        if (n > 0)
            return WaitResult::Input;
        if (n < 0 && errno != EINTR)
            return Status::FromErrno(errno);
        if (n == 0 && end && Steady::now() >= *end)
            return WaitResult::TimedOut;
    }
}

LineErrors countersOf(const serial_icounter_struct& c)
{
    LineErrors e;
    e.framing = static_cast<std::uint32_t>(c.frame);
    e.parity = static_cast<std::uint32_t>(c.parity);
    e.overrun = static_cast<std::uint32_t>(c.overrun);
    e.breaks = static_cast<std::uint32_t>(c.brk);
    e.bufferOverrun = static_cast<std::uint32_t>(c.buf_overrun);
    return e;
}

// Unsigned subtraction, so a counter that wrapped still gives the right count.
LineErrors since(const LineErrors& now, const LineErrors& before)
{
    return {now.framing - before.framing, now.parity - before.parity,
            now.overrun - before.overrun, now.breaks - before.breaks,
            now.bufferOverrun - before.bufferOverrun};
}

}  // namespace

TermiosPort::~TermiosPort()
{
    close();
}

Status TermiosPort::open(const std::string& path)
{
    close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Status::FromErrno(errno);
    // TIOCEXCL keeps other users out, but not root; the lock keeps out
    // every program that locks too, root or not, including this layer.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Status::Busy() : Status::FromErrno(error);
    }
    Status status = MakeRaw(fd);
    if (status.ok() && ::ioctl(fd, TIOCEXCL) != 0)
        status = Status::FromErrno(errno);
    if (!status.ok()) {
        ::close(fd);
        return status;
    }
    struct stat st{};
    pseudoTerminal_ = ::fstat(fd, &st) == 0 && major(st.st_rdev) >= kPtySlaveMajorFirst
                      && major(st.st_rdev) <= kPtySlaveMajorLast;
    std::lock_guard lock(mutex_);
    fd_ = fd;
    timeouts_ = {};
    counted_.reset();
    serial_icounter_struct c{};
    if (::ioctl(fd_, TIOCGICOUNT, &c) == 0)
        counted_ = countersOf(c);
    return {};
}

void TermiosPort::close()
{
    if (fd_ < 0)
        return;
    // The exclusive flag belongs to the terminal, not to this descriptor: a
    // pseudo-terminal outlives our close and would stay barred.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

void TermiosPort::setTimeouts(const Timeouts& timeouts)
{
    std::lock_guard lock(mutex_);
    timeouts_ = timeouts;
}

Timeouts TermiosPort::timeouts() const
{
    std::lock_guard lock(mutex_);
    return timeouts_;
}

Status TermiosPort::applySettings(const Settings& settings)
{
    if (fd_ < 0)
        return Status::NotOpen();
    return ApplyLineSettings(fd_, settings);
}

Result<Settings> TermiosPort::settings() const
{
    if (fd_ < 0)
        return Status::NotOpen();
    return ReadLineSettings(fd_);
}

namespace {

// Moves bytes with `step` (one ::read or ::write of what is left, given how
// many are done) until all are moved, the device fails or the deadline
// passes, waiting for `events` whenever the device would block. A read that
// answers 0 means the other side hung up; a write that answers 0 waits as one
// that would block.
// A wait that `stop` ends (-1: none) ends the transfer with ECANCELED.
template <class Step>
Transfer transferUntil(int fd, short events, std::size_t size, ReadDeadline deadline, Step step, int stop = -1)
{
    const bool reading = events == POLLIN;
    Transfer t;
    while (t.count < size) {
        const ssize_t n = step(t.count);
        if (n > 0) {
            t.count += static_cast<std::size_t>(n);
            // Only a read has an interval limit; a write's deadline ignores this.
            deadline.bytesArrived(Steady::now());
            continue;
        }
        if (n == 0 && reading) {
            t.status = Status::PeerReset(EIO);  // the other side hung up
            return t;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            t.status = deviceFailure(fd, errno);
            return t;
        }
        auto ready = waitReady(fd, events, deadline.end(), stop);
        if (!ready.ok()) {
            t.status = ready.status();
            return t;
        }
        if (ready.value() == WaitResult::Stopped)
            t.status = Status::System(ECANCELED, "write stopped");
        if (ready.value() != WaitResult::Input)
            return t;
    }
    return t;
}

Transfer readUntil(int fd, std::span<std::uint8_t> buffer, ReadDeadline deadline)
{
    return transferUntil(fd, POLLIN, buffer.size(), deadline, [&](std::size_t done) {
        return ::read(fd, buffer.data() + done, buffer.size() - done);
    });
}

}  // namespace

Transfer TermiosPort::read(std::span<std::uint8_t> buffer)
{
    if (fd_ < 0)
        return {Status::NotOpen(), 0};
    return readUntil(fd_, buffer, ReadDeadline::forRead(Steady::now(), timeouts(), buffer.size()));
}

Result<std::optional<std::uint8_t>> TermiosPort::readByte(std::chrono::milliseconds limit)
{
    if (fd_ < 0)
        return Status::NotOpen();
    std::uint8_t byte = 0;
    const Transfer t = readUntil(fd_, {&byte, 1}, ReadDeadline(Steady::now(), limit, std::nullopt));
    if (!t.status.ok())
        return t.status;
    return t.count == 1 ? std::optional<std::uint8_t>(byte) : std::nullopt;
}

Transfer TermiosPort::readAvailable(std::span<std::uint8_t> buffer)
{
    if (fd_ < 0)
        return {Status::NotOpen(), 0};
    return readUntil(fd_, buffer, ReadDeadline(Steady::now(), Steady::duration::zero(), std::nullopt));
}

bool TermiosPort::hungUp()
{
    if (fd_ < 0)
        return true;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

Result<WaitResult> TermiosPort::waitForInput(const WakeEvent& stop,
                                             std::optional<std::chrono::milliseconds> limit)
{
    if (fd_ < 0)
        return Status::NotOpen();
    std::optional<Steady::time_point> end;
    if (limit)
        end = Steady::now() + *limit;
    for (;;) {
        pollfd p[2] = {{stop.fd(), POLLIN, 0}, {fd_, POLLIN, 0}};
        const int n = ::poll(p, 2, pollTimeout(end));
        if (n < 0 && errno != EINTR)
            return Status::FromErrno(errno);
        if (n > 0 && p[0].revents)
            return WaitResult::Stopped;
        // A hang-up or an error also wakes the reader: its read reports it.
        if (n > 0 && p[1].revents)
            return WaitResult::Input;
        if (end && Steady::now() >= *end)
            return WaitResult::TimedOut;
    }
}

Transfer TermiosPort::write(std::span<const std::uint8_t> bytes)
{
    return write(bytes, nullptr);
}

Transfer TermiosPort::write(std::span<const std::uint8_t> bytes, const WakeEvent* stop)
{
    if (fd_ < 0)
        return {Status::NotOpen(), 0};
    const ReadDeadline deadline = ReadDeadline::forWrite(Steady::now(), timeouts(), bytes.size());
    return transferUntil(
        fd_, POLLOUT, bytes.size(), deadline,
        [&](std::size_t done) { return ::write(fd_, bytes.data() + done, bytes.size() - done); },
        stop ? stop->fd() : -1);
}

Result<QueueCounts> TermiosPort::queueCounts() const
{
    if (fd_ < 0)
        return Status::NotOpen();
    int in = 0;
    int out = 0;
    if (::ioctl(fd_, FIONREAD, &in) != 0 || ::ioctl(fd_, TIOCOUTQ, &out) != 0)
        return deviceFailure(fd_, errno);
    QueueCounts counts{static_cast<std::size_t>(in), static_cast<std::size_t>(out)};
    // The kernel keeps no hold flag; under RTS/CTS its driver holds queued
    // output exactly while CTS is low. A line without modem lines holds
    // nothing.
    if (out > 0 && !pseudoTerminal_) {
        termios options{};
        int bits = 0;
        if (::tcgetattr(fd_, &options) == 0 && (options.c_cflag & CRTSCTS) != 0 && ::ioctl(fd_, TIOCMGET, &bits) == 0)
            counts.ctsHold = (bits & TIOCM_CTS) == 0;
    }
    return counts;
}

Status TermiosPort::purge(Purge which)
{
    if (fd_ < 0)
        return Status::NotOpen();
    const int queue = which == Purge::Input ? TCIFLUSH : which == Purge::Output ? TCOFLUSH : TCIOFLUSH;
    if (::tcflush(fd_, queue) != 0)
        return deviceFailure(fd_, errno);
    return {};
}

Status TermiosPort::drain()
{
    if (fd_ < 0)
        return Status::NotOpen();
    while (::tcdrain(fd_) != 0) {
        if (errno != EINTR)
            return Status::FromErrno(errno);
    }
    return {};
}

Status TermiosPort::setModemBit(int bit, bool on)
{
    if (fd_ < 0)
        return Status::NotOpen();
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) != 0)
        return lineCallStatus(fd_, errno);
    return {};
}

Status TermiosPort::setDtr(bool on)
{
    return setModemBit(TIOCM_DTR, on);
}

Status TermiosPort::setRts(bool on)
{
    return setModemBit(TIOCM_RTS, on);
}

Result<ModemLines> TermiosPort::modemLines() const
{
    if (fd_ < 0)
        return Status::NotOpen();
    int bits = 0;
    if (::ioctl(fd_, TIOCMGET, &bits) != 0)
        return lineCallStatus(fd_, errno);
    return ModemLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_RI) != 0,
                      (bits & TIOCM_CD) != 0};
}

Status TermiosPort::setBreak(bool on)
{
    if (fd_ < 0)
        return Status::NotOpen();
    // The kernel answers success on a pseudo-terminal and sends nothing.
    if (pseudoTerminal_)
        return Status::NotSupportedBy(ENOTTY);
    if (::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) != 0)
        return lineCallStatus(fd_, errno);
    return {};
}

Status TermiosPort::setXoff(bool on)
{
    if (fd_ < 0)
        return Status::NotOpen();
    // TCOOFF/TCOON hold and release our own output in the driver, as a
    // received XOFF/XON would, whether or not software flow control is on.
    // Sending the characters instead (TCIOFF/TCION) would ask the peer to
    // stop, which is a different request.
    if (::tcflow(fd_, on ? TCOOFF : TCOON) != 0)
        return Status::FromErrno(errno);
    return {};
}

Result<LineErrors> TermiosPort::lineErrors()
{
    if (fd_ < 0)
        return Status::NotOpen();
    serial_icounter_struct c{};
    if (::ioctl(fd_, TIOCGICOUNT, &c) != 0)
        return lineCallStatus(fd_, errno);
    const LineErrors now = countersOf(c);
    std::lock_guard lock(mutex_);
    const LineErrors diff = counted_ ? since(now, *counted_) : LineErrors{};
    counted_ = now;
    return diff;
}

}  // namespace platform::serial
