#pragma once
// The processor's time-stamp counter, the rate it runs at, and the turn of a
// counter value into a Timestamp. The replacement serial driver stamps its
// records with the counter; the analyzer measures the counter's rate once at
// start-up against the monotonic clock. The counters are reached through
// TickCounters so that tests give exact values.
#include "analyzer/common/timestamp.h"

#include <chrono>
#include <cstdint>

namespace analyzer {

class TickCounters {
public:
    virtual ~TickCounters() = default;
    // True when the processor has a time-stamp counter.
    virtual bool HasTsc() const = 0;
    virtual std::uint64_t ReadTsc() = 0;
    // The reference clock the counter is measured against, and its ticks per
    // second.
    virtual std::uint64_t ReadPerformanceCounter() = 0;
    virtual std::uint64_t PerformanceFrequency() const = 0;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// The processor's own counter where it has one (x86), the monotonic clock in
// nanoseconds otherwise; the reference clock is the monotonic clock in
// nanoseconds. Both count from the system's start.
class SystemTickCounters final : public TickCounters {
public:
    bool HasTsc() const override;
    std::uint64_t ReadTsc() override;
    std::uint64_t ReadPerformanceCounter() override;
    std::uint64_t PerformanceFrequency() const override { return 1000000000u; }
    void Sleep(std::chrono::milliseconds duration) override;

    static SystemTickCounters& Instance();
};

struct TscSample {
    std::uint64_t tsc = 0;
    std::uint64_t counter = 0;
};

// One counter / reference pair read as closely together as the two allow: the
// pair with the smallest bracketing interval, given three more tries after
// every improvement, so that a pair torn by a thread switch is discarded.
TscSample SampleTscAndCounter(TickCounters& counters);

// Counter ticks per second over 20 ms of the reference clock; 0 without a
// counter or with a reference clock of 2^32 ticks per second or more.
std::uint64_t MeasureCpuFrequency(TickCounters& counters);
// The same across a sleep of 100 ms.
std::uint64_t MeasureCpuFrequencyOverSleep(TickCounters& counters);

// frequency x tscTicks / referenceTicks without overflow; 0 for no reference
// ticks, saturated when the rate itself does not fit.
std::uint64_t RateFromSpan(std::uint64_t frequency, std::uint64_t tscTicks, std::uint64_t referenceTicks);

// Microseconds of `counter` at `rate` ticks per second, rounded down and
// saturated at 2^64 - 1; 0 for a rate of 0.
std::uint64_t CounterToMicroseconds(std::uint64_t counter, std::uint64_t rate);

// The Timestamp of a driver record: 0 with timestamps off or no rate, else
// the counter's microseconds plus the clock base.
Timestamp CounterToTimestamp(std::uint64_t counter, std::uint64_t rate, bool timestampsOn, Timestamp clockBase);

// The clock base for a counter's records: the local time of day
// (microseconds since midnight) less the counter's microseconds, the two read
// at one moment, so that a record's counter gives the time of day it was made.
Timestamp CounterClockBase(std::uint64_t counterNow, std::uint64_t rate, Timestamp timeOfDayNow);
// The same with the processor's counter and the local clock read now.
Timestamp CurrentCounterClockBase(TickCounters& counters, std::uint64_t rate);
// The local time of day now, in microseconds since midnight.
Timestamp LocalTimeOfDay();

}  // namespace analyzer
