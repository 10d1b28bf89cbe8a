#include "analyzer/options/serial_port_probe.h"

#include <string>

#include "platform/paths/com_map.h"
#include "platform/serial/termios_port.h"

namespace analyzer {

bool SerialPortProbe::CanOpenSerialPort(int com)
{
    const auto path = platform::paths::ComDevicePath("COM" + std::to_string(com));
    if (!path.ok())
        return false;
    // Opened exclusively and closed at once: a port in use by another
    // program is not offered.
    platform::serial::TermiosPort port;
    const bool opened = port.open(*path).ok();
    port.close();
    return opened;
}

}  // namespace analyzer
