/*
 * Table tests for the RTU decoder: each case runs bytes through testing::Decode and compares the
 * whole text, covering requests, responses, retries, echoes, exceptions and frames that fail. Rtu
 * appends a computed CRC so that cases can be written without one. The Hex cases carry a fixed
 * CRC, as in the station-1 read request. A last test checks how the frame's attribute bytes reach
 * the text.
 */
#include <gtest/gtest.h>

#include "decoder_frame/checksums.h"
#include "decoder_testing.h"
#include "modbus/modbus_rtu.h"

namespace decoders {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::Hex;

// A frame from its hex bytes with the CRC appended, low byte first.
std::vector<uint8_t> Rtu(std::string_view hex)
{
    auto b = Hex(hex);
    const uint16_t crc = ModbusCrc16(b.data(), b.size());
    // The cast keeps the low eight bits, so this line pushes the CRC's low byte and the next line
    // its high byte.
    b.push_back(static_cast<uint8_t>(crc));
    b.push_back(static_cast<uint8_t>(crc >> 8));
    return b;
}

// name is both the printed case and the test name. input is the whole capture. text is the
// decoder's complete output for it.
struct Case {
    const char* name;
    std::vector<uint8_t> input;
    std::string text;
};

// Makes gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ModbusRtuFrames : public ::testing::TestWithParam<Case> {};

TEST_P(ModbusRtuFrames, DecodeToTheirTexts)
{
    // A new decoder for each case, so state such as a request waiting for its answer cannot carry
    // over from an earlier case.
    ModbusRtuDecoder decoder;
    const auto r = testing::Decode(decoder, GetParam().input);
    // When decoding fails, the text is not compared.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, GetParam().text);
}

// Text of the request 01 03 00 00 00 0A: station 1, function 3, address 0 and count 0x000A = 10.
// It ends in a blank, which the cases rely on when another frame's text follows.
const std::string kRead10 = "Read multiple registers (FC3) station: 1 address: 0 count: 10 ";

// Worked bits: CD is 11001101 and is shown lowest bit first as 10110011, and 01 as 10000000; the
// discrete-input byte AC reads 0 0 1 1 0 1 0 1 in the same way. Forced coils show only as many
// bits as both the count and the bytes hold: count 10 with two bytes gives 10 bits, count 32 with
// one byte gives 8. Registers pair their bytes high first, so FF FF is 65535 and 12 34 is 4660,
// and an odd trailing byte is dropped. Frames that fail are expected back as Bytes of their raw
// input.
INSTANTIATE_TEST_SUITE_P(
    Rtu, ModbusRtuFrames,
    ::testing::Values(
        Case{"ReadRequest", Hex("01 03 00 00 00 0A C5 CD"), kRead10},
        Case{"ReadRegistersResponse",
             Concat({Hex("01 03 00 00 00 0A C5 CD"),
                     Rtu("01 03 14 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 FF FF 12 34")}),
             kRead10 + "Data: 1 2 3 4 5 6 7 8 65535 4660 "},
        // The slave did not answer and the master asked again: a response
        // was expected, but the CRC shows a request.
        Case{"SameRequestTwice", Concat({Hex("01 03 00 00 00 0A C5 CD"), Hex("01 03 00 00 00 0A C5 CD")}),
             kRead10 + kRead10},
        Case{"RetriesThenTheAnswer",
             Concat({Hex("01 03 00 00 00 0A C5 CD"), Hex("01 03 00 00 00 0A C5 CD"), Hex("01 03 00 00 00 0A C5 CD"),
                     Rtu("01 03 14 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 FF FF 12 34"),
                     Rtu("01 01 00 13 00 0A")}),
             kRead10 + kRead10 + kRead10 + "Data: 1 2 3 4 5 6 7 8 65535 4660 " +
                 "Read Coils (FC1) station: 1 address: 19 count: 10 "},
        Case{"RetriesThenAnException",
             Concat({Hex("01 03 00 00 00 0A C5 CD"), Hex("01 03 00 00 00 0A C5 CD"), Hex("01 83 02 C0 F1")}),
             kRead10 + kRead10 + "Exception: ILLEGAL DATA ADDRESS (0x02) "},
        // A request unanswered, then another station's: both requests.
        Case{"TimeOutThenTheNextStation", Concat({Hex("01 03 00 00 00 0A C5 CD"), Rtu("02 01 00 13 00 0A")}),
             kRead10 + "Read Coils (FC1) station: 2 address: 19 count: 10 "},
        // The capture began after the request: the answer still decodes.
        Case{"AnswerWithoutItsRequest", Rtu("01 03 04 00 01 00 02"), "Data: 1 2 "},
        // Write-multiple: request after request, response after response.
        Case{"WriteRegistersRepeated",
             Concat({Rtu("11 10 00 01 00 02 04 00 0A 01 02"), Rtu("11 10 00 01 00 02 04 00 0A 01 02"),
                     Rtu("11 10 00 01 00 02")}),
             "Write multiple registers (FC 16) station: 17 address: 1 count: 2  data: 10 258 "
             "Write multiple registers (FC 16) station: 17 address: 1 count: 2  data: 10 258 OK"},
        // A text that ends in a value is kept apart from the next frame's.
        Case{"CoilWriteAndItsEcho", Concat({Rtu("11 05 00 AC FF 00"), Rtu("11 05 00 AC FF 00")}),
             "Write coil (FC 5) station: 17 address: 172 data: ON Write coil (FC 5) station: 17 address: 172 data: ON"},
        Case{"RegisterWriteEchoThenARequest",
             Concat({Rtu("11 06 00 01 01 02"), Rtu("11 06 00 01 01 02"), Hex("01 03 00 00 00 0A C5 CD")}),
             "Write single register (FC 6) station: 17 address: 1 data: 258 "
             "Write single register (FC 6) station: 17 address: 1 data: 258 " + kRead10},
        Case{"WriteRegistersOkThenARequest",
             Concat({Rtu("11 10 00 01 00 02 04 00 0A 01 02"), Rtu("11 10 00 01 00 02"), Hex("01 03 00 00 00 0A C5 CD")}),
             "Write multiple registers (FC 16) station: 17 address: 1 count: 2  data: 10 258 OK " + kRead10},
        // Raw bytes between two frames are their own separation.
        Case{"CoilWriteThenNoiseThenItsEcho", Concat({Rtu("11 05 00 AC 00 00"), Hex("41"), Rtu("11 05 00 AC 00 00")}),
             "Write coil (FC 5) station: 17 address: 172 data: OFFAWrite coil (FC 5) station: 17 address: 172 data: OFF"},
        Case{"ResponseCountPastTheEnd",
             Concat({Hex("01 03 00 00 00 0A C5 CD"), Hex("01 03 14 00 01")}),
             kRead10 + Bytes(Hex("01 03 14 00 01"))},
        Case{"Exception", Concat({Hex("01 03 00 00 00 0A C5 CD"), Hex("01 83 02 C0 F1")}),
             kRead10 + "Exception: ILLEGAL DATA ADDRESS (0x02) "},
        // The CRC tells an exception even when no request was seen.
        Case{"ReadExceptionWithoutRequest", Hex("01 83 02 C0 F1"), "Exception: ILLEGAL DATA ADDRESS (0x02) "},
        Case{"UnknownExceptionCode", Rtu("11 85 09"), "Exception: 9 "},
        Case{"MisspelledExceptionText", Rtu("11 86 01"), "Exception: ILLEGAL FUNCTlON (0x01) "},
        Case{"CoilOn", Rtu("11 05 00 AC FF 00"), "Write coil (FC 5) station: 17 address: 172 data: ON"},
        Case{"CoilOff", Rtu("11 05 00 AC 00 00"), "Write coil (FC 5) station: 17 address: 172 data: OFF"},
        Case{"CoilError", Rtu("11 05 00 AC 12 34"),
             "Write coil (FC 5) station: 17 address: 172 data: ERROR"},
        Case{"RequestAndEchoAlike", Concat({Rtu("11 06 00 01 00 03"), Rtu("11 06 00 01 00 03")}),
             "Write single register (FC 6) station: 17 address: 1 data: 3 "
             "Write single register (FC 6) station: 17 address: 1 data: 3"},
        Case{"ExceptionStatus", Concat({Rtu("11 07"), Rtu("11 07 6D")}),
             "Read exception status (FC 7) station: 17 Data: 109 "},
        Case{"ForceCoilsBoundByCoilCount", Concat({Rtu("11 0F 00 13 00 0A 02 CD 01"), Rtu("11 0F 00 13 00 0A")}),
             "Force multiple coils (FC 15) station: 17 address: 19 count: 10  data:  1 0 1 1 0 0 1 1 1 0 OK"},
        Case{"ForceCoilsBoundByByteCount", Rtu("11 0F 00 13 00 20 01 05"),
             "Force multiple coils (FC 15) station: 17 address: 19 count: 32  data:  1 0 1 0 0 0 0 0"},
        Case{"WriteRegisters", Concat({Rtu("11 10 00 01 00 02 04 00 0A 01 02"), Rtu("11 10 00 01 00 02")}),
             "Write multiple registers (FC 16) station: 17 address: 1 count: 2  data: 10 258 OK"},
        Case{"CoilsResponse", Concat({Rtu("11 01 00 13 00 0A"), Rtu("11 01 02 CD 01")}),
             "Read Coils (FC1) station: 17 address: 19 count: 10 Data: 10110011 10000000"},
        Case{"DiscretesResponse", Concat({Rtu("11 02 00 C4 00 08"), Rtu("11 02 01 AC")}),
             "Read input discretes (FC 2) station: 17 address: 196 count: 8 Data: 0 0 1 1 0 1 0 1    "},
        Case{"InputRegistersOddByteCount", Concat({Rtu("11 04 00 08 00 01"), Rtu("11 04 03 00 0A FF")}),
             "Read input registers (FC 4) station: 17 address: 8 count: 1 Data: 10 "},
        Case{"WrongCrc", Hex("01 03 00 00 00 0A C5 CE"), Bytes(Hex("01 03 00 00 00 0A C5 CE"))},
        Case{"TruncatedAtTheEnd", Hex("01 03 00 00 00 0A C5"), Bytes(Hex("01 03 00 00 00 0A C5"))},
        Case{"MultipleRequestCountPastTheEnd", Hex("11 10 00 01 00 02 FF 00"), Bytes(Hex("11 10 00 01 00 02 FF 00"))},
        Case{"Empty", Hex(""), ""}),
    [](const auto& info) { return info.param.name; });

// Every text piece starts with the frame's first attribute; the rest of the
// piece loses the row and colour bits.
TEST(ModbusRtu, EachPieceCarriesTheFrameAttribute)
{
    ModbusRtuDecoder decoder;
    auto input = Hex("01 03 00 00 00 0A C5 CD");
    // Every input byte gets attribute 0x01 except the first, which gets 0x09, so the first
    // attribute can be told apart from the rest.
    std::vector<uint8_t> attrs(input.size(), 0x01);
    attrs[0] = 0x09;
    const auto r = testing::Decode(decoder, input, 0, 0, attrs);
    const std::string first = "Read multiple registers (FC3) station: 1 ";
    ASSERT_EQ(r.text, kRead10);
    EXPECT_EQ(r.attrs[0], 0x09);
    EXPECT_EQ(r.attrs[1], 0x01);
    // The address part begins at first.size(), so it is the start of a new piece and carries 0x09
    // again, while the byte after it carries 0x01.
    EXPECT_EQ(r.attrs[first.size()], 0x09);
    EXPECT_EQ(r.attrs[first.size() + 1], 0x01);
}

}  // namespace
}  // namespace decoders
