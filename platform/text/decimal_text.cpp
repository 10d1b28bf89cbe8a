/*
 * Converts doubles to and from text with a decimal comma and no locale. FloatToStr gives up to 15
 * significant digits and switches to a short exponent form for large or small magnitudes.
 * FormatFixed rounds the shortest decimal text of the value half away from zero to the wanted
 * places. StrToFloat reads sign, digits, comma and exponent strictly, rewrites them in dot form
 * and lets from_chars convert them.
 */
#include "platform/text/decimal_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform::text {

namespace {

// 15 digits hide the binary tail, so 0.1 shows as "0,1".
constexpr int kSignificantDigits = 15;

std::optional<std::string> nonFiniteText(double value)
{
    // NaN is shown without a sign.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    return std::nullopt;
}

// "1.5e-05" -> "1,5E-5", "1e+15" -> "1E15": the short exponent form of the
// managers' texts, with the decimal comma.
std::string toManagerForm(std::string_view c)
{
    std::string out;
    const std::size_t e = c.find('e');
    const std::string_view mantissa = c.substr(0, e);
    for (char ch : mantissa)
        out += ch == '.' ? ',' : ch;
    if (e == std::string_view::npos)
        return out;
    std::string_view exponent = c.substr(e + 1);
    out += 'E';
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
        if (exponent.front() == '-')
            out += '-';
        exponent.remove_prefix(1);
    }
    // Leading exponent zeros go but one digit stays, so "e+00" becomes "E0".
    while (exponent.size() > 1 && exponent.front() == '0')
        exponent.remove_prefix(1);
    out.append(exponent);
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits at the front of s.
std::size_t digitRun(std::string_view s)
{
    std::size_t n = 0;
    while (n < s.size() && isDigit(s[n]))
        ++n;
    return n;
}

}  // namespace

std::string FloatToStr(double value)
{
    if (auto text = nonFiniteText(value))
        return *text;
    char buffer[64];
    // General form with a precision uses an exponent only when it is below -4 or at least 15: 1e15
    // gives "1E15", while 123456.7 stays "123456,7".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, kSignificantDigits);
    return toManagerForm(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

std::string FormatFixed(double value, int decimals)
{
    if (auto text = nonFiniteText(value))
        return *text;
    // A negative decimals count is treated as 0.
    const auto wanted = static_cast<std::size_t>(std::max(decimals, 0));
    // Round the shortest text that reads back as value, half away from zero,
    // so that 2.675 shows as "2,68" like the number the user typed, and not
    // as the binary neighbour 2.67499999... would round.
    char buffer[400];
    // Without a precision, to_chars gives the shortest digits that read back as value; 400 bytes
    // hold both the 309 integer digits of the largest double and the 324 decimal places of the
    // smallest.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string_view shortest(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const bool negative = !shortest.empty() && shortest.front() == '-';
    if (negative)
        shortest.remove_prefix(1);
    const std::size_t point = shortest.find('.');
    const std::string_view whole = shortest.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : shortest.substr(point + 1);

    // digits holds the whole part and the first wanted fraction digits with no point; the comma
    // goes back in wanted digits from the end.
    std::string digits(whole);
    digits.append(fraction.substr(0, wanted));
    if (fraction.size() < wanted)
        digits.append(wanted - fraction.size(), '0');
    // Only the first dropped digit decides, and since the sign is kept apart this rounds half away
    // from zero; the carry turns 9.995 at 2 decimals from "999" into "1000", shown as "10,00".
    if (fraction.size() > wanted && fraction[wanted] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }

    std::string out;
    // A value that rounds to zero shows no sign.
    if (negative && digits.find_first_not_of('0') != std::string::npos)
        out += '-';
    // Example: -0.004 at 2 decimals gives digits "000", no sign, and "0,00".
    out.append(digits, 0, digits.size() - wanted);
    if (wanted > 0) {
        out += ',';
        out.append(digits, digits.size() - wanted, wanted);
    }
    return out;
}

std::optional<double> StrToFloat(std::string_view text)
{
    std::string_view rest = text;
    std::string plain;
    // The grammar is sign, digits, optional comma and digits, optional exponent; a dot is never
    // accepted.
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        if (rest.front() == '-')
            plain += '-';
        rest.remove_prefix(1);
    }
    const std::size_t whole = digitRun(rest);
    plain.append(rest.substr(0, whole));
    rest.remove_prefix(whole);
    std::size_t fraction = 0;
    if (!rest.empty() && rest.front() == ',') {
        rest.remove_prefix(1);
        fraction = digitRun(rest);
        plain += '.';
        plain.append(rest.substr(0, fraction));
        rest.remove_prefix(fraction);
    }
    // At least one digit is needed on either side of the comma: ",5" gives 0.5, "5," gives 5, and
    // "-" or "," alone fail.
    if (whole + fraction == 0)
        return std::nullopt;
    if (!rest.empty() && (rest.front() == 'E' || rest.front() == 'e')) {
        rest.remove_prefix(1);
        plain += 'e';
        if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
            plain += rest.front();
            rest.remove_prefix(1);
        }
        const std::size_t exponent = digitRun(rest);
        // An exponent mark needs digits, so "1E" and "1E+" fail.
        if (exponent == 0)
            return std::nullopt;
        plain.append(rest.substr(0, exponent));
        rest.remove_prefix(exponent);
    }
    if (!rest.empty())
        return std::nullopt;
    double value = 0;
    // from_chars ignores the locale, which is why the comma was rewritten as a dot; a value out of
    // range gives an error code and so no result.
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || end != plain.data() + plain.size())
        return std::nullopt;
    return value;
}

}  // namespace platform::text
