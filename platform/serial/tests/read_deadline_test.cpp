// The time-out arithmetic every Port shares: when a read gives up.
#include "../read_deadline.h"

#include <gtest/gtest.h>

using namespace platform::serial;
using platform::Clock;
using namespace std::chrono_literals;
using platform::serial::detail::ReadDeadline;

namespace {

// A fixed origin; each deadline is checked as an offset from it.
const Clock::Tick t0{};

TEST(ReadDeadline, ReadLimits)
{
    // lastByte empty means no byte arrived; end empty means the read never times out.
    struct Case {
        const char* what;
        Timeouts timeouts;
        std::size_t count;
        std::optional<std::chrono::milliseconds> lastByte;  // since t0
        std::optional<std::chrono::milliseconds> end;       // since t0; none: never
    };
    const Case cases[] = {
        {"no limits wait for every byte", {}, 10, std::nullopt, std::nullopt},
        {"no limits, bytes came", {}, 10, 50ms, std::nullopt},
        {"total is multiplier times count plus constant",
         {.readTotalMultiplier = 10ms, .readTotalConstant = 100ms}, 5, std::nullopt, 150ms},
        {"multiplier alone", {.readTotalMultiplier = 3ms}, 4, std::nullopt, 12ms},
        {"interval does not run before the first byte", {.readInterval = 20ms}, 5, std::nullopt, std::nullopt},
        {"interval counts from the last byte", {.readInterval = 20ms}, 5, 70ms, 90ms},
        {"the earlier of interval and total wins",
         {.readInterval = 20ms, .readTotalConstant = 80ms}, 5, 70ms, 80ms},
        {"interval earlier than total", {.readInterval = 20ms, .readTotalConstant = 500ms}, 5, 70ms, 90ms},
        {"write limits play no part in a read", {.writeTotalConstant = 5ms}, 5, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The total limit is multiplier × count + constant. For example, 10 ms × 5 + 100 ms = 150
        // ms.
        ReadDeadline d = ReadDeadline::forRead(t0, c.timeouts, c.count);
        // The interval starts only from a reported byte. For example, a byte at 70 ms with a 20 ms
        // interval gives 90 ms, and an 80 ms total wins over that.
        if (c.lastByte)
            d.bytesArrived(t0 + *c.lastByte);
        const auto end = d.end();
        ASSERT_EQ(end.has_value(), c.end.has_value()) << c.what;
        if (end) {
            EXPECT_EQ(*end - t0, *c.end) << c.what;
        }
    }
}

TEST(ReadDeadline, WriteLimits)
{
    // A read limit gives a write no deadline.
    EXPECT_FALSE(ReadDeadline::forWrite(t0, {.readTotalConstant = 5ms}, 3).end());
    const auto end = ReadDeadline::forWrite(
        t0, {.writeTotalMultiplier = 2ms, .writeTotalConstant = 10ms}, 3).end();
    ASSERT_TRUE(end);
    // 2 ms × 3 + 10 ms = 16 ms.
    EXPECT_EQ(*end - t0, 16ms);
}

}  // namespace
