#pragma once
// The pseudo-terminal a program opens in place of a real port, through
// termios: made raw when it is published, and its settings read back from
// the master side. Speeds go through termios2, so that any rate a program
// sets reads back as it set it.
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

}  // namespace trzmon_host
