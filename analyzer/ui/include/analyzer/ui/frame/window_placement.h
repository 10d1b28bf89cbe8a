#pragma once
// The main window's placement as the settings keep it: one text of ten
// numbers, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d" — flags, show command, the
// minimised position (x, y), the maximised position (x, y) and the normal
// rectangle (left, top, right, bottom).
#include <cstdint>
#include <optional>
#include <string>

namespace analyzer {

inline constexpr std::uint32_t WPF_RESTORETOMAXIMIZED = 0x0002;
inline constexpr std::uint32_t SW_SHOWNORMAL = 1;
inline constexpr std::uint32_t SW_SHOWMINIMIZED = 2;
inline constexpr std::uint32_t SW_SHOWMAXIMIZED = 3;

struct WindowPlacement {
    std::uint32_t flags = 0;
    std::uint32_t showCmd = SW_SHOWNORMAL;
    std::int32_t minX = -1, minY = -1;
    std::int32_t maxX = -1, maxY = -1;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const WindowPlacement&) const = default;
};

// Nothing unless the text is exactly ten numbers in that form, each in the
// range of its field; a normal rectangle without width or height counts as
// no placement too.
std::optional<WindowPlacement> ParseWindowPlacement(const std::string& text);
std::string FormatWindowPlacement(const WindowPlacement& placement);

}  // namespace analyzer
