// The monitor record decoders with the capture store behind them, fed what
// one poll of the analyzer may meet at worst: the driver's sixteen blocks,
// each filled to its 65,522-byte limit with the records of a polled line
// (requests of 8 bytes sent, replies of 5 to 255 bytes received, a line
// event now and then). The counter "poll_share" is the part of the 370 ms
// poll period that decoding the sixteen blocks takes; its inverse is the
// margin. A memcpy of the same record bytes into the store's size stands
// beside it.
#include "analyzer/capture/monitor_decoders.h"
#include "analyzer/document/comm_data.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace analyzer;
using namespace trzmon;

namespace {

constexpr std::size_t kBlocks = 16;
constexpr std::size_t kBlockLimit = 65522;
constexpr double kPollSeconds = 0.370;

struct BenchOptions : StoreOptions {
    RowRules rules{10, BREAK_DIRECTION_CHANGE, 13};
    RowRules GetRowRules() const override { return rules; }
    std::int32_t GetMaxDocumentSize() const override { return 0x7FFFFFFF; }
};

class StoreSink final : public MonitorItemSink {
public:
    explicit StoreSink(CCommData& store) : store_(store) {}
    bool AddMonitorRecord(const std::uint8_t* bytes, DataAttr attribute, std::uint32_t timeLow,
                          std::uint32_t timeHigh, std::uint32_t length) override
    {
        if (length == 0)
            length = static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(bytes)));
        return store_.AddBytes(bytes, attribute, static_cast<std::int32_t>(length), timeLow, timeHigh);
    }
    void PostBufferFull() override {}
    void ReportError(const std::string&) override {}

private:
    CCommData& store_;
};

void Put(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One block of records each; `records` counts them.
struct Blocks {
    std::vector<std::vector<std::uint8_t>> blocks;
    std::int64_t records = 0;
    std::int64_t dataBytes = 0;
};

Blocks TrzMonBlocks()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> reply(5, 255);
    Blocks out;
    for (std::size_t b = 0; b < kBlocks; ++b) {
        std::vector<std::uint8_t> block;
        for (int n = 0;; ++n) {
            const bool event = n % 64 == 63;
            const int length = event ? 0 : (n & 1) ? reply(random) : 8;
            if (block.size() + 8 + static_cast<std::size_t>(length) > kBlockLimit)
                break;
            Put(block, event ? MONREC_DTR_SET : (n & 1) ? MONREC_RX_DATA : MONREC_TX_DATA, 4);
            Put(block, static_cast<std::uint32_t>(length), 4);
            for (int i = 0; i < length; ++i)
                block.push_back(static_cast<std::uint8_t>(random()));
            ++out.records;
            out.dataBytes += length;
        }
        out.blocks.push_back(std::move(block));
    }
    return out;
}

// The replacement driver's records: one per byte, each with its count.
Blocks TrqMonBlocks(bool pair)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> reply(5, 255);
    Blocks out;
    std::uint64_t counter = 1ull << 40;
    int left = 0;
    bool sending = true;
    for (std::size_t b = 0; b < kBlocks; ++b) {
        std::vector<std::uint8_t> block;
        while (block.size() + 9 + 4 <= kBlockLimit) {
            if (left == 0) {
                sending = !sending;
                left = sending ? 8 : reply(random);
                block.push_back(static_cast<std::uint8_t>(TRQREC_DSR_SET + (sending ? 1 : 0)));
                Put(block, counter, 8);
                ++out.records;
            }
            const std::uint8_t type = pair ? static_cast<std::uint8_t>(TRQREC_RX_BYTE | (sending ? 0 : kTrqMonPortBit))
                                           : static_cast<std::uint8_t>(sending ? TRQREC_TX_BYTE : TRQREC_RX_BYTE);
            block.push_back(type);
            counter += 260000;  // a byte at 115,200 baud on a 3 GHz counter
            Put(block, counter, 8);
            block.push_back(static_cast<std::uint8_t>(random()));
            --left;
            ++out.records;
            ++out.dataBytes;
        }
        out.blocks.push_back(std::move(block));
    }
    return out;
}

void SetCounters(benchmark::State& state, const Blocks& blocks)
{
    state.SetItemsProcessed(state.iterations() * blocks.records);
    std::int64_t bytes = 0;
    for (const auto& b : blocks.blocks)
        bytes += static_cast<std::int64_t>(b.size());
    state.SetBytesProcessed(state.iterations() * bytes);
    // Seconds per sixteen blocks over the poll period.
    state.counters["poll_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPollSeconds,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arg: the "Monitor" form; Timestamps on for the replacement driver.
template <class Decode>
void Run(benchmark::State& state, const Blocks& blocks, Decode&& decode)
{
    BenchOptions options;
    MonitorDecodeSettings settings;
    settings.monitor = static_cast<int>(state.range(0));
    settings.timestamps = true;
    settings.portName = "COM3";
    settings.tscRate = 3000000000u;
    for (auto _ : state) {
        auto store = std::make_unique<CCommData>(false, options);
        StoreSink sink(*store);
        MonitorLineStates lines;
        for (const auto& block : blocks.blocks)
            decode(settings, lines, sink, block.data(), block.size());
        benchmark::DoNotOptimize(store->GetRowCount());
    }
    SetCounters(state, blocks);
}

void BM_DecodeTrzMon(benchmark::State& state)
{
    static const Blocks blocks = TrzMonBlocks();
    Run(state, blocks, [](const auto& settings, auto&, auto& sink, const std::uint8_t* bytes, std::size_t count) {
        DecodeTrzMonRecords(settings, sink, bytes, count);
    });
}

void BM_DecodeTrqMon(benchmark::State& state)
{
    static const Blocks blocks = TrqMonBlocks(false);
    Run(state, blocks, [](const auto& settings, auto& lines, auto& sink, const std::uint8_t* bytes,
                          std::size_t count) { DecodeTrqMonRecords(settings, lines, sink, bytes, count); });
}

void BM_DecodeTrqMonPair(benchmark::State& state)
{
    static const Blocks blocks = TrqMonBlocks(true);
    Run(state, blocks, [](const auto& settings, auto& lines, auto& sink, const std::uint8_t* bytes,
                          std::size_t count) { DecodeTrqMonPairRecords(settings, lines, sink, bytes, count); });
}

// The same sixteen blocks' bytes copied into one buffer of their size.
void BM_MemcpyBlocks(benchmark::State& state)
{
    static const Blocks blocks = TrzMonBlocks();
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(kBlocks * kBlockLimit);
        std::size_t at = 0;
        for (const auto& block : blocks.blocks) {
            std::memcpy(copy.data() + at, block.data(), block.size());
            at += block.size();
        }
        benchmark::DoNotOptimize(copy.data());
    }
    SetCounters(state, blocks);
}

}  // namespace

BENCHMARK(BM_DecodeTrzMon)->Arg(MONITOR_DATA_ONLY)->Arg(MONITOR_DATA_AND_EVENTS)->Arg(MONITOR_EVENT_TEXTS);
BENCHMARK(BM_DecodeTrqMon)->Arg(MONITOR_DATA_ONLY)->Arg(MONITOR_DATA_AND_EVENTS)->Arg(MONITOR_EVENT_TEXTS);
BENCHMARK(BM_DecodeTrqMonPair)->Arg(MONITOR_DATA_ONLY)->Arg(MONITOR_EVENT_TEXTS);
BENCHMARK(BM_MemcpyBlocks);

BENCHMARK_MAIN();
