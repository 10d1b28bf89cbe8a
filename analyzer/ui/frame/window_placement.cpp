/*
 * Parses and formats a window placement as ten comma-separated decimals: flags, show command,
 * minimised and maximised positions and the normal rectangle. Parsing rejects text that does not
 * give exactly ten numbers, any number out of its field's range, and a rectangle with no area.
 * Formatting writes the same fields in the same order, so a placement with area that is formatted
 * parses back to the same values.
 */
#include "analyzer/ui/frame/window_placement.h"

#include "platform/text/strict_number.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace analyzer {

std::optional<WindowPlacement> ParseWindowPlacement(const std::string& text)
{
    // Ten slots in field order.
    std::array<std::int64_t, 10> numbers{};
    std::size_t count = 0;
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        const auto number = platform::text::ParseDecimal(rest.substr(0, comma));
        // Checking count here rejects an eleventh number before it could be stored.
        if (!number || count == numbers.size())
            return std::nullopt;
        numbers[count++] = *number;
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    // Fewer than ten numbers fail as well.
    if (count != numbers.size())
        return std::nullopt;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // The first two fields are unsigned 32-bit and the other eight signed 32-bit, so every
        // cast below keeps its value.
        const std::int64_t low = i < 2 ? 0 : std::numeric_limits<std::int32_t>::min();
        const std::int64_t high =
            i < 2 ? std::numeric_limits<std::uint32_t>::max() : std::numeric_limits<std::int32_t>::max();
        if (numbers[i] < low || numbers[i] > high)
            return std::nullopt;
    }
    WindowPlacement p;
    p.flags = static_cast<std::uint32_t>(numbers[0]);
    p.showCmd = static_cast<std::uint32_t>(numbers[1]);
    p.minX = static_cast<std::int32_t>(numbers[2]);
    p.minY = static_cast<std::int32_t>(numbers[3]);
    p.maxX = static_cast<std::int32_t>(numbers[4]);
    p.maxY = static_cast<std::int32_t>(numbers[5]);
    p.left = static_cast<std::int32_t>(numbers[6]);
    p.top = static_cast<std::int32_t>(numbers[7]);
    p.right = static_cast<std::int32_t>(numbers[8]);
    p.bottom = static_cast<std::int32_t>(numbers[9]);
    // A window with no area cannot be seen or grabbed again.
    if (p.right <= p.left || p.bottom <= p.top)
        return std::nullopt;
    return p;
}

std::string FormatWindowPlacement(const WindowPlacement& p)
{
    std::string text;
    // Widened to int64, so the unsigned and signed fields print alike.
    for (std::int64_t n : {std::int64_t(p.flags), std::int64_t(p.showCmd), std::int64_t(p.minX),
                           std::int64_t(p.minY), std::int64_t(p.maxX), std::int64_t(p.maxY), std::int64_t(p.left),
                           std::int64_t(p.top), std::int64_t(p.right), std::int64_t(p.bottom)}) {
        if (!text.empty())
            text += ',';
        text += std::to_string(n);
    }
    return text;
}

}  // namespace analyzer
