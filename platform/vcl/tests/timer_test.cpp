/*
 * Checks TTimer in two ways. First, a table of interval and enabled settings is compared with
 * Running, along with the defaults. Then a ManualClock is used to show that TickIfDue ticks only
 * once the clock has moved by the interval since the period began, and that SetInterval and
 * SetEnabled each begin a new period. Finally, the timer's own QTimer wake-up ticks once the clock
 * has moved and the event loop is served.
 */
#include "platform/vcl/timer.h"

#include "testing/pty_pair.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

using platform::vcl::TTimer;

TEST(TTimer, IntervalAndEnabledDecideWhetherItCounts)
{
    struct Case {
        const char* name;
        int interval;
        bool enabled;
        bool running;
    };
    // Each case gets a fresh timer, so no setting carries over between cases; SetInterval clamps a
    // negative interval to zero, which counts as stopped.
    const Case cases[] = {
        {"defaults", 1000, true, true},
        {"disabled", 1000, false, false},
        {"interval zero never fires", 0, true, false},
        {"negative interval counts as zero", -5, true, false},
        {"short interval", 50, true, true},
    };
    for (const Case& c : cases) {
        TTimer timer;
        timer.SetInterval(c.interval);
        timer.SetEnabled(c.enabled);
        EXPECT_EQ(timer.Running(), c.running) << c.name;
    }

    TTimer fresh;
    EXPECT_EQ(fresh.Interval(), 1000);
    EXPECT_TRUE(fresh.Enabled());
    fresh.SetEnabled(false);
    fresh.SetInterval(200);
    EXPECT_FALSE(fresh.Running()) << "a new interval does not enable a stopped timer";
    fresh.SetEnabled(true);
    EXPECT_TRUE(fresh.Running());
}

// On a clock, a period is over when the clock has moved by the interval since
// it began; a new interval or enabling again begins it anew.
TEST(TTimer, OnAClockItTicksOnlyWhenTheClockHasMovedByItsInterval)
{
    using namespace std::chrono_literals;
    platform::ManualClock clock;
    TTimer timer(nullptr, &clock);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(150);
    timer.TickIfDue();
    // The period began at SetInterval, so after 149 ms nothing is due. After 1 ms more, the
    // elapsed time equals the 150 ms interval and the timer ticks. That tick restarts the period,
    // so the second call right after it finds 0 ms elapsed.
    clock.Advance(149ms);
    timer.TickIfDue();
    EXPECT_EQ(ticks, 0);
    clock.Advance(1ms);
    timer.TickIfDue();
    timer.TickIfDue();
    EXPECT_EQ(ticks, 1) << "the next period began with the tick";

    clock.Advance(100ms);
    // Setting the same interval again still restarts the period: 200 ms after the last tick but
    // only 100 ms after this call, nothing is due.
    timer.SetInterval(150);
    clock.Advance(100ms);
    timer.TickIfDue();
    EXPECT_EQ(ticks, 1) << "a new interval begins the period anew";
    timer.SetEnabled(false);
    clock.Advance(1s);
    timer.TickIfDue();
    EXPECT_EQ(ticks, 1) << "a stopped timer does not tick";

    // Its own wake-up ticks once the clock has moved.
    timer.SetInterval(5);
    // Enabling begins the period at the clock's current time; once 5 ms have passed, the QTimer's
    // timeout reaches Wake, which finds no time left and ticks.
    timer.SetEnabled(true);
    clock.Advance(5ms);
    EXPECT_TRUE(testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return ticks == 2;
    }));
}

}  // namespace
