#pragma once
// The termios side of Settings. Kept apart because the kernel's termios2
// header, needed for any baud rate, cannot share a file with <termios.h>.
#include "platform/serial/settings.h"
#include "platform/status/status.h"

namespace platform::serial::detail {

// Raw mode: bytes pass both ways unchanged and unbuffered by lines, with no
// signals, echo or character translation. Speed, framing and flow control
// stay as they are.
Status MakeRaw(int fd);
Status ApplyLineSettings(int fd, const Settings& settings);
Result<Settings> ReadLineSettings(int fd);

}  // namespace platform::serial::detail
