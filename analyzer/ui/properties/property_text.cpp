/*
 * Converts between the text typed in property cells and numbers, and checks that text. The parsers
 * skip leading blanks, take an optional sign and return std::nullopt when no digit is found. Text
 * after the digits is ignored, so callers that need the whole text to be digits also use
 * IsNumberText. ParseCharacterCode tries hexadecimal, then a quoted character, then decimal, and
 * CharacterCodeText writes a code back out. NumberOptionMaximum gives the upper bound for an
 * option's number, and MemorySizeText scales a byte count to the largest unit that keeps it at 1
 * or more.
 */
#include "analyzer/ui/properties/property_text.h"

#include "analyzer/common/text_functions.h"
#include "analyzer/options/option_ids.h"
#include "analyzer/ui/views/display_font.h"

#include <QString>

#include <array>
#include <cctype>
#include <charconv>
#include <limits>

namespace analyzer {
namespace {

bool IsSpace(char c)
{
    // The cast to unsigned char keeps bytes above 127 from reaching std::isspace as negative
    // values, which it does not accept.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// After the "0x" prefix: blanks, then at most two characters of a signed
// hexadecimal number.
std::optional<std::int64_t> ReadTwoHexDigits(const std::string& text, std::size_t at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    // The sign takes one of the two places, so "0x123" reads 0x12 (18) and "0x-1" reads -1.
    std::size_t width = 2;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
        --width;
    }
    std::int64_t value = 0;
    std::size_t digits = 0;
    // A negative HexDigitValue ends the digits.
    for (; digits < width && at < text.size() && HexDigitValue(text[at]) >= 0; ++digits, ++at)
        value = value * 16 + HexDigitValue(text[at]);
    if (digits == 0)
        return std::nullopt;
    return negative ? -value : value;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

// Gives a result for any text that has digits after the blanks and sign. For example, "  -80a"
// gives -80, and "abc" or "" give std::nullopt.
std::optional<std::int64_t> ParseLeadingDecimal(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    std::int64_t value = 0;
    std::size_t digits = 0;
    // Stops at 2^40, so that a long run of digits cannot overflow int64. Any value above a maximum
    // in use still compares as too large. "4294967296" is under the cap and is kept exactly.
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits)
        value = std::min(value * 10 + (text[at] - '0'), kCap);
    if (digits == 0)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::int64_t> ParseCharacterCode(const std::string& text)
{
    // If no hex digit follows the prefix, the text falls through to decimal. "0xg" then reads its
    // leading "0" and gives 0.
    if (StartsWith(text, "0x") || StartsWith(text, "0X"))
        if (auto value = ReadTwoHexDigits(text, 2))
            return value;
    // A quoted character: the closing quote may be missing.
    if (text.size() >= 2 && (text[0] == '\'' || text[0] == '"'))
        return static_cast<unsigned char>(text[1]);
    return ParseLeadingDecimal(text);
}

// Code 0 has its own text with single spaces, and its character is left empty. Any other value
// prints as given, followed by the hex and the visible character of its low byte.
std::string CharacterCodeText(int value)
{
    if (value == 0)
        return "0 0x00 ''";
    const auto byte = static_cast<std::uint8_t>(value);
    const QString character(QChar(DisplayFont::VisibleCharacter(byte)));
    char hex[2];
    ByteToHexText(hex, byte);
    return std::to_string(value) + "  0x" + std::string(hex, 2) + "  '" + character.toStdString() + "'";
}

// Empty text counts as a number, so an empty port number is taken.
bool IsNumberText(const std::string& text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool IsIpAddressText(const std::string& text)
{
    int parts = 0;
    std::size_t at = 0;
    for (;;) {
        std::size_t digits = 0;
        int value = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4; ++at, ++digits)
            value = value * 10 + (text[at] - '0');
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        ++parts;
        if (at == text.size())
            return parts == 4;
        if (text[at] != '.' || parts == 4)
            return false;
        ++at;
    }
}

std::uint64_t NumberOptionMaximum(int optionId)
{
    switch (optionId) {
    case OPTION_REMOTE_PORT_NUMBER:
    case OPTION_LOCAL_PORT_NUMBER:
        return 65535;
    case OPTION_XON_LIMIT:
    case OPTION_XOFF_LIMIT:
        return 65535;
    default:
        // Read as a signed 32-bit number where it is used.
        return static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    }
}

// The value is cut down, not rounded: 1536 bytes is 1.5 KB and shows as 1. Each unit already
// begins with a space and another is added, so 3 MB reads "3  MB" with two spaces.
std::string MemorySizeText(std::uint64_t bytes)
{
    static constexpr std::array<const char*, 5> kUnits = {" bytes", " KB", " MB", " GB", " TB"};
    double size = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Up to 1023 of a unit stays in that unit: 1000 KB is not "0 MB".
    while (size >= 1024 && unit + 1 < kUnits.size()) {
        size /= 1024;
        ++unit;
    }
    return std::to_string(static_cast<std::uint64_t>(size)) + " " + kUnits[unit];
}
}  // namespace analyzer
