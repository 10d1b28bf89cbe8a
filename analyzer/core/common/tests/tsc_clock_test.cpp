#include "analyzer/common/tsc_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>

using namespace analyzer;

namespace {

// A reference clock that moves by `step` at every read, and a counter that
// runs at `ratio` times the reference; scripted extra delays between the
// counter read and the reference read tear chosen pairs apart.
class FakeCounters final : public TickCounters {
public:
    FakeCounters(bool hasTsc, std::uint64_t frequency, std::uint64_t ratio, std::uint64_t step = 1)
        : hasTsc_(hasTsc), frequency_(frequency), ratio_(ratio), step_(step)
    {
    }
    bool HasTsc() const override { return hasTsc_; }
    std::uint64_t ReadTsc() override { return reference_ * ratio_ + tscOffset_; }
    std::uint64_t ReadPerformanceCounter() override
    {
        reference_ += step_;
        if (!delays_.empty()) {
            reference_ += delays_.front();
            delays_.pop_front();
        }
        ++reads;
        return reference_;
    }
    std::uint64_t PerformanceFrequency() const override { return frequency_; }
    void Sleep(std::chrono::milliseconds duration) override
    {
        reference_ += frequency_ * static_cast<std::uint64_t>(duration.count()) / 1000;
        slept += duration;
    }

    std::deque<std::uint64_t> delays_;
    std::uint64_t tscOffset_ = 0;
    int reads = 0;
    std::chrono::milliseconds slept{0};

private:
    bool hasTsc_;
    std::uint64_t frequency_;
    std::uint64_t ratio_;
    std::uint64_t step_;
    std::uint64_t reference_ = 1000;
};

}  // namespace

TEST(TscClock, CounterToMicrosecondsWithoutOverflow)
{
    struct Case {
        std::uint64_t counter;
        std::uint64_t rate;
        std::uint64_t micros;
    };
    const Case cases[] = {
        {0, 3000000000u, 0},
        {3000000000u, 3000000000u, 1000000},
        {2999, 3000000000u, 0},
        {3000, 3000000000u, 1},
        {std::uint64_t{1} << 62, 3000000000u, 1537228672809129u},
        {UINT64_MAX, 3000000000u, 6148914691236517u},
        {UINT64_MAX, 17999999999999u, 1024819115206u},
        {UINT64_MAX, 1000000u, UINT64_MAX},
        // A rate this slow would overflow the plain product; the result
        // saturates instead of wrapping.
        {UINT64_MAX, 1, UINT64_MAX},
        {12345, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CounterToMicroseconds(c.counter, c.rate), c.micros) << c.counter << " at " << c.rate;
}

TEST(TscClock, TimestampAddsClockBaseOnlyWhenOnAndMeasured)
{
    const Timestamp base = ClockBase(10, 0, 0, 5000);  // 10:00:00 read 5 s after start
    EXPECT_EQ(CounterToTimestamp(6000000000u, 3000000000u, true, base), 36000000000 - 5000000 + 2000000);
    EXPECT_EQ(CounterToTimestamp(6000000000u, 3000000000u, false, base), 0);
    EXPECT_EQ(CounterToTimestamp(6000000000u, 0, true, base), 0);
    EXPECT_EQ(CounterToTimestamp(UINT64_MAX, 1, true, 100), INT64_MAX);
    EXPECT_EQ(CounterToTimestamp(UINT64_MAX, 1, true, -100), INT64_MAX - 100);
}

// The stand-in stamps records with the processor's counter: the base pairs
// that counter with the time of day, so a later counter gives the time of day
// it was read at, whatever the counter counted before.
TEST(TscClock, ACounterClockBaseGivesTheTimeOfDayOfALaterCounter)
{
    const std::uint64_t rate = 3000000000u;
    // 10:00:00 read when the counter stood at 950 hours' worth of ticks.
    const std::uint64_t then = rate * 3600 * 950;
    const Timestamp base = CounterClockBase(then, rate, 36000000000);
    EXPECT_EQ(FormatTimestamp(CounterToTimestamp(then + rate * 2 + rate / 1000, rate, true, base)),
              "10:00:02.001 000");

    // A counter read on both sides of this machine's clock: the base takes
    // their middle against the time of day read between them. A day that
    // ends between the two reads of the clock starts the time of day again
    // at 0, and the reading is taken once more in the new day.
    FakeCounters fixed(true, 1000000000u, 1);
    fixed.tscOffset_ = then;
    Timestamp before = 0, at = 0, after = -1;
    for (int attempt = 0; attempt < 3 && after < before; ++attempt) {
        before = LocalTimeOfDay();
        const Timestamp measured = CurrentCounterClockBase(fixed, rate);
        after = LocalTimeOfDay();
        at = CounterToTimestamp(then, rate, true, measured);
    }
    ASSERT_LE(before, after) << "the clock went back other than at midnight";
    EXPECT_GE(at, before);
    EXPECT_LE(at, after);
}

TEST(TscClock, RateFromSpanKeepsTheWideProduct)
{
    struct Case {
        std::uint64_t frequency, tsc, reference, rate;
    };
    const Case cases[] = {
        {1000000000u, 60000000u, 20000000u, 3000000000u},
        // frequency x tsc ticks is far past 2^64 here.
        {0xFFFFFFFFu, std::uint64_t{1} << 60, 0xFFFFFFFFu, std::uint64_t{1} << 60},
        {10000000u, 3000000000u, 10000000u, 3000000000u},
        {1000000000u, 5, 0, 0},
        {0xFFFFFFFFu, UINT64_MAX, 1, UINT64_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RateFromSpan(c.frequency, c.tsc, c.reference), c.rate);
}

TEST(TscClock, MeasuresTheRateOverTwentyMilliseconds)
{
    FakeCounters counters(true, 1000000000u, 3, 1000);
    EXPECT_EQ(MeasureCpuFrequency(counters), 3000000000u);
    // 20 ms of the reference at 1 us a read, and no more than one sample
    // past them: the measure neither stops short nor runs on.
    EXPECT_GE(counters.reads, 20000);
    EXPECT_LE(counters.reads, 20000 + 10);
    EXPECT_EQ(counters.slept.count(), 0);
}

TEST(TscClock, MeasuresTheRateAcrossASleep)
{
    FakeCounters counters(true, 10000000u, 300, 1);
    EXPECT_EQ(MeasureCpuFrequencyOverSleep(counters), 3000000000u);
    EXPECT_EQ(counters.slept.count(), 100);
}

TEST(TscClock, NoRateWithoutACounterOrWithTooFastAReference)
{
    FakeCounters noTsc(false, 1000000000u, 3);
    EXPECT_EQ(MeasureCpuFrequency(noTsc), 0u);
    EXPECT_EQ(MeasureCpuFrequencyOverSleep(noTsc), 0u);
    FakeCounters fastReference(true, std::uint64_t{1} << 32, 3);
    EXPECT_EQ(MeasureCpuFrequency(fastReference), 0u);
    EXPECT_EQ(fastReference.reads, 0);
}

TEST(TscClock, SampleKeepsThePairWithTheSmallestInterval)
{
    FakeCounters counters(true, 1000000000u, 1, 10);
    // Intervals: 10+50, 10, 10+90, 10+5, 10+5, 10+5 -> the second pair is
    // the tightest and three reads without improvement end the sampling.
    counters.delays_ = {0, 50, 0, 90, 5, 5, 5};
    const TscSample sample = SampleTscAndCounter(counters);
    // The counter read of the second pair came before its reference read.
    EXPECT_EQ(sample.counter, 1000u + 10 + 10 + 50 + 10);
    EXPECT_EQ(sample.tsc, sample.counter - 10);
    EXPECT_EQ(counters.reads, 6);
}

TEST(TscClock, SystemCountersRunForward)
{
    auto& counters = SystemTickCounters::Instance();
    const std::uint64_t a = counters.ReadTsc();
    const std::uint64_t b = counters.ReadTsc();
    EXPECT_LE(a, b);
    EXPECT_TRUE(counters.HasTsc());
}
