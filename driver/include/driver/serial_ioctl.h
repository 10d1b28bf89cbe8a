#pragma once
// The serial port driver's control codes that the monitor watches or that a
// lower serial device answers (device type 0x1B, METHOD_BUFFERED).
#include <cstdint>

namespace serial_ioctl {

constexpr std::uint32_t IOCTL_SERIAL_SET_BAUD_RATE = 0x1B0004;     // in: u32 baud rate
constexpr std::uint32_t IOCTL_SERIAL_SET_LINE_CONTROL = 0x1B000C;  // in: SERIAL_LINE_CONTROL
constexpr std::uint32_t IOCTL_SERIAL_SET_BREAK_ON = 0x1B0010;
constexpr std::uint32_t IOCTL_SERIAL_SET_BREAK_OFF = 0x1B0014;
constexpr std::uint32_t IOCTL_SERIAL_SET_DTR = 0x1B0024;
constexpr std::uint32_t IOCTL_SERIAL_CLR_DTR = 0x1B0028;
constexpr std::uint32_t IOCTL_SERIAL_SET_RTS = 0x1B0030;
constexpr std::uint32_t IOCTL_SERIAL_CLR_RTS = 0x1B0034;
constexpr std::uint32_t IOCTL_SERIAL_SET_XOFF = 0x1B0038;
constexpr std::uint32_t IOCTL_SERIAL_SET_XON = 0x1B003C;
constexpr std::uint32_t IOCTL_SERIAL_GET_BAUD_RATE = 0x1B0050;      // out: u32 baud rate
constexpr std::uint32_t IOCTL_SERIAL_GET_LINE_CONTROL = 0x1B0054;   // out: SERIAL_LINE_CONTROL
constexpr std::uint32_t IOCTL_SERIAL_SET_CHARS = 0x1B005C;           // in: SERIAL_CHARS
constexpr std::uint32_t IOCTL_SERIAL_SET_HANDFLOW = 0x1B0064;        // in: SERIAL_HANDFLOW

// SERIAL_LINE_CONTROL: three bytes in this order.
struct SERIAL_LINE_CONTROL {
    std::uint8_t StopBits;    // STOP_BIT_1, STOP_BITS_1_5, STOP_BITS_2
    std::uint8_t Parity;      // NO_PARITY ... SPACE_PARITY
    std::uint8_t WordLength;  // 5 to 8
};
static_assert(sizeof(SERIAL_LINE_CONTROL) == 3);

// SERIAL_HANDFLOW: four little-endian 32-bit fields. Only the flow control
// bits below are taken; the limits are the driver's own.
struct SERIAL_HANDFLOW {
    std::uint32_t ControlHandShake;  // SERIAL_CTS_HANDSHAKE
    std::uint32_t FlowReplace;       // SERIAL_AUTO_TRANSMIT, SERIAL_AUTO_RECEIVE, SERIAL_RTS_HANDSHAKE
    std::int32_t XonLimit;
    std::int32_t XoffLimit;
};
static_assert(sizeof(SERIAL_HANDFLOW) == 16);

constexpr std::uint32_t SERIAL_CTS_HANDSHAKE = 0x08;
constexpr std::uint32_t SERIAL_AUTO_TRANSMIT = 0x01;  // output waits on the peer's XOFF
constexpr std::uint32_t SERIAL_AUTO_RECEIVE = 0x02;   // XOFF and XON sent as the input fills and drains
constexpr std::uint32_t SERIAL_RTS_HANDSHAKE = 0x80;

// SERIAL_CHARS: six bytes in this order; only XonChar and XoffChar are taken.
struct SERIAL_CHARS {
    std::uint8_t EofChar;
    std::uint8_t ErrorChar;
    std::uint8_t BreakChar;
    std::uint8_t EventChar;
    std::uint8_t XonChar;
    std::uint8_t XoffChar;
};
static_assert(sizeof(SERIAL_CHARS) == 6);

constexpr std::uint8_t STOP_BIT_1 = 0;
constexpr std::uint8_t STOP_BITS_1_5 = 1;
constexpr std::uint8_t STOP_BITS_2 = 2;

constexpr std::uint8_t NO_PARITY = 0;
constexpr std::uint8_t ODD_PARITY = 1;
constexpr std::uint8_t EVEN_PARITY = 2;
constexpr std::uint8_t MARK_PARITY = 3;
constexpr std::uint8_t SPACE_PARITY = 4;

}  // namespace serial_ioctl
