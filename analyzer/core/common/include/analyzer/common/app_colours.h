#pragma once
// The colours of the data views, kept as the settings store them
// (0x00BBGGRR); the application reads them at the start and the views turn
// them into screen colours only where they draw.
#include <cstdint>

namespace analyzer {

struct AppColours {
    std::uint32_t backgroundSelectedActive = 0x808080;
    std::uint32_t backgroundSelectedInactive = 0xC0C0C0;
    std::uint32_t textSent = 0xFF0000;
    std::uint32_t textRecived = 0x0000FF;
    std::uint32_t textInfo = 0;
};

}  // namespace analyzer
