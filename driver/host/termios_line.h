#pragma once
// A terminal line through termios: the real port under the driver and the
// pseudo-terminal a program opens in its place. Speeds go through termios2,
// so that any baud rate the line takes can be set and read back.
#include <cstdint>
#include <string>

namespace trzmon_host {

// Line settings in the serial driver's terms.
struct LineSettings {
    std::uint32_t baud = 0;
    std::uint8_t stopBits = 0;    // STOP_BIT_1 or STOP_BITS_2
    std::uint8_t parity = 0;      // NO_PARITY ... SPACE_PARITY
    std::uint8_t wordLength = 8;  // 5 to 8
    bool operator==(const LineSettings&) const = default;
};

// Opens a line for reading and writing, not as a controlling terminal and
// without blocking, and makes it raw. -1 with errno set on failure.
int OpenRawLine(const std::string& path);
// Raw: every byte passes unchanged both ways, no echo, no signals, the
// receiver on and the modem lines ignored.
bool MakeRaw(int fd);
bool ReadLineSettings(int fd, LineSettings* settings);
bool SetBaudRate(int fd, std::uint32_t baud);
// False for what termios cannot express (1.5 stop bits, a word outside 5 to 8).
bool SetLineControl(int fd, std::uint8_t stopBits, std::uint8_t parity, std::uint8_t wordLength);
// 0, or the errno of a line that has no modem lines (a pseudo-terminal).
int SetModemLine(int fd, int tiocmLine, bool on);
bool SetBreak(int fd, bool on);
// Suspends or resumes sending, as an XOFF or XON received would.
bool SetOutputStopped(int fd, bool stopped);

}  // namespace trzmon_host
