#pragma once
// Windows-1252 text. The program keeps its texts in UTF-8; the files that the
// managers write and read hold one 8-bit Windows-1252 character per column,
// so that a name such as "Preço" takes 5 columns and the columns after it stay
// where the reader expects them.
//
// Conversions never fail:
// - a character that has no Windows-1252 form (for example "Ā" or "€" written
//   as a combining sequence, any CJK text) becomes "?", one "?" per character;
// - a byte of broken UTF-8 becomes "?", one per byte;
// - the five byte values that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
//   0x90, 0x9D) stand for the control characters U+0081 ... U+009D of the same
//   value, as Windows reads them, so that any byte string survives a round trip.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

std::string Cp1252ToUtf8(std::string_view cp1252);
std::string Utf8ToCp1252(std::string_view utf8);

// Number of Windows-1252 characters (columns) that utf8 takes once converted.
std::size_t Cp1252Length(std::string_view utf8);

// Pad a UTF-8 text with fill to width Windows-1252 characters; the fill goes
// after the text (PadRight) or before it (PadLeft). A text already as wide or
// wider is returned unchanged, never cut. fill must be one ASCII character.
std::string PadRight(std::string_view utf8, std::size_t width, char fill = ' ');
std::string PadLeft(std::string_view utf8, std::size_t width, char fill = ' ');

}  // namespace platform::text
