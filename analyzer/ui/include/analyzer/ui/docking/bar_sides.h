#pragma once
// The sides a bar may dock on, as the bar styles name them, and the Qt dock
// areas they stand for.
#include <Qt>

#include <cstdint>

namespace analyzer::docking {

inline constexpr std::uint32_t CBRS_ALIGN_LEFT = 0x1000;
inline constexpr std::uint32_t CBRS_ALIGN_TOP = 0x2000;
inline constexpr std::uint32_t CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr std::uint32_t CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr std::uint32_t CBRS_ALIGN_ANY = 0xF000;

Qt::DockWidgetAreas DockAreas(std::uint32_t sides);
Qt::ToolBarAreas ToolBarAreas(std::uint32_t sides);
// The first side named, left before top before right before bottom; the
// left area when none is.
Qt::DockWidgetArea DockArea(std::uint32_t sides);

}  // namespace analyzer::docking
