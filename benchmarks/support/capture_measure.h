#pragma once
// What the capture benchmarks measure alike: the bytes they send, processor
// time, and that time per byte beside the rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <time.h>
#include <vector>

namespace benchmark_support {

// Every byte value, in an order no line would fill by chance.
inline std::vector<std::uint8_t> Payload(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return bytes;
}

// The processor time of this process or thread, by its clock id.
inline std::uint64_t CpuNanoseconds(clockid_t clock)
{
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(t.tv_nsec);
}

// The rate, and the processor time the capturing side used per byte; each
// iteration moves state.range(0) bytes.
inline void SetCaptureRates(benchmark::State& state, std::uint64_t cpuNanoseconds)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    if (state.iterations() > 0)
        state.counters["capture_cpu_ns_per_byte"] =
            static_cast<double>(cpuNanoseconds) / static_cast<double>(state.iterations() * state.range(0));
}

}  // namespace benchmark_support
