#pragma once
// Line settings of a port: what a caller sets and what it reads back.
#include <cstdint>

namespace platform::serial {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, Two };

struct Settings {
    // Any rate the device accepts; rates without a termios constant
    // (250000, 14400, 56000, ...) are set as such, not rounded.
    std::uint32_t baudRate = 9600;
    int dataBits = 8;  // 5..8
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    // RTS/CTS hardware flow control.
    bool rtsCts = false;
    // Software flow control. Output: our sending pauses on the peer's XOFF
    // and resumes on its XON. Input: we send XOFF and XON as our input
    // buffer fills and drains.
    bool xonXoffOutput = false;
    bool xonXoffInput = false;
    std::uint8_t xonChar = 0x11;
    std::uint8_t xoffChar = 0x13;

    bool operator==(const Settings&) const = default;
};

}  // namespace platform::serial
