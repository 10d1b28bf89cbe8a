// Throughput of each decoder over a large capture of its own protocol, and
// tshark reading the same IP packets from a capture file in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "decoder_frame/checksums.h"
#include "decoder_frame/decoder.h"
#include "ip_decoder.h"
#include "modbus/modbus_rtu.h"
#include "modbus_tcp.h"
#include "ppp_decoder.h"
#include "velden_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kCaptureSize = 8 << 20;

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }
void Append(Bytes& to, const std::string& from) { to.insert(to.end(), from.begin(), from.end()); }

Bytes Repeat(const Bytes& unit)
{
    Bytes capture;
    capture.reserve(kCaptureSize + unit.size());
    while (capture.size() < kCaptureSize)
        Append(capture, unit);
    return capture;
}

Bytes WithCrc(Bytes b)
{
    const uint16_t crc = decoders::ModbusCrc16(b.data(), b.size());
    b.push_back(uint8_t(crc));
    b.push_back(uint8_t(crc >> 8));
    return b;
}

Bytes TcpPacket(uint16_t id, size_t payload)
{
    const size_t total = 40 + payload;
    Bytes p{0x45, 0, uint8_t(total >> 8), uint8_t(total), uint8_t(id >> 8), uint8_t(id), 0x40, 0, 64, 6, 0, 0,
            10, 0, 0, 1, 10, 0, 0, 2, 0x04, 0x01, 0x00, 0x17, 0, 0, 0, 1, 0, 0, 0, 1, 0x50, 0x18, 0x20, 0, 0, 0, 0, 0};
    const uint16_t sum = uint16_t(~decoders::InternetChecksum(p.data(), 20));
    p[10] = uint8_t(sum >> 8);
    p[11] = uint8_t(sum);
    for (size_t i = 0; i < payload; ++i)
        p.push_back(uint8_t('a' + i % 26));
    return p;
}

Bytes VeldenCapture()
{
    Bytes unit;
    Append(unit, std::string("\x15" "0176\x03\x06" "0167\x03"));
    Append(unit, std::string("\x02" "000011VQ000V1.23ck0\x03"));
    Append(unit, std::string("\x02" "000011TX00017\nblock name\ndata\nck0\x03"));
    Append(unit, std::string(64, 'x'));
    return Repeat(unit);
}

Bytes PppCapture()
{
    Bytes body{0xFF, 0x03, 0x00, 0x21};
    Append(body, TcpPacket(1, 200));
    Bytes frame{0x7E};
    for (uint8_t b : body) {
        if (b == 0x7E || b == 0x7D) {
            frame.push_back(0x7D);
            b ^= 0x20;
        }
        frame.push_back(b);
    }
    Append(frame, Bytes{0x12, 0x34, 0x7E});
    return Repeat(frame);
}

Bytes ModbusRtuCapture()
{
    Bytes unit = WithCrc({0x11, 0x03, 0x00, 0x00, 0x00, 0x0A});
    Bytes response{0x11, 0x03, 20};
    for (int i = 0; i < 20; ++i)
        response.push_back(uint8_t(i));
    Append(unit, WithCrc(response));
    return Repeat(unit);
}

Bytes ModbusTcpCapture()
{
    Bytes unit{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x11, 0x03, 0x00, 0x00, 0x00, 0x0A,
               0x00, 0x01, 0x00, 0x00, 0x00, 0x17, 0x11, 0x03, 20};
    for (int i = 0; i < 20; ++i)
        unit.push_back(uint8_t(i));
    return Repeat(unit);
}

std::vector<Bytes> IpPackets()
{
    std::vector<Bytes> packets;
    size_t size = 0;
    for (uint16_t id = 0; size < kCaptureSize; ++id) {
        packets.push_back(TcpPacket(id, 512));
        size += packets.back().size();
    }
    return packets;
}

Bytes IpCapture()
{
    Bytes capture;
    for (const auto& p : IpPackets())
        Append(capture, p);
    return capture;
}

void Start(uint32_t) {}
TrzBool Step(uint32_t) { return true; }
void End() {}

template <class DecoderType>
void Decode(benchmark::State& state, const Bytes& capture, uint32_t level)
{
    DecoderType decoder;
    const Bytes attrs(capture.size(), 0x01);
    decoders::FilterOutput out;
    for (auto _ : state) {
        const bool ok = decoders::RunDecoder(decoder, {capture.data(), attrs.data(), capture.size()}, level,
                                             {Start, Step, End}, 0x0A, out);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(capture.size()));
}

void BM_Velden(benchmark::State& s) { Decode<decoders::VeldenDecoder>(s, VeldenCapture(), 0); }
void BM_Ppp(benchmark::State& s) { Decode<decoders::PppDecoder>(s, PppCapture(), 3); }
void BM_ModbusRtu(benchmark::State& s) { Decode<decoders::ModbusRtuDecoder>(s, ModbusRtuCapture(), 0); }
void BM_Ip(benchmark::State& s) { Decode<decoders::IpDecoder>(s, IpCapture(), 3); }
void BM_ModbusTcp(benchmark::State& s) { Decode<decoders::ModbusTcpDecoder>(s, ModbusTcpCapture(), 0); }

// The same IP packets as BM_Ip in a raw-IP capture file, read by tshark.
void BM_TsharkIp(benchmark::State& state)
{
    char path[] = "/tmp/trz-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    FILE* file = fdopen(fd, "wb");
    const uint32_t header[] = {0xA1B2C3D4, 0x00040002, 0, 0, 65535, 101};
    std::fwrite(header, 1, 24, file);
    size_t bytes = 0;
    for (const auto& p : IpPackets()) {
        const uint32_t record[] = {0, 0, uint32_t(p.size()), uint32_t(p.size())};
        std::fwrite(record, 1, sizeof record, file);
        std::fwrite(p.data(), 1, p.size(), file);
        bytes += p.size();
    }
    std::fclose(file);
    const std::string command = std::string("tshark -r ") + path +
                                " -T fields -e ip.src -e ip.dst -e ip.id -e tcp.srcport -e tcp.dstport"
                                " > /dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("tshark failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    unlink(path);
}

BENCHMARK(BM_Velden)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ppp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModbusRtu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModbusTcp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TsharkIp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
