#pragma once
// Date and time texts in the managers' fixed regional form: dates
// "dd/MM/yyyy", times "hh:mm:ss" (short form "hh:mm"), separators "/" and
// ":", whatever the process locale says.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// True when the fields name a real calendar day (years 1 to 9999) and a time
// of day.
bool IsValid(const DateTime& value);

// The local date and time of a moment (the caller's clock gives the moment).
DateTime LocalDateTime(std::chrono::system_clock::time_point moment);

// Formats value by a pattern of these specifiers, matched without case; any
// other character is copied as it stands:
//   d, dd      day, without / with a leading zero
//   m, mm      month; the minute when it follows an h or hh specifier
//              (so "hh:mm" and "ddhhmm" show minutes)
//   yy, yyyy   two-digit and four-digit year
//   h, hh      hour 0-23;  n, nn  minute;  s, ss  second
//   z, zzz     millisecond, without / with leading zeros
// For example "dd/MM/yy hh:mm", "dd/MM/yyyy hh:nn", "ddhhnnmm".
std::string FormatDateTime(std::string_view pattern, const DateTime& value);

std::string DateToStr(const DateTime& value);      // "dd/MM/yyyy"
std::string TimeToStr(const DateTime& value);      // "hh:mm:ss"
std::string DateTimeToStr(const DateTime& value);  // "dd/MM/yyyy hh:mm:ss", time always shown

// Strict readers of the texts above: two-digit day, month, hour, minute and
// second, four-digit year, nothing before or after, and a real date and time.
// Nothing is returned for anything else. StrToTime and StrToDateTime also take
// the short time "hh:mm" (seconds 0). Fields not in the text are 0 (time) or
// 1 January of year 1 (date).
std::optional<DateTime> StrToDate(std::string_view text);
std::optional<DateTime> StrToTime(std::string_view text);
std::optional<DateTime> StrToDateTime(std::string_view text);

}  // namespace platform::text
