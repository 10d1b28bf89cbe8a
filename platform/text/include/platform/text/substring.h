#pragma once
// 1-based access to 8-bit texts (controller records, Windows-1252 lines), in
// the manner of the managers' class library: a position or a length that
// falls outside the text gives an empty or missing result, never an
// exception and never a read past the end. Positions count bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// count characters from position index (1 = first). An index below 1 counts
// as 1 (the count is not shortened); an index past the end or a count of 0
// or less gives ""; a count past the end stops at the end.
std::string Copy(std::string_view s, std::int64_t index, std::int64_t count);

// The character at position index (1 = first); nothing when out of range.
std::optional<char> CharAt(std::string_view s, std::int64_t index);

// Position (1 = first) of the first occurrence of sub in s; 0 when it does
// not occur or sub is empty.
std::size_t Pos(std::string_view sub, std::string_view s);

}  // namespace platform::text
