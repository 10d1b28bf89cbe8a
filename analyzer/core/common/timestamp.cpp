/*
 * Formats a signed microsecond count as hours:minutes:seconds.milliseconds microseconds, and
 * builds the clock base, the offset that turns uptime into time of day.
 */
#include "analyzer/common/timestamp.h"

#include <cstdio>

namespace analyzer {

std::string FormatTimestamp(Timestamp time)
{
    // Negate in unsigned arithmetic so that the most negative value has an
    // absolute value too.
    const bool negative = time < 0;
    std::uint64_t v = static_cast<std::uint64_t>(time);
    // 0 - v in unsigned arithmetic gives the magnitude; for the most negative value, v is 2^63,
    // which has no positive signed counterpart.
    if (negative)
        v = 0 - v;
    const std::uint64_t hours = v / 3600000000u;
    v %= 3600000000u;
    const std::uint64_t minutes = v / 60000000u;
    v %= 60000000u;
    const std::uint64_t seconds = v / 1000000u;
    v %= 1000000u;
    const std::uint64_t millis = v / 1000u;
    const std::uint64_t micros = v % 1000u;

    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%2.2llu:%2.2llu:%2.2llu.%3.3llu %3.3llu", negative ? "-" : "",
                  static_cast<unsigned long long>(hours), static_cast<unsigned long long>(minutes),
                  static_cast<unsigned long long>(seconds), static_cast<unsigned long long>(millis),
                  static_cast<unsigned long long>(micros));
    return buffer;
}

Timestamp ClockBase(int hours, int minutes, int seconds, std::int64_t uptimeMilliseconds)
{
    const std::int64_t secondsOfDay = (static_cast<std::int64_t>(hours) * 60 + minutes) * 60 + seconds;
    // The base is time of day minus uptime, in microseconds: 10:20:30 with 5000250 ms of uptime
    // gives (37230000 - 5000250) * 1000 = 32229750000.
    return (secondsOfDay * 1000 - uptimeMilliseconds) * 1000;
}

}  // namespace analyzer
