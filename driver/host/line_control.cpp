/*
 * Translates between the serial layer's settings and the serial driver's line-control, handflow
 * and character structures, one function each way. The parity code is the setting's position in
 * kParities, and stop bits other than two are reported as one stop bit.
 */
#include "line_control.h"

#include <algorithm>
#include <iterator>

namespace trzmon_host {

using namespace serial_ioctl;
namespace serial = platform::serial;

namespace {

// The serial driver's parity codes, in their order.
constexpr serial::Parity kParities[] = {serial::Parity::None, serial::Parity::Odd, serial::Parity::Even,
                                        serial::Parity::Mark, serial::Parity::Space};

}  // namespace

SERIAL_LINE_CONTROL LineControlOf(const serial::Settings& s)
{
    // The parity code is the setting's index in kParities; for example, Even gives 2.
    const auto parity = std::find(std::begin(kParities), std::end(kParities), s.parity) - std::begin(kParities);
    return {s.stopBits == serial::StopBits::Two ? STOP_BITS_2 : STOP_BIT_1, static_cast<std::uint8_t>(parity),
            static_cast<std::uint8_t>(s.dataBits)};
}

bool SetLineControl(serial::Settings& s, const SERIAL_LINE_CONTROL& line)
{
    // termios has no 1.5 stop bits.
    if ((line.StopBits != STOP_BIT_1 && line.StopBits != STOP_BITS_2) || line.Parity > SPACE_PARITY)
        return false;
    s.stopBits = line.StopBits == STOP_BITS_2 ? serial::StopBits::Two : serial::StopBits::One;
    s.parity = kParities[line.Parity];
    s.dataBits = line.WordLength;
    return true;
}

SERIAL_HANDFLOW HandFlowOf(const serial::Settings& s)
{
    SERIAL_HANDFLOW flow{};
    if (s.rtsCts) {
        flow.ControlHandShake |= SERIAL_CTS_HANDSHAKE;
        flow.FlowReplace |= SERIAL_RTS_HANDSHAKE;
    }
    if (s.xonXoffOutput)
        flow.FlowReplace |= SERIAL_AUTO_TRANSMIT;
    if (s.xonXoffInput)
        flow.FlowReplace |= SERIAL_AUTO_RECEIVE;
    return flow;
}

void SetHandFlow(serial::Settings& s, const SERIAL_HANDFLOW& flow)
{
    // Only the CTS bit decides rtsCts, so the RTS bit that HandFlowOf puts in FlowReplace is not
    // read back.
    s.rtsCts = (flow.ControlHandShake & SERIAL_CTS_HANDSHAKE) != 0;
    s.xonXoffOutput = (flow.FlowReplace & SERIAL_AUTO_TRANSMIT) != 0;
    s.xonXoffInput = (flow.FlowReplace & SERIAL_AUTO_RECEIVE) != 0;
}

SERIAL_CHARS CharsOf(const serial::Settings& s)
{
    // Only XON and XOFF are carried. The other four characters read as zero, and SetChars ignores
    // them.
    return {0, 0, 0, 0, s.xonChar, s.xoffChar};
}

void SetChars(serial::Settings& s, const SERIAL_CHARS& chars)
{
    s.xonChar = chars.XonChar;
    s.xoffChar = chars.XoffChar;
}

}  // namespace trzmon_host
