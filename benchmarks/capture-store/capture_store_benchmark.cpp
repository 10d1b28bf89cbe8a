// Appending blocks to the capture data store and rebuilding its rows, each
// reported in bytes per second beside a plain memcpy of the same bytes.
#include "analyzer/document/comm_data.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

using namespace analyzer;

namespace {

struct BenchOptions : StoreOptions {
    RowRules rules{16, BREAK_DIRECTION_CHANGE, 13};
    RowRules GetRowRules() const override { return rules; }
    std::int32_t GetMaxDocumentSize() const override { return 2000000; }
};

// Appends restart after this much, so that memory stays bounded and the
// store keeps its capacity.
constexpr std::int32_t kAppendWindow = 16 << 20;

std::vector<std::uint8_t> RandomBytes(std::size_t n)
{
    std::mt19937 random(42);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Args: block size, and whether the blocks carry times (a store that never
// got a time keeps no times array).
void BM_Append(benchmark::State& state)
{
    const auto block = static_cast<std::int32_t>(state.range(0));
    const bool timed = state.range(1) != 0;
    BenchOptions options;
    CCommData store(false, options);
    const std::vector<std::uint8_t> bytes = RandomBytes(static_cast<std::size_t>(block));
    std::uint32_t time = 1;
    DataAttr attribute = 0;
    // Grow the store to the window first: what is measured is appending, not
    // the system handing out fresh pages (the memcpy target is touched too).
    while (store.GetCount() <= kAppendWindow - block)
        store.AddBytes(bytes.data(), attribute, block, timed ? time++ : 0, 0);
    store.RemoveAll();
    for (auto _ : state) {
        if (store.GetCount() > kAppendWindow - block)
            store.RemoveAll();
        // Alternating directions, as a request and its reply would.
        attribute ^= ATTR_SENT;
        benchmark::DoNotOptimize(store.AddBytes(bytes.data(), attribute, block, timed ? time++ : 0, 0));
    }
    state.SetBytesProcessed(state.iterations() * block);
}
BENCHMARK(BM_Append)->ArgsProduct({{1, 64, 4096}, {1, 0}});

void BM_MemcpyAppend(benchmark::State& state)
{
    const auto block = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> bytes = RandomBytes(block);
    std::vector<std::uint8_t> target(static_cast<std::size_t>(kAppendWindow));
    std::size_t at = 0;
    for (auto _ : state) {
        if (at > target.size() - block)
            at = 0;
        std::memcpy(target.data() + at, bytes.data(), block);
        benchmark::ClobberMemory();
        at += block;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block));
}
BENCHMARK(BM_MemcpyAppend)->Arg(1)->Arg(64)->Arg(4096);

void BM_RebuildRows(benchmark::State& state, int breakMode)
{
    const auto size = static_cast<std::int32_t>(state.range(0) << 20);
    BenchOptions options;
    options.rules.breakMode = breakMode;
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
