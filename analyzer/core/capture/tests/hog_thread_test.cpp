/*
 * Tests HogThread's decision to start against a scripted clock. SteadyCounters stands in for the
 * tick counters, and HooksOf routes the setting reads and writes, the user question and error
 * reports into a Recorded. Each case calls Start with a timestamps flag and a startup rate. It
 * then checks whether the user was asked, whether the thread runs, what setting was stored, and
 * whether a measurement was made. A measurement counts as made when the fake was slept over. Stop
 * must always leave the thread stopped with no error reported.
 */
#include "analyzer/capture/hog_thread.h"

#include <gtest/gtest.h>

#include <chrono>

namespace analyzer {
namespace {

// A counter running at `ratio` counts per reference tick, the reference at
// 1 MHz and moving only when read or slept over.
class SteadyCounters final : public TickCounters {
public:
    explicit SteadyCounters(bool hasTsc, std::uint64_t ratio) : hasTsc_(hasTsc), ratio_(ratio) {}
    bool HasTsc() const override { return hasTsc_; }
    // TSC reads are the reference times ratio, and the reference runs at 1 MHz, so the measured
    // rate comes out as ratio MHz. For example, ratio 90 gives 90 MHz against kStartupRate's 100
    // MHz, which is 90 %.
    std::uint64_t ReadTsc() override { return reference_ * ratio_; }
    // Each read advances the reference by one tick, so two reads never return the same value.
    std::uint64_t ReadPerformanceCounter() override { return ++reference_; }
    std::uint64_t PerformanceFrequency() const override { return 1000000; }
    void Sleep(std::chrono::milliseconds duration) override
    {
        // A sleep of d milliseconds moves the 1 MHz reference by 1000 * d ticks, which lets time
        // pass during a measurement.
        reference_ += 1000 * static_cast<std::uint64_t>(duration.count());
        ++sleeps;
    }
    // Any nonzero count is taken by the tests as proof that a measurement was made.
    int sleeps = 0;

private:
    bool hasTsc_;
    std::uint64_t ratio_;
    std::uint64_t reference_ = 0;
};

struct Recorded {
    int useHog = 0;
    int questions = 0;
    bool answer = false;
    std::vector<std::string> errors;
};

HogThread::Hooks HooksOf(Recorded& r)
{
    // The hooks come in order: read the setting, store the setting, ask the user (counted,
    // returning the scripted answer), and report an error.
    return {[&r] { return r.useHog; }, [&r](int value) { r.useHog = value; },
            [&r] {
                ++r.questions;
                return r.answer;
            },
            [&r](const std::string& text) { r.errors.push_back(text); }};
}

TEST(HogThread, RunsOnlyWhenTheClockSteppedDownAndTheUserAgrees)
{
    constexpr std::uint64_t kStartupRate = 100000000;
    struct Case {
        const char* what;
        bool timestamps;
        int useHog;
        bool hasTsc;
        std::uint64_t ratio;  // measured rate now = ratio MHz
        bool answer;
        std::uint64_t startupRate;
        int questions;
        bool running;
        int useHogAfter;
        bool measured;
    } cases[] = {
        {"timestamps off", false, kUseHogAlways, true, 90, true, kStartupRate, 0, false, 2, false},
        {"always, no measurement", true, kUseHogAlways, true, 90, false, kStartupRate, 0, true, 2, false},
        {"95 % keeps quiet", true, 0, true, 95, true, kStartupRate, 0, false, 0, true},
        {"90 % asks, Yes stored", true, 0, true, 90, true, kStartupRate, 1, true, 2, true},
        {"90 % asks, No", true, 1, true, 90, false, kStartupRate, 1, false, 1, true},
        {"no counter, never offered", true, 0, false, 0, true, 0, 0, false, 0, false},
    };
    // "95 % keeps quiet" stays above the 92 % line, so no question is asked. "90 % asks" falls
    // below it. A startup rate of 0 never counts as a step down, so nothing is offered.
    for (const auto& c : cases) {
        Recorded r;
        r.useHog = c.useHog;
        r.answer = c.answer;
        SteadyCounters counters(c.hasTsc, c.ratio);
        HogThread hog(counters, HooksOf(r));
        hog.Start(c.timestamps, c.startupRate);
        EXPECT_EQ(r.questions, c.questions) << c.what;
        EXPECT_EQ(hog.IsRunning(), c.running) << c.what;
        EXPECT_EQ(r.useHog, c.useHogAfter) << c.what;
        EXPECT_EQ(counters.sleeps > 0, c.measured) << c.what;
        hog.Stop();
        EXPECT_FALSE(hog.IsRunning()) << c.what;
        EXPECT_TRUE(r.errors.empty()) << c.what;
    }
}

TEST(HogThread, StopEndsTheThreadAndAStartAfterwardsRunsAgain)
{
    Recorded r;
    r.useHog = kUseHogAlways;
    SteadyCounters counters(true, 100);
    HogThread hog(counters, HooksOf(r), std::chrono::seconds(30));
    hog.Start(true, 100000000);
    // A second Start while the thread runs must leave it running.
    hog.Start(true, 100000000);
    ASSERT_TRUE(hog.IsRunning());
    hog.Stop();
    EXPECT_FALSE(hog.IsRunning());
    // Stopping a stopped thread must be harmless, and a later Start must run the thread again.
    hog.Stop();
    hog.Start(true, 100000000);
    EXPECT_TRUE(hog.IsRunning());
}

TEST(HogThread, ClockSteppedDownComparesWithNinetyTwoPercent)
{
    // 92 of 100 sits exactly on the 92 % line and is not a step down; 91 is.
    EXPECT_FALSE(ClockSteppedDown(92, 100));
    EXPECT_TRUE(ClockSteppedDown(91, 100));
    EXPECT_FALSE(ClockSteppedDown(0, 0));
    // Equal rates this large must still not read as a step down, whatever products the comparison
    // forms.
    EXPECT_FALSE(ClockSteppedDown(18000000000000ull, 18000000000000ull));
}

}  // namespace
}  // namespace analyzer
