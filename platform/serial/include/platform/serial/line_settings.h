#pragma once
// The termios side of Settings, for a descriptor that is not a Port (the
// monitor's driver host sets up the pseudo-terminals it publishes with it).
// Kept apart because the kernel's termios2 header, needed for any baud rate,
// cannot share a file with <termios.h>.
#include "platform/serial/settings.h"
#include "platform/status/status.h"

namespace platform::serial {

// Raw mode, as TermiosPort::open leaves a line: bytes pass both ways
// unchanged and unbuffered by lines, with no signals, echo or character
// translation. Speed, framing and flow control stay as they are.
Status MakeRaw(int fd);
// NotSupported when the device kept something else than asked (a
// pseudo-terminal keeps 8 data bits and no parity); the rest is applied.
Status ApplyLineSettings(int fd, const Settings& settings);
Result<Settings> ReadLineSettings(int fd);

}  // namespace platform::serial
