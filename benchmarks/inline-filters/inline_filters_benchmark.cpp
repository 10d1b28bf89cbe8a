// Requests answered per second by the Modbus RTU slave plug-in, loaded from
// the filters folder and driven through its entry points as the analyzer
// drives it, and by pymodbus's server on the same requests in the same run.
// A serial line at 115200 baud carries about 1,000 small requests a second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analyzer/plugins/filter_library.h"
#include "decoder_frame/checksums.h"
#include "trz_filter.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes WithCrc(Bytes b)
{
    const uint16_t crc = decoders::ModbusCrc16(b.data(), b.size());
    b.push_back(uint8_t(crc));
    b.push_back(uint8_t(crc >> 8));
    return b;
}

// What a master typically sends: reads of registers and coils, single and
// multiple writes.
std::vector<Bytes> Requests()
{
    return {WithCrc({1, 3, 0, 0, 0, 10}),
            WithCrc({1, 6, 0, 5, 0x12, 0x34}),
            WithCrc({1, 1, 0, 0, 0, 16}),
            WithCrc({1, 16, 0, 20, 0, 4, 8, 0, 1, 0, 2, 0, 3, 0, 4}),
            WithCrc({1, 5, 0, 3, 0xFF, 0}),
            WithCrc({1, 3, 0, 100, 0, 64})};
}

uint64_t g_replies = 0;
TrzBool CountReply(const uint8_t*, uint32_t) { return ++g_replies, 1; }
TrzBool Document(const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t) { return 1; }

void BM_ModbusSlavePlugin(benchmark::State& state)
{
    trz::plugins::FilterLibrary library(std::string(TRZ_PROGRAM_DIR) + "/filters/modbusrtuslave.so");
    const auto init = library.symbol<decltype(&Init)>("Init");
    const auto receive = library.symbol<decltype(&TrzToDllReciveData)>("TrzToDllReciveData");
    if (!init || !receive) {
        state.SkipWithError(library.error().c_str());
        return;
    }
    const InlineFilterCallbacks callbacks{&CountReply, &Document};
    init(nullptr, &callbacks);
    const auto requests = Requests();
    g_replies = 0;
    for (auto _ : state)
        for (const Bytes& request : requests)
            receive(request.data(), uint32_t(request.size()));
    if (g_replies != state.iterations() * requests.size())
        state.SkipWithError("not every request was answered");
    state.SetItemsProcessed(int64_t(state.iterations() * requests.size()));
}
BENCHMARK(BM_ModbusSlavePlugin);

// pymodbus's server side on the same frames: its RTU framer, its request
// decoder and the execution on a sequential data block.
void BM_PymodbusServer(benchmark::State& state)
{
    std::string hex;
    for (const Bytes& request : Requests()) {
        for (uint8_t b : request) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        hex += ' ';
    }
    double rate = 0;
    for (auto _ : state) {
        const std::string command = std::string("/usr/bin/python3 ") + PYMODBUS_SERVER_SCRIPT + " " + hex;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe || std::fscanf(pipe, "%lf", &rate) != 1) {
            if (pipe)
                pclose(pipe);
            state.SkipWithError("pymodbus did not run");
            return;
        }
        pclose(pipe);
    }
    state.counters["requests_per_second"] = rate;
}
BENCHMARK(BM_PymodbusServer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
