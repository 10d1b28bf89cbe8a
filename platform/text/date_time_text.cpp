/*
 * Formats and reads DateTime values in a fixed day/month/year form that ignores the process
 * locale. FormatDateTime walks its pattern, taking each run of a specifier letter without regard
 * to case and copying any other character. A flag set by an hour specifier makes the next m run
 * mean minutes. The readers take fixed-width digit fields and separators off the front of a
 * string_view, then require the whole text used up and the result to pass IsValid.
 */
#include "platform/text/date_time_text.h"

#include "platform/text/strict_number.h"

#include <cctype>
#include <ctime>

namespace platform::text {

namespace {

bool isLeapYear(int year)
{
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12; IsValid relies on && order to check it before calling this.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

std::string zeroPadded(int value, int width)
{
    std::string digits = std::to_string(value);
    // Only shorter values are padded: 7 at width 2 gives "07", while 2024 at width 2 stays "2024".
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

// The number of times c repeats at the front of s, up to limit.
std::size_t runLength(std::string_view s, char c, std::size_t limit)
{
    std::size_t n = 0;
    // Compares lowercase, so c must be given lowercase; with limit 2, "ddd" gives 2 and the third
    // d starts a new field.
    while (n < s.size() && n < limit && std::tolower(static_cast<unsigned char>(s[n])) == c)
        ++n;
    return n;
}

// A field of exactly width digits at the front of text, taken off it.
std::optional<int> takeField(std::string_view& text, std::size_t width)
{
    if (text.size() < width)
        return std::nullopt;
    const auto value = ParseDigits(text.substr(0, width));
    if (!value)
        return std::nullopt;
    // The text is shortened only when the field parses.
    text.remove_prefix(width);
    return static_cast<int>(*value);
}

bool takeChar(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

bool readDate(std::string_view& text, DateTime& out)
{
    const auto day = takeField(text, 2);
    // The first missing field or separator fails the whole read; out is written only after all
    // three fields parse.
    if (!day || !takeChar(text, '/'))
        return false;
    const auto month = takeField(text, 2);
    if (!month || !takeChar(text, '/'))
        return false;
    const auto year = takeField(text, 4);
    if (!year)
        return false;
    out.day = *day;
    out.month = *month;
    out.year = *year;
    return true;
}

bool readTime(std::string_view& text, DateTime& out)
{
    const auto hour = takeField(text, 2);
    if (!hour || !takeChar(text, ':'))
        return false;
    const auto minute = takeField(text, 2);
    if (!minute)
        return false;
    int second = 0;
    // Seconds are optional: without a ':' after the minute, second stays 0 and whatever follows is
    // left for the caller to check.
    if (takeChar(text, ':')) {
        const auto s = takeField(text, 2);
        if (!s)
            return false;
        second = *s;
    }
    out.hour = *hour;
    out.minute = *minute;
    out.second = second;
    return true;
}

std::optional<DateTime> validated(const DateTime& value)
{
    // Ranges are checked only here, so "31/02/2024" reads field by field and is then rejected.
    if (!IsValid(value))
        return std::nullopt;
    return value;
}

}  // namespace

bool IsValid(const DateTime& v)
{
    // The day limit depends on year and month, which the tests before it have already put in
    // range.
    return v.year >= 1 && v.year <= 9999 && v.month >= 1 && v.month <= 12 && v.day >= 1
        && v.day <= daysInMonth(v.year, v.month) && v.hour >= 0 && v.hour <= 23 && v.minute >= 0
        && v.minute <= 59 && v.second >= 0 && v.second <= 59 && v.millisecond >= 0
        && v.millisecond <= 999;
}

DateTime LocalDateTime(std::chrono::system_clock::time_point moment)
{
    const auto sinceEpoch = moment.time_since_epoch();
    // floor, not truncation, so a moment before the epoch gets a non-negative millisecond: -0.3 s
    // floors to -1 s, leaving 700 ms.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const std::time_t t = static_cast<std::time_t>(seconds.count());
    std::tm tm{};
    // localtime_r fills the caller's tm in the process time zone instead of a shared static.
    localtime_r(&t, &tm);
    DateTime out;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    // A leap second shows as the last second of its minute.
    out.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    out.millisecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count());
    return out;
}

std::string FormatDateTime(std::string_view pattern, const DateTime& v)
{
    std::string out;
    // Set by an h or hh run and cleared by every other specifier but not by literal characters, so
    // in "hh:mm" the ':' keeps it and mm shows the minute.
    bool afterHour = false;
    while (!pattern.empty()) {
        // Each pass takes one specifier run or one literal character; n is how far the pattern
        // advances.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern.front())));
        std::size_t n = 0;
        switch (c) {
        case 'd':
            n = runLength(pattern, 'd', 2);
            out += n == 2 ? zeroPadded(v.day, 2) : std::to_string(v.day);
            afterHour = false;
            break;
        case 'm':
            n = runLength(pattern, 'm', 2);
            out += n == 2 ? zeroPadded(afterHour ? v.minute : v.month, 2)
                          : std::to_string(afterHour ? v.minute : v.month);
            afterHour = false;
            break;
        case 'y':
            n = runLength(pattern, 'y', 4);
            // yyy and yyyy give four digits, y and yy two: 2024 with "yy" shows "24".
            out += n >= 3 ? zeroPadded(v.year, 4) : zeroPadded(v.year % 100, 2);
            afterHour = false;
            break;
        case 'h':
            n = runLength(pattern, 'h', 2);
            out += n == 2 ? zeroPadded(v.hour, 2) : std::to_string(v.hour);
            afterHour = true;
            break;
        case 'n':
            n = runLength(pattern, 'n', 2);
            out += n == 2 ? zeroPadded(v.minute, 2) : std::to_string(v.minute);
            afterHour = false;
            break;
        case 's':
            n = runLength(pattern, 's', 2);
            out += n == 2 ? zeroPadded(v.second, 2) : std::to_string(v.second);
            afterHour = false;
            break;
        case 'z':
            n = runLength(pattern, 'z', 3);
            // Only zzz pads; z and zz show 5 ms as "5".
            out += n == 3 ? zeroPadded(v.millisecond, 3) : std::to_string(v.millisecond);
            afterHour = false;
            break;
        default:
            n = 1;
            out += pattern.front();
            break;
        }
        pattern.remove_prefix(n);
    }
    return out;
}

std::string DateToStr(const DateTime& value)
{
    return FormatDateTime("dd/MM/yyyy", value);
}

std::string TimeToStr(const DateTime& value)
{
    return FormatDateTime("hh:nn:ss", value);
}

std::string DateTimeToStr(const DateTime& value)
{
    return FormatDateTime("dd/MM/yyyy hh:nn:ss", value);
}

std::optional<DateTime> StrToDate(std::string_view text)
{
    DateTime out;
    // The text must be used up exactly, so a trailing space makes the read fail.
    if (!readDate(text, out) || !text.empty())
        return std::nullopt;
    return validated(out);
}

std::optional<DateTime> StrToTime(std::string_view text)
{
    DateTime out;
    if (!readTime(text, out) || !text.empty())
        return std::nullopt;
    return validated(out);
}

std::optional<DateTime> StrToDateTime(std::string_view text)
{
    DateTime out;
    // Exactly one space separates date and time; "01/02/2024 10:30" reads with second 0.
    if (!readDate(text, out) || !takeChar(text, ' ') || !readTime(text, out) || !text.empty())
        return std::nullopt;
    return validated(out);
}

}  // namespace platform::text
