/*
 * Measures the processor's tick rate against a monotonic reference counter, and turns tick counts
 * into microseconds and times of day. SampleTscAndCounter pairs a tick read with a reference read
 * and keeps the tightest pair. The two measuring functions take two such samples some distance
 * apart and derive the rate with RateFromSpan. CounterToTimestamp adds a base made by
 * CounterClockBase and gives 0 until a non-zero rate exists. All reads go through TickCounters, so
 * a test can supply its own counters in place of SystemTickCounters.
 */
#include "analyzer/common/tsc_clock.h"

#include <ctime>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// Marks that this build can use the x86 tick counter instruction and cpuid.
#define TRZ_HAVE_X86_TSC 1
#endif

namespace analyzer {

namespace {

std::uint64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds are folded into one nanosecond count.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace

bool SystemTickCounters::HasTsc() const
{
#ifdef TRZ_HAVE_X86_TSC
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    // Bit 4 of EDX from cpuid leaf 1 is the time-stamp counter feature flag.
    return (edx & (1u << 4)) != 0;
#else
    // Without x86, ReadTsc falls back to the monotonic clock, so a counter is always reported.
    return true;
#endif
}

std::uint64_t SystemTickCounters::ReadTsc()
{
#ifdef TRZ_HAVE_X86_TSC
    return __rdtsc();
#else
    return MonotonicNanoseconds();
#endif
}

std::uint64_t SystemTickCounters::ReadPerformanceCounter()
{
    return MonotonicNanoseconds();
}

void SystemTickCounters::Sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

SystemTickCounters& SystemTickCounters::Instance()
{
    // A function-local static is built once, on the first call, and its initialization is
    // thread-safe.
    static SystemTickCounters counters;
    return counters;
}

TscSample SampleTscAndCounter(TickCounters& counters)
{
    TscSample best;
    std::uint64_t previous = counters.ReadPerformanceCounter();
    std::uint64_t smallest = UINT64_MAX;
    // Sampling ends after three pairs in a row that are no tighter than the best so far; each
    // improvement resets the count to three.
    int triesLeft = 3;
    while (triesLeft > 0) {
        const std::uint64_t tsc = counters.ReadTsc();
        const std::uint64_t counter = counters.ReadPerformanceCounter();
        // The interval runs from the previous reference read to this one and so brackets the tick
        // read; a smaller interval means less delay between the two reads of the pair.
        const std::uint64_t interval = counter - previous;
        if (interval < smallest) {
            smallest = interval;
            best = {tsc, counter};
            triesLeft = 3;
        } else {
            --triesLeft;
        }
        previous = counter;
    }
    return best;
}

std::uint64_t RateFromSpan(std::uint64_t frequency, std::uint64_t tscTicks, std::uint64_t referenceTicks)
{
    if (referenceTicks == 0)
        return 0;
    // The product is formed in 128 bits and the quotient saturates at UINT64_MAX. For example,
    // 10^9 Hz with 60000000 ticks over 20000000 reference ticks gives 3*10^9.
    const unsigned __int128 rate = static_cast<unsigned __int128>(frequency) * tscTicks / referenceTicks;
    return rate > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(rate);
}

namespace {

bool CanMeasure(TickCounters& counters, std::uint64_t& frequency)
{
    frequency = counters.PerformanceFrequency();
    // A zero frequency, or one of 2^32 or more, is refused before any counter is read.
    return counters.HasTsc() && frequency != 0 && frequency < (std::uint64_t{1} << 32);
}

}  // namespace

std::uint64_t MeasureCpuFrequency(TickCounters& counters)
{
    std::uint64_t frequency = 0;
    if (!CanMeasure(counters, frequency))
        return 0;
    // A fiftieth of the reference frequency is 20 ms of reference ticks; sampling repeats until
    // the second sample lies at least that far past the first.
    const std::uint64_t span = frequency / 50;
    const TscSample first = SampleTscAndCounter(counters);
    TscSample second;
    do {
        second = SampleTscAndCounter(counters);
    } while (second.counter - first.counter < span);
    return RateFromSpan(frequency, second.tsc - first.tsc, second.counter - first.counter);
}

std::uint64_t MeasureCpuFrequencyOverSleep(TickCounters& counters)
{
    std::uint64_t frequency = 0;
    if (!CanMeasure(counters, frequency))
        return 0;
    const TscSample first = SampleTscAndCounter(counters);
    // The two samples straddle a 100 ms sleep, and the rate is again tick span over reference
    // span.
    counters.Sleep(std::chrono::milliseconds(100));
    const TscSample second = SampleTscAndCounter(counters);
    return RateFromSpan(frequency, second.tsc - first.tsc, second.counter - first.counter);
}

std::uint64_t CounterToMicroseconds(std::uint64_t counter, std::uint64_t rate)
{
    if (rate == 0)
        return 0;
    // A wider intermediate gives the same value as the quotient and remainder
    // split, and stays right for slow rates too, where the split overflows.
    const unsigned __int128 micros = static_cast<unsigned __int128>(counter) * 1000000u / rate;
    // Results past 64 bits saturate: UINT64_MAX ticks at rate 1 gives UINT64_MAX, not a wrapped
    // value.
    return micros > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(micros);
}

Timestamp CounterToTimestamp(std::uint64_t counter, std::uint64_t rate, bool timestampsOn, Timestamp clockBase)
{
    if (!timestampsOn || rate == 0)
        return 0;
    const std::uint64_t micros = CounterToMicroseconds(counter, rate);
    // A time past the signed range cannot be a time of day; keep the sum
    // defined.
    const std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX - (clockBase > 0 ? clockBase : 0));
    return static_cast<Timestamp>(micros > limit ? limit : micros) + clockBase;
}

Timestamp CounterClockBase(std::uint64_t counterNow, std::uint64_t rate, Timestamp timeOfDayNow)
{
    const std::uint64_t micros = CounterToMicroseconds(counterNow, rate);
    const std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX);
    // The base is the time of day minus the counter in microseconds, so adding a later counter's
    // microseconds gives the later time of day.
    return timeOfDayNow - static_cast<Timestamp>(micros > limit ? limit : micros);
}

Timestamp LocalTimeOfDay()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    const std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    const std::int64_t secondsOfDay = (static_cast<std::int64_t>(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec;
    // Seconds since local midnight times 10^6, plus the microseconds within the current second.
    return secondsOfDay * 1000000 + now.tv_nsec / 1000;
}

Timestamp CurrentCounterClockBase(TickCounters& counters, std::uint64_t rate)
{
    // The counter read on both sides of the clock, taken at their middle.
    const std::uint64_t before = counters.ReadTsc();
    const Timestamp timeOfDay = LocalTimeOfDay();
    const std::uint64_t after = counters.ReadTsc();
    // Taking before plus half the difference avoids adding the two reads, so the midpoint cannot
    // overflow.
    return CounterClockBase(before + (after - before) / 2, rate, timeOfDay);
}

}  // namespace analyzer
