#pragma once
// The serial driver's line control (stop bits, parity and word length, in its
// codes) against the serial layer's settings: for the requests on the real
// ports and for what a program sets on a published one.
#include "driver/serial_ioctl.h"
#include "platform/serial/settings.h"

namespace trzmon_host {

serial_ioctl::SERIAL_LINE_CONTROL LineControlOf(const platform::serial::Settings& settings);
// False, leaving settings as they were, when termios has no such framing:
// 1.5 stop bits or an unknown parity code. The word length is taken as it
// comes; applying the settings refuses what the device cannot do.
bool SetLineControl(platform::serial::Settings& settings, const serial_ioctl::SERIAL_LINE_CONTROL& line);

// Flow control (RTS/CTS, XON/XOFF each way) and the XON and XOFF characters,
// the same both ways.
serial_ioctl::SERIAL_HANDFLOW HandFlowOf(const platform::serial::Settings& settings);
void SetHandFlow(platform::serial::Settings& settings, const serial_ioctl::SERIAL_HANDFLOW& flow);
serial_ioctl::SERIAL_CHARS CharsOf(const platform::serial::Settings& settings);
void SetChars(platform::serial::Settings& settings, const serial_ioctl::SERIAL_CHARS& chars);

}  // namespace trzmon_host
