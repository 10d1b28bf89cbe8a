#pragma once
// Fixed-position fields of a reply. Positions count from 1 as the controller's
// documentation does; a field that does not lie wholly inside the text is
// absent, so no decoder ever reads past a reply.
#include <cstddef>
#include <optional>
#include <string_view>

namespace dvq::protocol {

// The `width` characters starting at 1-based `position`, or nothing.
constexpr std::optional<std::string_view> Campo(std::string_view text, std::size_t position,
                                                std::size_t width)
{
    if (position == 0 || position - 1 > text.size() || width > text.size() - (position - 1))
        return std::nullopt;
    return text.substr(position - 1, width);
}

// The character at 1-based `position`, or '\0' when the text is shorter.
constexpr char Letra(std::string_view text, std::size_t position)
{
    if (position == 0 || position > text.size())
        return '\0';
    return text[position - 1];
}

}  // namespace dvq::protocol
