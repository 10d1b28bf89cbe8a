/*
 * Strictly parses unsigned decimal, signed decimal and hexadecimal texts. Each public parser first
 * checks every character with IsAllDigits or IsAllHexDigits, then hands the text to parseWhole.
 * parseWhole runs std::from_chars and refuses the result unless the whole text was consumed and no
 * overflow was reported. The character check rejects what from_chars alone would take, such as a
 * leading '-' on a signed type.
 */
#include "platform/text/strict_number.h"

#include <charconv>
#include <string>

namespace platform::text {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// from_chars reports overflow as result_out_of_range, and an end short of the text means a
// character it could not take. Either gives nullopt, so "12)" or a twenty-digit decimal never
// yields a partial or wrapped value.
template <class T>
std::optional<T> parseWhole(std::string_view s, int base)
{
    T value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

}  // namespace

bool IsAllDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!isDigit(c))
            return false;
    return true;
}

bool IsAllHexDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!isHexDigit(c))
            return false;
    return true;
}

std::optional<std::uint64_t> ParseDigits(std::string_view s)
{
    if (!IsAllDigits(s))
        return std::nullopt;
    return parseWhole<std::uint64_t>(s, 10);
}

// The sign is stripped before the digit check, so "-", "--1" and "1,5" all fail there. A leading
// '+' is dropped for good, since only '-' is put back into buf.
std::optional<std::int64_t> ParseDecimal(std::string_view s)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (!IsAllDigits(s))
        return std::nullopt;
    // Parse with the sign attached so that INT64_MIN is reachable.
    std::string buf = negative ? "-" : "";
    buf.append(s);
    return parseWhole<std::int64_t>(buf, 10);
}

std::optional<std::uint64_t> ParseHex(std::string_view s)
{
    if (!IsAllHexDigits(s))
        return std::nullopt;
    return parseWhole<std::uint64_t>(s, 16);
}

}  // namespace platform::text
