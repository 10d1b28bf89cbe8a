// termios2 lives in the kernel's own header, which cannot be included beside
// <termios.h>; this file uses it alone.
#include "termios_line.h"

#include <asm/termbits.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "driver/serial_ioctl.h"

namespace trzmon_host {

using namespace serial_ioctl;

namespace {

bool getTermios(int fd, termios2* t)
{
    return ::ioctl(fd, TCGETS2, t) == 0;
}

bool setTermios(int fd, const termios2& t)
{
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace

int OpenRawLine(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!MakeRaw(fd)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool MakeRaw(int fd)
{
    termios2 t{};
    if (!getTermios(fd, &t))
        return false;
    // No input translation, no software flow control: the monitored program
    // decides about XON/XOFF itself through its own settings.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CLOCAL: a line without modem signals still opens and reads; CREAD: receive.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return setTermios(fd, t);
}

bool ReadLineSettings(int fd, LineSettings* settings)
{
    termios2 t{};
    if (!getTermios(fd, &t))
        return false;
    settings->baud = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
    case CS5: settings->wordLength = 5; break;
    case CS6: settings->wordLength = 6; break;
    case CS7: settings->wordLength = 7; break;
    default: settings->wordLength = 8; break;
    }
    if (!(t.c_cflag & PARENB))
        settings->parity = NO_PARITY;
    else if (t.c_cflag & CMSPAR)
        settings->parity = (t.c_cflag & PARODD) ? MARK_PARITY : SPACE_PARITY;
    else
        settings->parity = (t.c_cflag & PARODD) ? ODD_PARITY : EVEN_PARITY;
    settings->stopBits = (t.c_cflag & CSTOPB) ? STOP_BITS_2 : STOP_BIT_1;
    return true;
}

bool SetBaudRate(int fd, std::uint32_t baud)
{
    termios2 t{};
    if (baud == 0 || !getTermios(fd, &t))
        return false;
    t.c_cflag &= ~CBAUD;
    t.c_cflag |= BOTHER;
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    return setTermios(fd, t);
}

bool SetLineControl(int fd, std::uint8_t stopBits, std::uint8_t parity, std::uint8_t wordLength)
{
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    if (wordLength < 5 || wordLength > 8 || parity > SPACE_PARITY || (stopBits != STOP_BIT_1 && stopBits != STOP_BITS_2))
        return false;
    termios2 t{};
    if (!getTermios(fd, &t))
        return false;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_cflag |= kSizes[wordLength - 5];
    if (parity != NO_PARITY)
        t.c_cflag |= PARENB;
    if (parity == ODD_PARITY || parity == MARK_PARITY)
        t.c_cflag |= PARODD;
    if (parity == MARK_PARITY || parity == SPACE_PARITY)
        t.c_cflag |= CMSPAR;
    if (stopBits == STOP_BITS_2)
        t.c_cflag |= CSTOPB;
    return setTermios(fd, t);
}

int SetModemLine(int fd, int tiocmLine, bool on)
{
    return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &tiocmLine) == 0 ? 0 : errno;
}

bool SetBreak(int fd, bool on)
{
    return ::ioctl(fd, on ? TIOCSBRK : TIOCCBRK) == 0;
}

bool SetOutputStopped(int fd, bool stopped)
{
    return ::ioctl(fd, TCXONC, stopped ? TCOOFF : TCOON) == 0;
}

}  // namespace trzmon_host
