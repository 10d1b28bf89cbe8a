// Filling the capture data store from empty and rebuilding its rows, each
// beside a plain memcpy of the same bytes.
//
// A fill starts from a new store, as a capture does, and appends the traffic
// of a serial line block by block until the store holds the size asked for;
// the memcpy beside it copies the same blocks into a buffer of that final
// size, new or reused. The 1 MB and 100 MB cases show whether the time per
// byte stays flat as the store grows.
#include "analyzer/document/comm_data.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sys/mman.h>
#include <vector>

using namespace analyzer;

namespace {

// The program's default display options: fixed rows of 10 bytes, broken
// where the direction changes.
struct BenchOptions : StoreOptions {
    RowRules rules{10, BREAK_DIRECTION_CHANGE, 13};
    RowRules GetRowRules() const override { return rules; }
    std::int32_t GetMaxDocumentSize() const override { return 0x7FFFFFFF; }
};

std::vector<std::uint8_t> RandomBytes(std::size_t n)
{
    std::mt19937 random(42);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// A stretch of line traffic, replayed until a fill is done: the blocks a
// reader hands over on a polled Modbus RTU line, requests of 8 bytes sent
// and replies of 5 to 255 bytes received, each block with its own time.
struct Traffic {
    std::vector<std::uint8_t> bytes;
    std::vector<std::int32_t> blocks;
};

Traffic LineTraffic()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> reply(5, 255);
    Traffic traffic;
    std::int32_t total = 0;
    while (total < (256 << 10)) {
        const std::int32_t sizes[2] = {8, reply(random)};
        for (const std::int32_t size : sizes) {
            traffic.blocks.push_back(size);
            total += size;
        }
    }
    traffic.bytes = RandomBytes(static_cast<std::size_t>(total));
    return traffic;
}

// Blocks of one fixed size instead, for the extremes: a byte at a time as
// a slow line delivers it, and large blocks as a fast one does.
Traffic FixedBlocks(std::int32_t size)
{
    Traffic traffic;
    traffic.blocks.assign(static_cast<std::size_t>((256 << 10) / size), size);
    traffic.bytes = RandomBytes(static_cast<std::size_t>(256 << 10) / static_cast<std::size_t>(size)
                                * static_cast<std::size_t>(size));
    return traffic;
}

Traffic TrafficFor(std::int64_t block)
{
    return block == 0 ? LineTraffic() : FixedBlocks(static_cast<std::int32_t>(block));
}

// Calls append(bytes, count, block number) until size bytes are handed over.
template <class Append>
void Replay(const Traffic& traffic, std::int64_t size, Append&& append)
{
    std::int64_t done = 0;
    std::uint32_t n = 0;
    while (done < size) {
        std::size_t at = 0;
        for (const std::int32_t block : traffic.blocks) {
            const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(block, size - done));
            append(traffic.bytes.data() + at, count, n++);
            done += count;
            at += static_cast<std::size_t>(block);
            if (done == size)
                return;
        }
    }
}

void SetCounters(benchmark::State& state, std::int64_t size)
{
    state.SetBytesProcessed(state.iterations() * size);
    // Elapsed time over bytes in billions: nanoseconds per byte.
    state.counters["ns_per_byte"] = benchmark::Counter(static_cast<double>(state.iterations() * size) / 1e9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Args: final size in MB; whether the blocks carry times (a store that
// never got a time keeps no times array); block size, 0 for line traffic.
void BM_Fill(benchmark::State& state)
{
    const std::int64_t size = state.range(0) << 20;
    const bool timed = state.range(1) != 0;
    const Traffic traffic = TrafficFor(state.range(2));
    BenchOptions options;
    for (auto _ : state) {
        auto store = std::make_unique<CCommData>(false, options);
        Replay(traffic, size, [&](const std::uint8_t* bytes, std::int32_t count, std::uint32_t n) {
            // Requests are sent, replies received.
            store->AddBytes(bytes, (n & 1) ? 0 : ATTR_SENT, count, timed ? 1000 + n : 0, 0);
        });
        benchmark::DoNotOptimize(store->GetRowCount());
    }
    SetCounters(state, size);
}

// The third argument: 1 copies into new memory each time, as the store
// meets it; 0 into one buffer written beforehand and reused, so that only
// the copying is measured.
void BM_MemcpyFill(benchmark::State& state)
{
    const std::int64_t size = state.range(0) << 20;
    const bool fresh = state.range(1) != 0;
    const Traffic traffic = TrafficFor(state.range(2));
    const auto length = static_cast<std::size_t>(size);
    const auto map = [length] {
        void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            std::abort();
        return static_cast<std::uint8_t*>(p);
    };
    std::uint8_t* reused = fresh ? nullptr : map();
    if (reused)
        std::memset(reused, 1, length);
    for (auto _ : state) {
        std::uint8_t* target = fresh ? map() : reused;
        std::uint8_t* at = target;
        Replay(traffic, size, [&](const std::uint8_t* bytes, std::int32_t count, std::uint32_t) {
            std::memcpy(at, bytes, static_cast<std::size_t>(count));
            at += count;
        });
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
        if (fresh)
            ::munmap(target, length);
    }
    if (reused)
        ::munmap(reused, length);
    SetCounters(state, size);
}

// Each store case is followed by its memcpy case, so the two run side by side.
void FillCases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"MB", "timed|fresh", "block"})->Unit(benchmark::kMillisecond);
}
#define FILL_PAIR(mb, block)                                                     \
    BENCHMARK(BM_Fill)->Args({mb, 0, block})->Args({mb, 1, block})->Apply(FillCases); \
    BENCHMARK(BM_MemcpyFill)->Args({mb, 1, block})->Args({mb, 0, block})->Apply(FillCases)
FILL_PAIR(1, 0);
FILL_PAIR(100, 0);
FILL_PAIR(1, 1);
FILL_PAIR(100, 1);
FILL_PAIR(1, 4096);
FILL_PAIR(100, 4096);

void BM_RebuildRows(benchmark::State& state, int breakMode)
{
    const auto size = static_cast<std::int32_t>(state.range(0) << 20);
    BenchOptions options;
    options.rules = {16, breakMode, 13};
    CCommData store(false, options);
    const std::vector<std::uint8_t> bytes = RandomBytes(static_cast<std::size_t>(size));
    std::vector<DataAttr> attributes(bytes.size());
    for (std::size_t i = 0; i < attributes.size(); ++i)
        attributes[i] = (i / 200) % 2 ? ATTR_SENT : 0;
    store.LoadBytes(bytes.data(), attributes.data(), size);
    for (auto _ : state)
        store.RebuildRows();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    state.SetComplexityN(size);
}
// Sizes in MB; the fitted complexity shows whether the time is linear.
BENCHMARK_CAPTURE(BM_RebuildRows, no_break, BREAK_NO)
    ->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_RebuildRows, after_character, BREAK_AFTER_CHARACTER)
    ->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_RebuildRows, direction_change, BREAK_DIRECTION_CHANGE)
    ->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_MemcpyRebuild(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0) << 20);
    const std::vector<std::uint8_t> bytes = RandomBytes(size);
    std::vector<std::uint8_t> target(size);
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_MemcpyRebuild)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
