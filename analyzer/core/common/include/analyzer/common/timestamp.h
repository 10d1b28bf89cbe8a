#pragma once
// Timestamp: signed microseconds of local time of day, counted from the local
// midnight before the main frame was created. It does not wrap at the next
// midnight, so a capture across midnight keeps rising. 0 means "no time".
#include <cstdint>
#include <string>

namespace analyzer {

using Timestamp = std::int64_t;

// Timestamps cross the queues and the plug-in calls as two 32-bit halves,
// low half first.
inline constexpr Timestamp TimestampFromHalves(std::uint32_t low, std::uint32_t high)
{
    return static_cast<Timestamp>((static_cast<std::uint64_t>(high) << 32) | low);
}
inline constexpr std::uint32_t TimestampLow(Timestamp t)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t));
}
inline constexpr std::uint32_t TimestampHigh(Timestamp t)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t) >> 32);
}

// "HH:MM:SS.mmm uuu", with a leading '-' for a negative time. Hours are not
// reduced modulo 24.
std::string FormatTimestamp(Timestamp time);

// The base that turns microseconds since system start into microseconds since
// midnight: the local time of day minus the system's uptime, taken at one
// moment. One-second resolution, as the local time is read in whole seconds.
Timestamp ClockBase(int hours, int minutes, int seconds, std::int64_t uptimeMilliseconds);

}  // namespace analyzer
