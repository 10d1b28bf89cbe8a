#pragma once
// Strict conversions of decimal and hexadecimal texts. They accept exactly the
// digits asked for and answer "no value" for anything else (an empty text, a
// sign where none is allowed, a space, a stray letter, an overflow), so that a
// field from a line or a file is never half-read or guessed.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::text {

// Unsigned decimal: one or more of '0'..'9', nothing else.
std::optional<std::uint64_t> ParseDigits(std::string_view s);

// Signed decimal: an optional leading '-' or '+', then one or more digits.
std::optional<std::int64_t> ParseDecimal(std::string_view s);

// Hexadecimal: one or more of '0'..'9', 'a'..'f', 'A'..'F', nothing else.
std::optional<std::uint64_t> ParseHex(std::string_view s);

// True when s is non-empty and every character is a decimal digit.
bool IsAllDigits(std::string_view s);
// True when s is non-empty and every character is a hexadecimal digit.
bool IsAllHexDigits(std::string_view s);

}  // namespace platform::text
