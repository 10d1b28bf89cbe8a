#pragma once
// The texts of the property lists: how an edited text is read for each
// kind of option, and how values are shown. No widgets here, so that the
// rules can be checked on their own.
#include <cstdint>
#include <optional>
#include <string>

namespace analyzer {

// The decimal number at the start of a text, after blanks and with an
// optional sign; whatever follows the digits is not read ("250ms" is 250).
// Nothing when no digit stands there. A very large value stays large
// rather than wrapping.
std::optional<std::int64_t> ParseLeadingDecimal(const std::string& text);

// A character code as the user types it: "0x41" or "0X41" (at most two hex
// digits are read, so "0x123" is 0x12), 'A' between single or double
// quotes, or a decimal number. Nothing when none of these forms fits; a
// number outside 0..255 is returned as read, negative or large, for the
// caller to refuse.
std::optional<std::int64_t> ParseCharacterCode(const std::string& text);

// "65  0x41  'A'"; "0 0x00 ''" for 0. The character is the one the data
// views draw for the byte, so that every code shows something.
std::string CharacterCodeText(int value);

// Digits only; the empty text passes.
bool IsNumberText(const std::string& text);

// Four decimal numbers 0..255 joined by dots: "127.0.0.1".
bool IsIpAddressText(const std::string& text);

// The largest value a numeric-text option can carry where it is used.
std::uint64_t NumberOptionMaximum(int optionId);

// "256  MB": bytes counted in the largest unit in which the number stays
// below 1024, cut to an integer.
std::string MemorySizeText(std::uint64_t bytes);

}  // namespace analyzer
