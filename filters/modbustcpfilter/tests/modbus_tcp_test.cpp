/*
 * Decodes Modbus TCP byte streams and compares the text produced with what each frame should read
 * as. A table of named cases runs one at a time, each through a fresh decoder. Bytes that fail the
 * header's checks come back as themselves, copied as text. A separate test gives bytes attributes
 * to show that information text from an earlier decoder never starts a frame, while a frame right
 * after it still does.
 */
#include <gtest/gtest.h>

#include "decoder_testing.h"
#include "modbus_tcp.h"

namespace decoders {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::Hex;

struct Case {
    const char* name;
    std::vector<uint8_t> input;
    std::string text;
};

// Lets gtest name a failing case by its name alone.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ModbusTcpFrames : public ::testing::TestWithParam<Case> {};

// Worked values: the response data 00 0A 01 02 reads as 10 and 258. Coil bytes CD 01 are read
// lowest bit first, which gives 1 0 1 1 0 0 1 1 and then 1 0 for ten coils.
TEST_P(ModbusTcpFrames, DecodeToTheirTexts)
{
    ModbusTcpDecoder decoder;
    const auto r = testing::Decode(decoder, GetParam().input);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, GetParam().text);
}

const std::string kRead10 = "Read multiple registers (FC3) Unit ID: 1 address: 0 count: 10 ";
// The length 00 06 counts the unit, the function and the four bytes of address and count after it.
const auto kRequest = Hex("00 01 00 00 00 06 01 03 00 00 00 0A");

// Rejected headers: LengthFieldDisagrees says 7 where 6 bytes follow, and ProtocolNotZero has 1
// where 0 belongs. ResponsePastTheEnd says 7 but only five bytes remain, and the last two cases
// end before a frame is complete. Each of these is expected back as its bytes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Tcp, ModbusTcpFrames,
    ::testing::Values(
        Case{"ReadRequest", kRequest, kRead10},
        Case{"ReadResponse", Concat({kRequest, Hex("00 01 00 00 00 07 01 03 04 00 0A 01 02")}),
             kRead10 + "Data: 10 258 "},
        // A response is expected after the request; the header's length
        // shows the repeated request for what it is.
        Case{"RequestTwice", Concat({kRequest, kRequest}), kRead10 + kRead10},
        Case{"LengthFieldDisagrees", Hex("00 01 00 00 00 07 01 03 00 00 00 0A"),
             Bytes(Hex("00 01 00 00 00 07 01 03 00 00 00 0A"))},
        // Any transaction number starts a frame: 0x0200, 0x0300, 0x0600 and 0xFFFF too.
        Case{"Transaction0200", Hex("02 00 00 00 00 06 01 03 00 00 00 0A"), kRead10},
        Case{"Transaction0300", Hex("03 00 00 00 00 06 01 03 00 00 00 0A"), kRead10},
        Case{"Transaction0600", Hex("06 00 00 00 00 06 01 03 00 00 00 0A"), kRead10},
        Case{"TransactionFFFF", Hex("FF FF 00 00 00 06 01 03 00 00 00 0A"), kRead10},
        Case{"Transaction0002", Hex("00 02 00 00 00 06 01 03 00 00 00 0A"), kRead10},
        Case{"Transaction0100", Hex("01 00 00 00 00 06 01 03 00 00 00 0A"), kRead10},
        Case{"ProtocolNotZero", Hex("00 01 00 01 00 06 01 03 00 00 00 0A"),
             Bytes(Hex("00 01 00 01 00 06 01 03 00 00 00 0A"))},
        Case{"Exception", Concat({kRequest, Hex("00 01 00 00 00 03 01 83 02")}),
             kRead10 + "Exception: ILLEGAL DATA ADDRESS (0x02) "},
        Case{"ResponsePastTheEnd", Concat({kRequest, Hex("00 07 00 00 00 07 01 03 04 00 0A")}),
             kRead10 + Bytes(Hex("00 07 00 00 00 07 01 03 04 00 0A"))},
        Case{"WriteCoil", Hex("00 05 00 00 00 06 11 05 00 AC FF 00"),
             "Write coil (FC 5) Unit ID: 17 address: 172 data: ON"},
        Case{"WriteRegister", Hex("00 05 00 00 00 06 11 06 00 01 00 03"),
             "Write single register (FC 6) Unit ID: 17 address: 1 data: 3"},
        Case{"ExceptionStatus", Hex("00 05 00 00 00 02 11 07 00 05 00 00 00 03 11 07 6D"),
             "Read exception status (FC 7) Unit ID: 17 Data: 109 "},
        Case{"WriteRegisters",
             Hex("00 05 00 00 00 0B 11 10 00 01 00 02 04 00 0A 01 02 00 05 00 00 00 06 11 10 00 01 00 02"),
             "Write multiple registers (FC 16) Unit ID: 17 address: 1 count: 2  data: 10 258 OK"},
        Case{"ForceCoils",
             Hex("00 05 00 00 00 09 11 0F 00 13 00 0A 02 CD 01 00 05 00 00 00 06 11 0F 00 13 00 0A"),
             "Force multiple coils (FC 15) Unit ID: 17 address: 19 count: 10  data:  1 0 1 1 0 0 1 1 1 0 OK"},
        // The response's successor must not be read as its byte count.
        Case{"WriteRegistersResponseThenRequest",
             Hex("00 05 00 00 00 06 11 10 00 01 00 02 00 06 00 00 00 06 11 03 00 00 00 01"),
             "OK Read multiple registers (FC3) Unit ID: 17 address: 0 count: 1 "},
        Case{"HeaderAtTheEnd", Hex("00 01 00 00 00 06 01"), Bytes(Hex("00 01 00 00 00 06 01"))},
        Case{"ShortAtTheEnd", Hex("00 01 00"), Bytes(Hex("00 01 00"))}),
    [](const auto& info) { return info.param.name; });

// Information text that an earlier decoder wrote never starts a frame, and
// the frame right after it decodes whatever its transaction number.
TEST(ModbusTcp, TextNeverStartsAFrame)
{
    const auto frame = Hex("02 00 00 00 00 06 01 03 00 00 00 0A");
    // Attribute 0x02 on every byte marks the whole frame as earlier text, so it must come out as
    // copied bytes.
    std::vector<uint8_t> attrs(frame.size(), 0x02);
    ModbusTcpDecoder decoder;
    auto r = testing::Decode(decoder, frame, 0, 0, attrs);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, Bytes(frame)) << "the same bytes as text are copied";

    // "* TCP" text ending in bytes that look like a header's start, then the frame.
    const std::string line = "* TCP 502 -> 40100 ";
    std::vector<uint8_t> input(line.begin(), line.end());
    // Searching for a header's zero bytes steps back two from these onto the text's final "0 ",
    // which mayStart refuses because of its attribute.
    input.insert(input.end(), {0x00, 0x00});
    attrs.assign(input.size(), 0x02);
    input.insert(input.end(), frame.begin(), frame.end());
    // Only the frame's bytes get 0x01, so its first byte is the first place a header may start.
    attrs.resize(input.size(), 0x01);
    r = testing::Decode(decoder, input, 0, 0, attrs);
    ASSERT_TRUE(r.ok);
    // The text and the two zero bytes pass through unchanged; the frame still decodes though its
    // transaction begins with 0x02.
    EXPECT_EQ(r.text, line + Bytes(Hex("00 00")) + kRead10);
}

}  // namespace
}  // namespace decoders
