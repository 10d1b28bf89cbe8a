#include "platform/vcl/timer.h"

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

}  // namespace
