// Typing one byte into the middle of a 100 MB capture, as the data view
// does (insert the byte, later delete it again), beside a rebuild of all
// rows; and a search over 100 MB for a byte pattern found only at the end,
// beside memmem over the same bytes.
//
// The capture is line traffic in the program's default rows: rows of 16,
// broken where the direction changes, requests of 8 bytes sent and replies
// of 5 to 255 bytes received.
#include "analyzer/document/comm_data.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string.h>
#include <vector>

using namespace analyzer;

namespace {

constexpr std::int32_t kCaptureSize = 100 << 20;

struct BenchOptions : StoreOptions {
    RowRules rules{16, BREAK_DIRECTION_CHANGE, 13};
    RowRules GetRowRules() const override { return rules; }
    std::int32_t GetMaxDocumentSize() const override { return 0x7FFFFFFF; }
};

BenchOptions& Options()
{
    static BenchOptions options;
    return options;
}

// Line traffic whose bytes never hold 0xFF, so that a pattern of 0xFF
// bytes is found only where it is put.
CCommData& Capture()
{
    static std::unique_ptr<CCommData> store = [] {
        auto s = std::make_unique<CCommData>(false, Options());
        std::mt19937 random(11);
        std::uniform_int_distribution<std::int32_t> reply(5, 255);
        std::vector<std::uint8_t> block(256);
        bool sent = true;
        while (s->GetCount() < kCaptureSize) {
            const std::int32_t size = std::min(sent ? 8 : reply(random), kCaptureSize - s->GetCount());
            for (std::int32_t i = 0; i < size; ++i)
                block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random() % 255);
            s->AddBytes(block.data(), sent ? ATTR_SENT : 0, size, 0, 0);
            sent = !sent;
        }
        const std::uint8_t end[] = {0xFF, 0xFF, 0xFF, 0xFF};
        s->DeleteBytes(s->GetCount() - 4, 4);
        s->AddBytes(end, 0, 4, 0, 0);
        return s;
    }();
    return *store;
}

void TypeOneByteInTheMiddle(benchmark::State& state)
{
    CCommData& store = Capture();
    const std::int32_t middle = store.GetCount() / 2;
    const std::uint8_t byte = 'x';
    for (auto _ : state) {
        store.InsertBytes(middle, &byte, ATTR_SENT, 1);
        store.DeleteBytes(middle, 1);
    }
    // Two edits per turn.
    state.SetItemsProcessed(2 * state.iterations());
}

// A capture that only received: one run in one direction, whose rows the
// width alone breaks, so an edit falls back into step only at its end.
void TypeOneByteInOneDirection(benchmark::State& state)
{
    static std::unique_ptr<CCommData> store = [] {
        auto s = std::make_unique<CCommData>(false, Options());
        std::vector<std::uint8_t> block(4096, 'r');
        while (s->GetCount() < kCaptureSize)
            s->AddBytes(block.data(), 0, static_cast<std::int32_t>(block.size()), 0, 0);
        return s;
    }();
    const std::int32_t middle = store->GetCount() / 2;
    const std::uint8_t byte = 'x';
    for (auto _ : state) {
        store->InsertBytes(middle, &byte, 0, 1);
        store->DeleteBytes(middle, 1);
    }
    state.SetItemsProcessed(2 * state.iterations());
}

void RebuildAllRows(benchmark::State& state)
{
    CCommData& store = Capture();
    for (auto _ : state)
        store.RebuildRows();
    state.SetBytesProcessed(state.iterations() * store.GetCount());
}

void FindPatternAtTheEnd(benchmark::State& state)
{
    CCommData& store = Capture();
    const std::uint8_t pattern[] = {0xFF, 0xFF, 0xFF, 0xFF};
    for (auto _ : state) {
        const std::int32_t found = store.Search(pattern, 4, 0, true, CCommData::SEARCH_BOTH);
        benchmark::DoNotOptimize(found);
        if (found != store.GetCount() - 4)
            state.SkipWithError("the pattern was not found at the end");
    }
    state.SetBytesProcessed(state.iterations() * store.GetCount());
}

void MemmemOverTheSameBytes(benchmark::State& state)
{
    CCommData& store = Capture();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(store.GetCount()));
    store.CopyData(0, bytes.data(), store.GetCount());
    const std::uint8_t pattern[] = {0xFF, 0xFF, 0xFF, 0xFF};
    for (auto _ : state) {
        const void* hit = memmem(bytes.data(), bytes.size(), pattern, sizeof pattern);
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(state.iterations() * store.GetCount());
}

void FindPatternUpwardsFromTheEnd(benchmark::State& state)
{
    CCommData& store = Capture();
    const std::uint8_t pattern[] = {0xFF, 0xFF, 0xFF, 0xFF};
    // Searching up from the last start position but one finds the pattern
    // only after wrapping around the whole store.
    for (auto _ : state) {
        const std::int32_t found = store.Search(pattern, 4, store.GetCount() - 5, false, CCommData::SEARCH_BOTH);
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * store.GetCount());
}

}  // namespace

BENCHMARK(TypeOneByteInTheMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(TypeOneByteInOneDirection)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildAllRows)->Unit(benchmark::kMillisecond);
BENCHMARK(FindPatternAtTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(MemmemOverTheSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(FindPatternUpwardsFromTheEnd)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
