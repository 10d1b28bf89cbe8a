/*
 * Tests ManualClock, a clock that moves only when told to: sleeps move the tick and wall clocks
 * together and are recorded as asked, AdvanceTo never goes back, and MillisecondsSince truncates
 * and floors at zero.
 */
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::Clock;
using platform::ManualClock;

const Clock::WallTime kWallStart = Clock::WallTime{} + 1000h;

TEST(ManualClock, SleepsAreRecordedAndMoveBothClocks)
{
    ManualClock clock(kWallStart);
    const Clock::Tick start = clock.Now();
    clock.Sleep(250ms);
    clock.Sleep(0ms);
    clock.Sleep(-5ms);
    clock.Sleep(1s);
    // 250 + 0 + 1000 = 1250 ms: the negative sleep is recorded but moves neither clock.
    EXPECT_EQ(clock.Now() - start, 1250ms);
    EXPECT_EQ(clock.WallNow() - kWallStart, 1250ms);
    EXPECT_EQ(clock.Sleeps(), (std::vector<std::chrono::milliseconds>{250ms, 0ms, -5ms, 1000ms}));
}

TEST(ManualClock, AdvanceToNeverGoesBackAndTakesTheWallTimeAlong)
{
    ManualClock clock(kWallStart);
    const Clock::Tick start = clock.Now();
    clock.AdvanceTo(start + 40ms);
    // A target before the current 40 ms is ignored rather than moving time back.
    clock.AdvanceTo(start + 10ms);
    EXPECT_EQ(clock.Now() - start, 40ms);
    EXPECT_EQ(clock.WallNow() - kWallStart, 40ms);
    clock.Advance(2ms);
    EXPECT_EQ(clock.Now() - start, 42ms);
    EXPECT_EQ(clock.WallNow() - kWallStart, 42ms);
    EXPECT_TRUE(clock.Sleeps().empty());
}

TEST(Clock, MillisecondsSinceIsZeroForAStartStillToCome)
{
    ManualClock clock;
    const Clock::Tick start = clock.Now();
    clock.Advance(1500us);
    // 1500 µs gives 1 ms: the count is truncated, not rounded.
    EXPECT_EQ(clock.MillisecondsSince(start), 1u);
    EXPECT_EQ(clock.MillisecondsSince(clock.Now() + 5ms), 0u);
}

}  // namespace
