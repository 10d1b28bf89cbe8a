/*
 * Tests the timestamp helpers: formatting signed microsecond times of day that may pass 24 hours,
 * splitting a value into 32-bit halves and joining it back, and the clock base that turns uptime
 * into time of day.
 */
#include "analyzer/common/timestamp.h"

#include <gtest/gtest.h>

#include <limits>

using namespace analyzer;

TEST(Timestamp, FormatsSignedTimeOfDayWithoutWrapping)
{
    struct Case { Timestamp time; const char* text; };
    const Case cases[] = {
        {0, "00:00:00.000 000"},
        {90061001001, "25:01:01.001 001"},
        {-1500, "-00:00:00.001 500"},
        {86399999999, "23:59:59.999 999"},
        {std::numeric_limits<Timestamp>::min(), "-2562047788:00:54.775 808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimestamp(c.time), c.text) << c.time;
}

TEST(Timestamp, TravelsAsLowHalfThenHighHalf)
{
    const Timestamp values[] = {0, 1, -1, 0x123456789ABCDEF0, std::numeric_limits<Timestamp>::min()};
    for (Timestamp t : values)
        EXPECT_EQ(TimestampFromHalves(TimestampLow(t), TimestampHigh(t)), t);
    EXPECT_EQ(TimestampFromHalves(0x9ABCDEF0u, 0x12345678u), 0x123456789ABCDEF0);
}

TEST(Timestamp, ClockBasePlusUptimeIsTimeOfDay)
{
    // 10:20:30 read when the system had been up 5000.250 s.
    const Timestamp base = ClockBase(10, 20, 30, 5000250);
    // The base is in microseconds, while the uptime passed in was in milliseconds, hence the
    // factor of 1000.
    const std::int64_t uptimeMicros = 5000250LL * 1000;
    EXPECT_EQ(base + uptimeMicros, ((10 * 60 + 20) * 60 + 30) * 1000000LL);
    // Up longer than since midnight: the base is negative, times still add up.
    EXPECT_LT(ClockBase(0, 0, 1, 86400000LL * 3), 0);
}
