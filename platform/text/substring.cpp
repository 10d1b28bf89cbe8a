/*
 * Provides 1-based, range-checked Copy, CharAt and Pos over byte strings. Every bound is compared
 * in int64 before any size_t cast, so out-of-range positions give empty or nothing before substr
 * or operator[] is reached.
 */
#include "platform/text/substring.h"

namespace platform::text {

std::string Copy(std::string_view s, std::int64_t index, std::int64_t count)
{
    const auto size = static_cast<std::int64_t>(s.size());
    if (index < 1)
        index = 1;
    if (count <= 0 || index > size)
        return {};
    // With size 8, index 7 and count 5, available is 2 and take is 2, giving the last two bytes.
    // Taking the smaller of count and available avoids ever adding index and count, so a count of
    // INT64_MAX cannot overflow.
    const std::int64_t available = size - (index - 1);
    const std::int64_t take = count < available ? count : available;
    return std::string(s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(take)));
}

std::optional<char> CharAt(std::string_view s, std::int64_t index)
{
    if (index < 1 || index > static_cast<std::int64_t>(s.size()))
        return std::nullopt;
    return s[static_cast<std::size_t>(index - 1)];
}

std::size_t Pos(std::string_view sub, std::string_view s)
{
    if (sub.empty())
        return 0;
    const std::size_t at = s.find(sub);
    return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace platform::text
