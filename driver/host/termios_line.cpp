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

}  // namespace trzmon_host
