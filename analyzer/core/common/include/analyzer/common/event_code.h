#pragma once
// One-byte event records stored as data bytes with the attribute 0x12.
#include <cstdint>
#include <string>

namespace analyzer {

enum EventCode : std::uint8_t {
    EVT_BREAK_SET = 1,
    EVT_BREAK_RESET = 2,
    EVT_DTR_SET = 3,
    EVT_DTR_RESET = 4,
    EVT_RTS_SET = 5,
    EVT_RTS_RESET = 6,
    EVT_CTS_SET = 7,
    EVT_CTS_RESET = 8,
    EVT_DSR_SET = 9,
    EVT_DSR_RESET = 10,
    EVT_RI_SET = 11,
    EVT_RI_RESET = 12,
    EVT_DCD_SET = 13,
    EVT_DCD_RESET = 14,
    EVT_PORT_OPENED = 15,
    EVT_PORT_CLOSED = 16,
    EVT_BAUDRATE_SET = 33,
    EVT_PORT_PARAMETERS_SET = 34,
    EVT_XOFF_SET = 35,
    EVT_XON_SET = 36,
};

// Appends the event's name to text; a code without a name appends nothing.
// The names are fixed English texts, not translated.
void EventCodeName(std::string& text, std::uint8_t code);

}  // namespace analyzer
