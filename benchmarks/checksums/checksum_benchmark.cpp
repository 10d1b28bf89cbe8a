// The checksums an engineer takes over a selection, over 100 MB of varied
// bytes: each of the twelve over a plain buffer, two of them over a capture
// store (which hands its bytes out in pieces), and memcpy and memchr of the
// same buffer as the memory's own pace.
#include "analyzer/document/checksum.h"
#include "analyzer/document/comm_data.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

using namespace analyzer;

namespace {

constexpr std::size_t kBytes = 100u << 20;

const std::vector<std::uint8_t>& Buffer()
{
    static const std::vector<std::uint8_t> buffer = [] {
        std::vector<std::uint8_t> b(kBytes);
        std::mt19937_64 random(42);
        for (std::size_t i = 0; i < b.size(); i += 8) {
            const std::uint64_t word = random();
            std::memcpy(b.data() + i, &word, std::min<std::size_t>(8, b.size() - i));
        }
        return b;
    }();
    return buffer;
}

struct Unlimited : StoreOptions {
    RowRules GetRowRules() const override { return {16, BREAK_NO, 13}; }
    std::int32_t GetMaxDocumentSize() const override { return INT32_MAX; }
};

void Checksum(benchmark::State& state)
{
    const auto& buffer = Buffer();
    const int type = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ChecksumResult result = ComputeChecksum(type, buffer.data(), buffer.size());
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(Checksum)->DenseRange(0, kChecksumTypes - 1)->Unit(benchmark::kMillisecond);

void ChecksumOfStore(benchmark::State& state)
{
    const auto& buffer = Buffer();
    Unlimited options;
    CCommData store(false, options);
    std::vector<DataAttr> attributes(buffer.size(), 0);
    store.LoadBytes(buffer.data(), attributes.data(), static_cast<std::int32_t>(buffer.size()));
    const int type = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ChecksumResult result = ComputeChecksum(type, store, 0, store.GetCount());
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(ChecksumOfStore)->Arg(CHECKSUM_SUM8)->Arg(CHECKSUM_CRC16_LE)->Unit(benchmark::kMillisecond);

void Memcpy(benchmark::State& state)
{
    const auto& buffer = Buffer();
    std::vector<std::uint8_t> target(buffer.size());
    for (auto _ : state) {
        std::memcpy(target.data(), buffer.data(), buffer.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);

void Memchr(benchmark::State& state)
{
    // A byte value the buffer does not hold, so the search reads it all.
    std::vector<std::uint8_t> buffer = Buffer();
    for (auto& b : buffer)
        b = b == 0xA5 ? 0x5A : b;
    for (auto _ : state) {
        const void* found = std::memchr(buffer.data(), 0xA5, buffer.size());
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(Memchr)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
