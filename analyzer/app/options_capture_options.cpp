/*
 * Adapts the application's COptions to the capture engine's settings. Each accessor reads the
 * option ids again on every call, so it returns whatever the options hold at that moment. Numeric
 * fields stored as text go through NumberOrZero, so bad text becomes 0 rather than an error.
 */
#include "analyzer/app/options_capture_options.h"

#include "platform/text/strict_number.h"

namespace analyzer {

namespace {

// Gives 0 when ParseDigits yields nothing or the value exceeds 2147483647, so the result always
// fits a non-negative int.
int NumberOrZero(const std::string& text)
{
    const auto value = platform::text::ParseDigits(text);
    return value && *value <= 0x7FFFFFFF ? static_cast<int>(*value) : 0;
}

}  // namespace

int COptionsCaptureOptions::ConnectionType() const
{
    return options_.GetValue(OPTION_TYPE);
}

std::string COptionsCaptureOptions::PortName() const
{
    return options_.GetValueText(OPTION_PORT);
}

int COptionsCaptureOptions::MonitorForm() const
{
    return options_.GetValue(OPTION_MONITOR);
}

EthernetSettings COptionsCaptureOptions::Ethernet() const
{
    EthernetSettings e;
    e.protocol = options_.GetValueText(OPTION_PROTOCOL);
    e.serverClient = options_.GetValueText(OPTION_SERVER_CLIENT);
    e.ipAddress = options_.GetValueText(OPTION_IP_ADDRESS);
    // A port number out of range is no port: the system chooses, or the
    // connect is refused.
    const auto port = [this](int id) {
        // A second range check for ports: "502" gives 502, "70000" passes NumberOrZero but exceeds
        // 0xFFFF, so it gives 0.
        const int n = NumberOrZero(options_.GetValueText(id));
        return static_cast<std::uint16_t>(n <= 0xFFFF ? n : 0);
    };
    e.localPort = port(OPTION_LOCAL_PORT_NUMBER);
    e.remotePort = port(OPTION_REMOTE_PORT_NUMBER);
    e.inactivityTimeout = options_.GetValueText(OPTION_CLIENT_INACTIVITY_TIMEOUT);
    return e;
}

std::string COptionsCaptureOptions::SecondPortName() const
{
    return options_.GetValueText(OPTION_PORT2);
}

bool COptionsCaptureOptions::Timestamps() const
{
    // Any non-zero value turns timestamps on.
    return options_.GetValue(OPTION_TIMESTAMPS) != 0;
}

SerialPortOptions COptionsCaptureOptions::SerialPort() const
{
    SerialPortOptions o;
    o.baudRate = options_.GetBaudRate();
    o.dataBits = options_.GetDataBits();
    o.parity = options_.GetParity();
    o.stopBits = options_.GetStopBits();
    o.dtrControl = options_.GetDtrControl();
    o.rtsControl = options_.GetRtsControl();
    // The flow-control flags are on only for exactly 1; any other value, including other non-zero
    // ones, counts as off.
    o.ctsOutput = options_.GetValue(OPTION_CTS_OUTPUT_CONTROL) == 1;
    o.dsrOutput = options_.GetValue(OPTION_DSR_OUTPUT_CONTROL) == 1;
    o.dsrSensitivity = options_.GetValue(OPTION_DSR_SENSITIVITY) == 1;
    o.xonXoffOutput = options_.GetValue(OPTION_XON_XOFF_OUTPUT_CONTROL) == 1;
    o.xonXoffInput = options_.GetValue(OPTION_XON_XOFF_INPUT_CONTROL) == 1;
    o.continueAfterXoff = options_.GetValue(OPTION_CONT_SEND_AFTER_XOFF) == 1;
    // Only the low 8 bits of the stored value are kept.
    o.xonChar = static_cast<std::uint8_t>(options_.GetValue(OPTION_XON_CHAR));
    o.xoffChar = static_cast<std::uint8_t>(options_.GetValue(OPTION_XOFF_CHAR));
    o.xonLimit = NumberOrZero(options_.GetValueText(OPTION_XON_LIMIT));
    o.xoffLimit = NumberOrZero(options_.GetValueText(OPTION_XOFF_LIMIT));
    return o;
}

}  // namespace analyzer
