#include "platform/serial/line_settings.h"

// termios2 and BOTHER: the only way to set a rate that has no B-constant.
// This header and <termios.h> define the same names; nothing else in the
// layer includes it.
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace platform::serial {

namespace {

struct RateCode {
    std::uint32_t rate;
    unsigned code;
};

// Standard rates keep their constant, so that tools reading the old termios
// (stty among them) see the speed; any other rate goes through BOTHER.
constexpr RateCode kRates[] = {
    {50, B50},         {75, B75},           {110, B110},         {134, B134},
    {150, B150},       {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},     {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},     {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

unsigned rateCode(std::uint32_t rate)
{
    for (const auto& r : kRates)
        if (r.rate == rate)
            return r.code;
    return BOTHER;
}

std::uint32_t rateOf(const termios2& t)
{
    const unsigned code = t.c_cflag & CBAUD;
    for (const auto& r : kRates)
        if (r.code == code)
            return r.rate;
    return t.c_ospeed;
}

Result<termios2> get(int fd)
{
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return Status::FromErrno(errno);
    return t;
}

Status set(int fd, const termios2& t)
{
    if (::ioctl(fd, TCSETS2, &t) != 0)
        return Status::FromErrno(errno);
    return {};
}

}  // namespace

Status MakeRaw(int fd)
{
    auto got = get(fd);
    if (!got.ok())
        return got.status();
    termios2 t = got.value();
    // A break is counted by the device (see lineErrors), not handed on as a
    // 0x00 data byte. Bytes with parity or framing errors arrive as
    // received (no INPCK): the counters report the error, the data stays.
    t.c_iflag &= ~(BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | INPCK | IGNPAR);
    t.c_iflag |= IGNBRK;
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CLOCAL: reads and writes do not depend on the carrier line.
    t.c_cflag |= CREAD | CLOCAL;
    // With O_NONBLOCK this makes an empty read answer EAGAIN, and a read
    // of 0 mean the other side has hung up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return set(fd, t);
}

Status ApplyLineSettings(int fd, const Settings& s)
{
    if (s.baudRate == 0 || s.dataBits < 5 || s.dataBits > 8)
        return Status::InvalidArgument();
    auto got = get(fd);
    if (!got.ok())
        return got.status();
    termios2 t = got.value();

    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));  // input rate follows output
    t.c_cflag |= rateCode(s.baudRate);
    t.c_ispeed = t.c_ospeed = s.baudRate;

    constexpr unsigned kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag &= ~CSIZE;
    t.c_cflag |= kSizes[s.dataBits - 5];

    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (s.parity) {
    case Parity::None: break;
    case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::Even: t.c_cflag |= PARENB; break;
    // CMSPAR turns the odd/even choice into a fixed parity bit: 1 for odd, 0 for even.
    case Parity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
    }

    if (s.stopBits == StopBits::Two)
        t.c_cflag |= CSTOPB;
    else
        t.c_cflag &= ~CSTOPB;

    if (s.rtsCts)
        t.c_cflag |= CRTSCTS;
    else
        t.c_cflag &= ~CRTSCTS;

    // IXON: the driver holds our output on the peer's XOFF. IXOFF: it sends
    // XOFF/XON itself as its input buffer fills and drains.
    t.c_iflag &= ~(IXON | IXOFF);
    if (s.xonXoffOutput)
        t.c_iflag |= IXON;
    if (s.xonXoffInput)
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = s.xonChar;
    t.c_cc[VSTOP] = s.xoffChar;

    if (Status status = set(fd, t); !status.ok())
        return status;
    // The kernel takes what the device can do and drops the rest without a
    // word (a pseudo-terminal keeps 8 data bits and no parity): say so.
    auto taken = ReadLineSettings(fd);
    if (!taken.ok())
        return taken.status();
    if (!(taken.value() == s))
        return Status::NotSupportedBy(ENOTSUP);
    return {};
}

Result<Settings> ReadLineSettings(int fd)
{
    auto got = get(fd);
    if (!got.ok())
        return got.status();
    const termios2& t = got.value();
    Settings s;
    s.baudRate = rateOf(t);
    switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
    }
    if (!(t.c_cflag & PARENB))
        s.parity = Parity::None;
    else if (t.c_cflag & CMSPAR)
        s.parity = (t.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
    else
        s.parity = (t.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
    s.stopBits = (t.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
    s.rtsCts = (t.c_cflag & CRTSCTS) != 0;
    s.xonXoffOutput = (t.c_iflag & IXON) != 0;
    s.xonXoffInput = (t.c_iflag & IXOFF) != 0;
    s.xonChar = t.c_cc[VSTART];
    s.xoffChar = t.c_cc[VSTOP];
    return s;
}

}  // namespace platform::serial
