// Each decoder, and the chains the analyzer runs them in, over traffic as it
// comes on a real line (Modbus-sized packets), at the fullest information
// level; beside tshark decoding the same packets from a capture file in the
// same run. Compare items_per_second (packets per second): tshark's figure
// leaves out its start-up.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "analyzer/document/comm_data.h"
#include "analyzer/document/store_options.h"
#include "analyzer/plugins/decoder_store_run.h"

#include "decoder_frame/decoder.h"
#include "ip_decoder.h"
#include "modbus/modbus_rtu.h"
#include "modbus_tcp.h"
#include "modbus_traffic.h"
#include "ppp_decoder.h"
#include "tshark_peer.h"
#include "velden_decoder.h"

namespace decoders::bench {
namespace {

// A full capture document at the default "Max document size" (2,000,000
// bytes): the PPP frames of 30000 packets take 1.94 MB.
constexpr size_t kPackets = 30000;
constexpr uint32_t kFullest = 3;

const Traffic& TheTraffic()
{
    static const Traffic traffic = MakeTraffic(kPackets);
    return traffic;
}

// The host's progress functions as a run sees them: a division for every
// step and a redraw only when the shown value (0 to 1000) changes.
uint32_t g_total = 1;
int g_shown = 0;
int g_redraws = 0;
void Start(uint32_t total)
{
    g_total = total == 0 ? 1 : total;
    g_shown = 0;
}
TrzBool Step(uint32_t position)
{
    const int value = int(uint64_t(position) * 1000 / g_total);
    if (value != g_shown) {
        g_shown = value;
        ++g_redraws;
    }
    return true;
}
void End() {}

// One slot of a run: a decoder and its own output, which the next slot reads.
struct Slot {
    std::unique_ptr<Decoder> decoder;
    FilterOutput output;
    uint8_t abortedAttr;
};

template <class D>
std::unique_ptr<Slot> MakeSlot(uint8_t abortedAttr = 0x0A)
{
    auto slot = std::make_unique<Slot>();
    slot->decoder = std::make_unique<D>();
    slot->abortedAttr = abortedAttr;
    return slot;
}

// Runs the capture through the slots in turn, as "Run through filter" does.
void RunChain(benchmark::State& state, const Capture& capture, size_t packets,
              std::vector<std::unique_ptr<Slot>> slots)
{
    size_t outputBytes = 0;
    for (auto _ : state) {
        DecoderInput in{capture.data.data(), capture.attrs.data(), capture.data.size()};
        for (auto& slot : slots) {
            if (!RunDecoder(*slot->decoder, in, kFullest, {Start, Step, End}, slot->abortedAttr, slot->output)) {
                state.SkipWithError("decoder failed");
                return;
            }
            in = {slot->output.data(), slot->output.attrs(), slot->output.size()};
        }
        outputBytes = in.count;
        benchmark::DoNotOptimize(in.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * packets));
    state.SetBytesProcessed(int64_t(state.iterations() * capture.data.size()));
    state.counters["out/in"] = double(outputBytes) / double(capture.data.size());
}

void BM_Ppp(benchmark::State& s)
{
    std::vector<std::unique_ptr<Slot>> slots;
    slots.push_back(MakeSlot<PppDecoder>(0x0E));
    RunChain(s, Captured(TheTraffic().pppFrames), kPackets, std::move(slots));
}

void BM_ModbusRtu(benchmark::State& s)
{
    std::vector<std::unique_ptr<Slot>> slots;
    slots.push_back(MakeSlot<ModbusRtuDecoder>());
    RunChain(s, Captured(TheTraffic().modbusRtu), kPackets, std::move(slots));
}

void BM_Ip(benchmark::State& s)
{
    std::vector<std::unique_ptr<Slot>> slots;
    slots.push_back(MakeSlot<IpDecoder>());
    RunChain(s, Captured(TheTraffic().ip), kPackets, std::move(slots));
}

void BM_ModbusTcp(benchmark::State& s)
{
    std::vector<std::unique_ptr<Slot>> slots;
    slots.push_back(MakeSlot<ModbusTcpDecoder>());
    RunChain(s, Captured(TheTraffic().modbusTcp), kPackets, std::move(slots));
}

void BM_IpModbusTcp(benchmark::State& s)
{
    std::vector<std::unique_ptr<Slot>> slots;
    slots.push_back(MakeSlot<IpDecoder>());
    slots.push_back(MakeSlot<ModbusTcpDecoder>());
    RunChain(s, Captured(TheTraffic().ip), kPackets, std::move(slots));
}

void BM_PppIpModbusTcp(benchmark::State& s)
{
    std::vector<std::unique_ptr<Slot>> slots;
    slots.push_back(MakeSlot<PppDecoder>(0x0E));
    slots.push_back(MakeSlot<IpDecoder>());
    slots.push_back(MakeSlot<ModbusTcpDecoder>());
    RunChain(s, Captured(TheTraffic().pppFrames), kPackets, std::move(slots));
}

// A project download to an operator panel: mode switches and version
// queries answered with acknowledgements, then blocks of project data.
void BM_Velden(benchmark::State& s)
{
    const std::string ack = "\x06" "0167\x03";
    std::vector<Packet> session;
    auto add = [&](const std::string& text, bool sent) { session.push_back({Bytes(text.begin(), text.end()), sent}); };
    auto command = [](const char* letters, const std::string& parameters) {
        return std::string("\x02") + "000011" + letters + "000" + parameters + "ck0\x03";
    };
    size_t frames = 0;
    for (int block = 0; frames < kPackets; ++block) {
        if (block % 64 == 0) {
            add(command("TF", ""), true);
            add(ack, false);
            add(command("VQ", ""), true);
            add(command("VS", "V4.12.7"), false);
            add(command("DR", "0\n1\nModbus RTU\n3\n14\n7\n"), false);
            add(ack, true);
            frames += 6;
        }
        add(command("TX", std::to_string(block) + "\nblock\n" + std::string(24 + block % 17, 'a' + block % 26) + "\n"),
            true);
        add(block % 97 == 0 ? "\x15" "0176\x03" : ack, false);
        frames += 2;
    }
    std::vector<std::unique_ptr<Slot>> slots;
    slots.push_back(MakeSlot<VeldenDecoder>());
    RunChain(s, Captured(session), frames, std::move(slots));
}

// "Run through filter" as the user meets it: the document's bytes go
// through the shipped plug-ins, each loaded for the run and unloaded after
// it, into a new document, as the running program does at every run. Each
// run starts from fresh memory as in the program: the plug-ins' outputs go
// with the libraries and the new document with the run. Compare with the
// warm in-process figures above (decoders kept loaded, their outputs reused)
// and with tshark.
struct UnlimitedStore final : analyzer::StoreOptions {
    analyzer::RowRules GetRowRules() const override { return {}; }
    std::int32_t GetMaxDocumentSize() const override { return INT32_MAX; }
};

void RunThroughFilter(benchmark::State& state, const std::vector<Packet>& packets,
                      std::array<std::string, trz::plugins::kDecoderSlots> filters)
{
    static const trz::plugins::FilterCatalog catalog = trz::plugins::ScanFilterPlugins(TRZ_PROGRAM_DIR);
    const UnlimitedStore options;
    const Capture capture = Captured(packets);
    analyzer::CCommData document(true, options);
    document.LoadBytes(capture.data.data(), capture.attrs.data(), int32_t(capture.data.size()));
    trz::plugins::NoProgress progress;
    int64_t outputBytes = 0;
    for (auto _ : state) {
        analyzer::CCommData decoded(true, options);
        const auto run =
            trz::plugins::RunFilters(catalog, TRZ_PROGRAM_DIR, filters, document, decoded, 0, 0, kFullest, "c", progress);
        if (!run.ok) {
            state.SkipWithError("the run failed");
            return;
        }
        outputBytes = decoded.GetCount();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * packets.size()));
    state.SetBytesProcessed(int64_t(state.iterations() * capture.data.size()));
    state.counters["out/in"] = double(outputBytes) / double(capture.data.size());
}

struct Chain {
    const char* name;
    const std::vector<Packet>& (*packets)();
    std::array<std::string, trz::plugins::kDecoderSlots> filters;
};
const Chain kChains[] = {
    {"Ppp", []() -> const std::vector<Packet>& { return TheTraffic().pppFrames; }, {"PPP"}},
    {"IpModbusTcp", []() -> const std::vector<Packet>& { return TheTraffic().ip; }, {"TCP/UDP/IP", "Modbus TCP"}},
    {"PppIpModbusTcp", []() -> const std::vector<Packet>& { return TheTraffic().pppFrames; },
     {"PPP", "TCP/UDP/IP", "Modbus TCP"}},
};

void BM_RunThroughFilterPpp(benchmark::State& s) { RunThroughFilter(s, kChains[0].packets(), kChains[0].filters); }
void BM_RunThroughFilterIpModbusTcp(benchmark::State& s)
{
    RunThroughFilter(s, kChains[1].packets(), kChains[1].filters);
}
void BM_RunThroughFilterPppIpModbusTcp(benchmark::State& s)
{
    RunThroughFilter(s, kChains[2].packets(), kChains[2].filters);
}

// The first run of a program that just started: this program again, as a
// new process that makes the document and times its first run alone.
double FirstRunInANewProcess(const char* chain)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return -1;
    const std::string command = "'" + std::string(self) + "' --first-run=" + std::string(chain);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return -1;
    double seconds = -1;
    if (std::fscanf(child, "%lf", &seconds) != 1)
        seconds = -1;
    return pclose(child) == 0 ? seconds : -1;
}

void FirstRun(benchmark::State& state, const Chain& chain)
{
    for (auto _ : state) {
        const double seconds = FirstRunInANewProcess(chain.name);
        if (seconds < 0) {
            state.SkipWithError("the first run failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * chain.packets().size()));
}

void BM_FirstRunPpp(benchmark::State& s) { FirstRun(s, kChains[0]); }
void BM_FirstRunIpModbusTcp(benchmark::State& s) { FirstRun(s, kChains[1]); }
void BM_FirstRunPppIpModbusTcp(benchmark::State& s) { FirstRun(s, kChains[2]); }

// In the new process: one run, its seconds on standard output.
int TimeOneFirstRun(const std::string& name)
{
    for (const Chain& chain : kChains) {
        if (name != chain.name)
            continue;
        static const trz::plugins::FilterCatalog catalog = trz::plugins::ScanFilterPlugins(TRZ_PROGRAM_DIR);
        const UnlimitedStore options;
        const Capture capture = Captured(chain.packets());
        analyzer::CCommData document(true, options);
        document.LoadBytes(capture.data.data(), capture.attrs.data(), int32_t(capture.data.size()));
        trz::plugins::NoProgress progress;
        const auto started = std::chrono::steady_clock::now();
        analyzer::CCommData decoded(true, options);
        const auto run = trz::plugins::RunFilters(catalog, TRZ_PROGRAM_DIR, chain.filters, document, decoded, 0, 0,
                                                  kFullest, "c", progress);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!run.ok)
            return 1;
        std::printf("%.9f\n", seconds);
        return 0;
    }
    return 2;
}

// tshark over the same packets, showing the fields the decoders show at
// their fullest level. Its start-up, timed on a one-packet file (the best of
// three), is left out; the document goes in four times over, so that what
// is left is mostly decoding.
void Tshark(benchmark::State& state, uint32_t linkType, const std::vector<Packet>& document, const std::string& options)
{
    std::vector<Packet> packets;
    for (int copy = 0; copy < 4; ++copy)
        packets.insert(packets.end(), document.begin(), document.end());
    const PcapFile file(linkType, packets), one(linkType, {packets.front()});
    if (!file.ok() || !one.ok()) {
        state.SkipWithError("no capture file");
        return;
    }
    double startup = -1;
    for (int i = 0; i < 3; ++i) {
        const double seconds = TimeTshark("-r " + one.path() + " " + options);
        if (seconds < 0) {
            state.SkipWithError("tshark failed");
            return;
        }
        startup = startup < 0 || seconds < startup ? seconds : startup;
    }
    for (auto _ : state) {
        const double seconds = TimeTshark("-r " + file.path() + " " + options);
        if (seconds < 0) {
            state.SkipWithError("tshark failed");
            return;
        }
        state.SetIterationTime(seconds > startup ? seconds - startup : seconds);
    }
    size_t bytes = 0;
    for (const auto& p : packets)
        bytes += p.bytes.size();
    state.SetItemsProcessed(int64_t(state.iterations() * packets.size()));
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["startup_s"] = startup;
}

const std::string kIpFields =
    " -o ip.check_checksum:TRUE -T fields -e ip.src -e ip.dst -e ip.version -e ip.id -e ip.ttl -e ip.len"
    " -e ip.proto -e tcp.srcport -e tcp.dstport -e tcp.hdr_len -e tcp.flags";
const std::string kModbusFields =
    " -e modbus.func_code -e modbus.reference_num -e modbus.word_cnt -e modbus.bit_cnt"
    " -e modbus.regval_uint16 -e modbus.bitval -e modbus.exception_code";
const std::string kPppFields = " -e ppp.address -e ppp.control -e ppp.protocol";

void BM_TsharkPpp(benchmark::State& s)
{
    Tshark(s, kLinkPpp, TheTraffic().pppPcap, "--disable-protocol ip -T fields" + kPppFields);
}

void BM_TsharkModbusRtu(benchmark::State& s)
{
    Tshark(s, kLinkUser0, TheTraffic().modbusRtu,
           "-o 'uat:user_dlts:\"User 0 (DLT=147)\",\"mbrtu\",\"0\",\"\",\"0\",\"\"'"
           " -o mbrtu.crc_verification:TRUE -T fields -e mbrtu.unit_id" + kModbusFields);
}

void BM_TsharkIp(benchmark::State& s) { Tshark(s, kLinkRawIp, TheTraffic().ip, "--disable-protocol mbtcp" + kIpFields); }

void BM_TsharkIpModbusTcp(benchmark::State& s)
{
    Tshark(s, kLinkRawIp, TheTraffic().ip, kIpFields + " -e mbtcp.unit_id" + kModbusFields);
}

void BM_TsharkPppIpModbusTcp(benchmark::State& s)
{
    Tshark(s, kLinkPpp, TheTraffic().pppPcap, kIpFields + kPppFields + " -e mbtcp.unit_id" + kModbusFields);
}

BENCHMARK(BM_Velden)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ppp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModbusRtu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModbusTcp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IpModbusTcp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PppIpModbusTcp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstRunPpp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_FirstRunIpModbusTcp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_FirstRunPppIpModbusTcp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_RunThroughFilterPpp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunThroughFilterIpModbusTcp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunThroughFilterPppIpModbusTcp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TsharkPpp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_TsharkModbusRtu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_TsharkIp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_TsharkIpModbusTcp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_TsharkPppIpModbusTcp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace decoders::bench

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]).starts_with("--first-run="))
        return decoders::bench::TimeOneFirstRun(std::string(argv[1] + 12));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
