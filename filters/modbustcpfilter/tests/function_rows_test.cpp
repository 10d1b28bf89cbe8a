// Every row of the Modbus function table, on each transport's framing: its request,
// its response and an exception after a second request decode to what the
// row's handlers show, piece by piece, in the order the expectation allows;
// and every exception text, in both decoders.
#include <gtest/gtest.h>

#include "decoder_frame/checksums.h"
#include "decoder_testing.h"
#include "modbus/modbus_rtu.h"
#include "modbus_functions/function_table.h"
#include "modbus_tcp.h"

namespace decoders {
namespace {

constexpr uint8_t kUnit = 17;
// Row and colour bits set, so that where a piece starts shows in the output.
constexpr uint8_t kAttr = 0x0D;

std::vector<uint8_t> RtuFrame(const std::vector<uint8_t>& pdu)
{
    std::vector<uint8_t> frame{kUnit};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    const uint16_t crc = ModbusCrc16(frame.data(), frame.size());
    frame.push_back(uint8_t(crc));
    frame.push_back(uint8_t(crc >> 8));
    return frame;
}

std::vector<uint8_t> TcpFrame(const std::vector<uint8_t>& pdu)
{
    const size_t length = pdu.size() + 1;
    std::vector<uint8_t> frame{0x00, 0x01, 0x00, 0x00, uint8_t(length >> 8), uint8_t(length), kUnit};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return frame;
}

// A function part of the handler's layout; counted data is four bytes.
std::vector<uint8_t> Pdu(uint8_t code, const modbus::Handler& handler)
{
    std::vector<uint8_t> pdu{code};
    for (size_t i = 1; i < handler.length; ++i)
        pdu.push_back(uint8_t(0x11 * i));
    if (handler.countAt != 0) {
        pdu[handler.countAt] = 4;
        pdu.insert(pdu.end(), {0xCD, 0x01, 0x02, 0x03});
    }
    return pdu;
}

// The output a piece makes: its first byte with the frame's attribute, the
// rest without the row and colour bits. A frame whose text ends in a value
// is kept apart from the next frame's by a blank.
class ExpectedOutput : public modbus::TextSink {
public:
    void nextFrame()
    {
        if (!text_.empty() && text_.back() != ' ') {
            text_ += ' ';
            attrs_.push_back(uint8_t(kAttr & kAttrFollowingMask));
        }
    }
    void piece(std::string_view text) override
    {
        for (size_t i = 0; i < text.size(); ++i) {
            text_ += text[i];
            attrs_.push_back(i == 0 ? kAttr : uint8_t(kAttr & kAttrFollowingMask));
        }
    }
    std::string text_;
    std::vector<uint8_t> attrs_;
};

const ModbusRtuFraming kRtu;
const ModbusTcpFraming kTcp;

struct Transport {
    const char* name;
    const ModbusFraming* framing;
    std::vector<uint8_t> (*frame)(const std::vector<uint8_t>& pdu);
};

void PrintTo(const Transport& t, std::ostream* os) { *os << t.name; }

class ModbusFunctionRows : public ::testing::TestWithParam<Transport> {};

TEST_P(ModbusFunctionRows, DecodeToTheirHandlersTexts)
{
    const Transport& t = GetParam();
    ModbusDecoder decoder(*t.framing);
    for (const modbus::Function& f : modbus::Functions()) {
        SCOPED_TRACE(std::string(f.name));
        const auto request = Pdu(f.code, f.request);
        const auto response = Pdu(f.code, f.response);
        const std::vector<uint8_t> exception{uint8_t(f.code | 0x80), 0x02};

        ExpectedOutput expected;
        const auto show = [&](const modbus::Handler& handler, const std::vector<uint8_t>& pdu) {
            expected.nextFrame();
            handler.show({f.name, t.framing->unitLabel(), kUnit, pdu.data(), pdu.size()}, expected);
        };
        show(f.request, request);
        show(f.response, response);
        show(f.request, request);
        show(modbus::kExceptionResponse, exception);

        const auto input = testing::Concat({t.frame(request), t.frame(response), t.frame(request), t.frame(exception)});
        const auto decoded = testing::Decode(decoder, input, 0, kAttr);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.text, expected.text_);
        EXPECT_EQ(decoded.attrs, expected.attrs_);
    }
}

INSTANTIATE_TEST_SUITE_P(Modbus, ModbusFunctionRows,
                         ::testing::Values(Transport{"rtu", &kRtu, RtuFrame}, Transport{"tcp", &kTcp, TcpFrame}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExceptionCase {
    uint8_t code;
    const char* text;
};

// Every exception text as the analyzer has always shown it, four with a
// lower-case "l" in place of an "I", and codes without a text shown as
// numbers.
constexpr ExceptionCase kExceptions[] = {
    {1, "ILLEGAL FUNCTlON (0x01) "},
    {2, "ILLEGAL DATA ADDRESS (0x02) "},
    {3, "ILLEGAL DATA VALUE (0x03) "},
    {4, "ILLEGAL RESPONSE LENGTH (0x04) "},
    {5, "ACKNOWLEDGE (0x05) "},
    {6, "SLAVE DEVlCE BUSY (0x06) "},
    {7, "NEGATlVE ACKNOWLEDGE (0x07) "},
    {8, "MEMORY PARlTY ERROR (0x08) "},
    {10, "GATEWAY PATH UNAVAILABLE (0x0A) "},
    {11, "GATEWAY TARGET DEVICE FAILED TO RESPOND (0x0B) "},
    {0, "0 "},
    {9, "9 "},
    {12, "12 "},
    {255, "255 "},
};

// An exception to a write (0x86) answers in either state, so each code
// stands alone.
TEST_P(ModbusFunctionRows, ExceptionTexts)
{
    const Transport& t = GetParam();
    ModbusDecoder decoder(*t.framing);
    for (const ExceptionCase& c : kExceptions) {
        SCOPED_TRACE(int(c.code));
        const auto decoded = testing::Decode(decoder, t.frame({0x86, c.code}), 0, kAttr);
        ASSERT_TRUE(decoded.ok);
        const std::string exception = "Exception: ";
        EXPECT_EQ(decoded.text, exception + c.text);
        std::vector<uint8_t> attrs(decoded.text.size(), uint8_t(kAttr & kAttrFollowingMask));
        attrs[0] = attrs[exception.size()] = kAttr;
        EXPECT_EQ(decoded.attrs, attrs);
    }
}

}  // namespace
}  // namespace decoders
