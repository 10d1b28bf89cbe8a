// Every decoder says where a unit of its protocol may start, so that the run
// copies the bytes in between in one go. Whatever the input, that must give
// exactly what looking at every position gives: the same bytes, the same
// attributes, and a cancel that cuts at the same place.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decoder_frame/checksums.h"
#include "decoder_testing.h"
#include "ip_decoder.h"
#include "modbus/modbus_rtu.h"
#include "modbus_tcp.h"
#include "ppp_decoder.h"
#include "ppp_test_frames.h"
#include "velden_decoder.h"

namespace decoders {
namespace {

using testing::Bytes;
using testing::Hex;

// The same protocol, asked at every position.
class EveryPosition : public Decoder {
public:
    // Holds only a reference, so the wrapped decoder must outlive this wrapper, as the test's
    // unique_ptr does. nextCandidate is not overridden, so the base version returns p and
    // RunDecoder calls step at every single position: this is the reference output that skipping
    // must match.
    explicit EveryPosition(Decoder& inner) : inner_(inner) {}
    void reset() override { inner_.reset(); }
    size_t step(const DecoderInput& in, size_t p, uint32_t infoLevel, FilterOutput& out) override
    {
        return inner_.step(in, p, infoLevel, out);
    }

private:
    Decoder& inner_;
};

// Each char of the string becomes one byte, so escapes such as \x02 and \x03 in the unit literals
// pass through unchanged.
std::vector<uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

// Appends the Modbus CRC low byte first, as on the wire: 01 03 00 00 00 0A has CRC 0xCDC5 and gets
// C5 CD, the bytes written out by hand in the first ModbusRtu unit.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> b)
{
    const uint16_t crc = ModbusCrc16(b.data(), b.size());
    b.push_back(uint8_t(crc));
    b.push_back(uint8_t(crc >> 8));
    return b;
}

// Only the payload is set; every other field keeps the default of testing::TcpPacket.
std::vector<uint8_t> IpTcp(const std::string& data)
{
    testing::TcpPacket p;
    p.data = data;
    return p.bytes();
}

// One suite parameter: a factory for a fresh decoder, the attribute its "* Aborted" line carries,
// and the sample units that Capture picks from.
struct Protocol {
    const char* name;
    std::unique_ptr<Decoder> (*make)();
    uint8_t abortedAttr;
    std::vector<std::vector<uint8_t>> units;
};

// Lets gtest name a failing parameter by its protocol rather than dumping the struct's bytes.
void PrintTo(const Protocol& p, std::ostream* os) { *os << p.name; }

// One instantiation per decoder type, so that a plain function pointer fits Protocol::make.
template <class D>
std::unique_ptr<Decoder> Make()
{
    return std::make_unique<D>();
}

// Serves both as a Modbus TCP unit of its own and as the payload of an Ip unit.
const std::string kModbusTcpData = Bytes(Hex("00 01 00 00 00 06 01 03 00 00 00 0A"));

std::vector<Protocol> Protocols()
{
    std::vector<Protocol> protocols;
    protocols.push_back({"Velden", Make<VeldenDecoder>, 0x0A,
                         {B("\x15" "0176\x03"), B("\x06" "0167\x03"), B("\x04" "0165\x03"),
                          B("\x02" "000011TF000ck\x03"), B("\x02" "000011VQ000V1.23ck0\x03"),
                          B("\x02" "000011TX00017x\nname\nck0\x03"), B("\x02" "000011BS0009600\nck0\x03"),
                          B("\x02" "000011DR000a\nb\nModbus\n3\n14\n7\nck0\x03"),
                          B("\x02" "000011DL000x\nPLC\n2\nck0\x03image\x02\xFF\xFF\xFF" "0123456"),
                          B("\x02" "000011DC000skip\x05" "a\nbb\n\x07" "ck0\x03")}});
    protocols.push_back({"PPP", Make<PppDecoder>, 0x0E,
                         {testing::PppFrame(testing::Concat({Hex("FF 03 00 21"), IpTcp("abc}~")})),
                          Hex("7E FF 03 C0 21 01 01 00 04 AA BB 7E"), Hex("7E 21 45 00 11 22 AA BB 7E"),
                          testing::PppFrame(testing::UncompressedTcpBody(testing::TcpPacket{}, 3)),
                          testing::PppFrame(testing::CompressedTcpBody(Hex("0F 12 34"), "data"))}});
    protocols.push_back({"ModbusRtu", Make<ModbusRtuDecoder>, 0x0A,
                         {Hex("01 03 00 00 00 0A C5 CD"), WithCrc(Hex("01 03 04 00 0A 01 02")),
                          WithCrc(Hex("11 01 02 CD 01")), WithCrc(Hex("11 05 00 AC FF 00")),
                          WithCrc(Hex("11 10 00 01 00 02 04 00 0A 01 02")), WithCrc(Hex("11 10 00 01 00 02")),
                          WithCrc(Hex("11 83 02")), WithCrc(Hex("11 07"))}});
    protocols.push_back({"Ip", Make<IpDecoder>, 0x0A,
                         {IpTcp("hello"), IpTcp(kModbusTcpData), IpTcp(""),
                          Hex("45 00 00 1D 12 34 40 00 40 11 00 00 0A 00 00 01 C0 A8 01 14 13 88 00 35 00 09 00 00 71")}});
    protocols.push_back({"ModbusTcp", Make<ModbusTcpDecoder>, 0x0A,
                         {B(kModbusTcpData), Hex("00 01 00 00 00 07 01 03 04 00 0A 01 02"),
                          Hex("00 05 00 00 00 06 11 05 00 AC FF 00"), Hex("00 01 00 00 00 03 01 83 02"),
                          Hex("00 05 00 00 00 0B 11 10 00 01 00 02 04 00 0A 01 02"),
                          Hex("00 05 00 00 00 06 11 10 00 01 00 02")}});
    return protocols;
}

// Units in a random order with random bytes between them, some of them
// bytes that units start with, and some units changed or cut short.
std::vector<uint8_t> Capture(const Protocol& protocol, uint32_t seed)
{
    // A self-contained xorshift generator: a given seed always yields the same capture, so a
    // failing seed from the trace can be replayed.
    uint32_t state = seed * 2654435761u + 1;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // Half of the gap bytes come from this list and half are lowercase letters. Bytes that units
    // start with therefore also turn up between units, where nextCandidate has to stop.
    static const uint8_t kSpecial[] = {0x7E, 0x7D, 0x45, 0x00, 0x02, 0x03, 0x06, 0x15, 0x04, 0x0A, 0x05, 0x07, 0x01, 0x83};
    std::vector<uint8_t> capture;
    for (int i = 0; i < 200; ++i) {
        auto unit = protocol.units[next() % protocol.units.size()];
        // One unit in four has one byte overwritten, and one in eight is cut to between 0 and size
        // - 1 bytes.
        if (next() % 4 == 0)
            unit[next() % unit.size()] = uint8_t(next());
        if (next() % 8 == 0)
            unit.resize(next() % unit.size());
        capture.insert(capture.end(), unit.begin(), unit.end());
        // A gap of 0 to 11 bytes follows each unit.
        for (uint32_t gap = next() % 12; gap-- > 0;)
            capture.push_back(next() % 2 ? kSpecial[next() % sizeof kSpecial] : uint8_t('a' + next() % 26));
    }
    return capture;
}

class CandidateContract : public ::testing::TestWithParam<Protocol> {};

TEST_P(CandidateContract, SkippingGivesWhatEveryPositionGives)
{
    const Protocol& protocol = GetParam();
    // Two separate instances, so the skipping run and the reference run never share decoder state.
    const auto skipping = protocol.make(), reference = protocol.make();
    EveryPosition everyPosition(*reference);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        const auto capture = Capture(protocol, seed);
        std::vector<uint8_t> attrs(capture.size());
        // Attributes differ from position to position (i * 37 + seed), so a stretch that is
        // shifted or copied with the wrong attributes shows up in the attrs comparison.
        for (size_t i = 0; i < attrs.size(); ++i)
            attrs[i] = uint8_t(i * 37 + seed);
        for (uint32_t level = 0; level <= 3; ++level) {
            // No cancel, then cancels early, half-way and at the end.
            for (size_t cancelAt : {0, 1, 7, 500, 1000}) {
                SCOPED_TRACE(::testing::Message() << "seed " << seed << " level " << level << " cancel " << cancelAt);
                const auto expected =
                    testing::Decode(everyPosition, capture, level, 0, attrs, cancelAt, protocol.abortedAttr);
                const auto decoded = testing::Decode(*skipping, capture, level, 0, attrs, cancelAt, protocol.abortedAttr);
                // The ASSERTs stop at the first mismatch, and SCOPED_TRACE reports which seed,
                // level and cancel point produced it.
                ASSERT_EQ(decoded.ok, expected.ok);
                ASSERT_EQ(decoded.text, expected.text);
                ASSERT_EQ(decoded.attrs, expected.attrs);
            }
        }
    }
}

// The lambda names each instance after its protocol, e.g.
// Decoders/CandidateContract.SkippingGivesWhatEveryPositionGives/PPP.
INSTANTIATE_TEST_SUITE_P(Decoders, CandidateContract, ::testing::ValuesIn(Protocols()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace decoders
