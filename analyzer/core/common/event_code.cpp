#include "analyzer/common/event_code.h"

#include <array>

namespace analyzer {
namespace {

// Codes 1 to 16 are line events; 33 to 36 are settings the watched program
// made. The gap 17..32 and everything above 36 are unnamed.
constexpr std::array<const char*, 16> kLineEvents = {
    "Break set", "Break reset", "DTR set", "DTR reset", "RTS set", "RTS reset",
    "CTS set",   "CTS reset",   "DSR set", "DSR reset", "RI set",  "RI reset",
    "DCD set",   "DCD reset",   "Port opened", "Port closed",
};
constexpr std::array<const char*, 4> kSettingEvents = {
    "Baudrate set", "Port parameters set", "XOFF set", "XON set",
};

}  // namespace

void EventCodeName(std::string& text, std::uint8_t code)
{
    if (code >= EVT_BREAK_SET && code <= EVT_PORT_CLOSED)
        text += kLineEvents[code - EVT_BREAK_SET];
    else if (code >= EVT_BAUDRATE_SET && code <= EVT_XON_SET)
        text += kSettingEvents[code - EVT_BAUDRATE_SET];
}

}  // namespace analyzer
