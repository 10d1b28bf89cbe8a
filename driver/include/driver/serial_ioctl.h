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

// SERIAL_LINE_CONTROL: three bytes in this order.
struct SERIAL_LINE_CONTROL {
    std::uint8_t StopBits;    // STOP_BIT_1, STOP_BITS_1_5, STOP_BITS_2
    std::uint8_t Parity;      // NO_PARITY ... SPACE_PARITY
    std::uint8_t WordLength;  // 5 to 8
};
static_assert(sizeof(SERIAL_LINE_CONTROL) == 3);

constexpr std::uint8_t STOP_BIT_1 = 0;
constexpr std::uint8_t STOP_BITS_1_5 = 1;
constexpr std::uint8_t STOP_BITS_2 = 2;

constexpr std::uint8_t NO_PARITY = 0;
constexpr std::uint8_t ODD_PARITY = 1;
constexpr std::uint8_t EVEN_PARITY = 2;
constexpr std::uint8_t MARK_PARITY = 3;
constexpr std::uint8_t SPACE_PARITY = 4;

}  // namespace serial_ioctl
