/*
 * Checks the Modbus function table against its own rules: every row's name carries its code,
 * FindFunction agrees with a scan of Functions() for all 256 byte values, and every exception text
 * ends in its code in hex. A Pieces sink joins the pieces a handler gives with "|", so each piece
 * boundary shows in one string, and Show runs a handler on a Message built around a test PDU. The
 * parameterised cases pick a row by code, then its request or response handler, and compare the
 * joined pieces.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "modbus_functions/function_table.h"

namespace modbus {
namespace {

// Pieces joined with "|", so that where one ends shows in the text.
class Pieces : public TextSink {
public:
    // Pieces does not override pieces(), so TextSink::pieces hands it each start of a PieceText as
    // a call of its own, and each call adds one separator.
    void piece(std::string_view text) override
    {
        if (!text_.empty())
            text_ += '|';
        text_.append(text);
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Two hex digits per byte, pairs one blank apart, stepping by 3: "03 04" gives 0x03 and 0x04; a
// lone trailing digit is ignored.
std::vector<uint8_t> Hex(std::string_view hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
        bytes.push_back(uint8_t(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

std::string Show(const Handler& handler, std::string_view name, const std::vector<uint8_t>& pdu)
{
    Pieces pieces;
    // Every handler sees unit 17 labelled "station", so texts that show the unit read "station: 17
    // ".
    handler.show({name, "station", 17, pdu.data(), pdu.size()}, pieces);
    return pieces.text();
}

// A row's name carries its own code, so two rows cannot swap names unseen.
TEST(ModbusFunctions, NamesCarryTheirCodes)
{
    for (const Function& f : Functions()) {
        const std::string code = std::to_string(f.code);
        // Both spellings the table uses are accepted, "(FC1) " and "(FC 1) ".
        EXPECT_TRUE(f.name.find("(FC" + code + ") ") != std::string_view::npos ||
                    f.name.find("(FC " + code + ") ") != std::string_view::npos)
            << f.name;
    }
}

TEST(ModbusFunctions, EveryCodeFindsItsRowOrNone)
{
    // Codes without a row stay null, so the loop below also checks that every gap in the table,
    // and every code from 0x80 up, finds nothing.
    std::vector<const Function*> byCode(256, nullptr);
    for (const Function& f : Functions())
        byCode[f.code] = &f;
    for (unsigned code = 0; code < 256; ++code)
        EXPECT_EQ(FindFunction(uint8_t(code)), byCode[code]) << code;
    for (const Function& f : Functions())
        EXPECT_EQ(FindFunction(uint8_t(f.code | 0x80)), nullptr) << "exception of " << unsigned(f.code);
}

TEST(ModbusFunctions, ExceptionTextsCarryTheirCodes)
{
    for (unsigned code = 0; code < 256; ++code) {
        const std::string_view name = ExceptionName(uint8_t(code));
        if (name.empty())
            continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, "(0x%02X) ", code);
        // The last seven characters, as "(0x0A) " for code 10, in the table's upper-case hex
        // digits.
        EXPECT_EQ(name.substr(name.size() - 7), hex);
    }
}

TEST(ModbusFunctions, ExceptionWithoutTextShowsItsCode)
{
    Pieces pieces;
    // Code 9 has no text, so its decimal value and a blank follow as a second piece.
    ShowException(9, pieces);
    EXPECT_EQ(pieces.text(), "Exception: |9 ");
}

struct Case {
    const char* name;
    uint8_t code;
    bool response;
    std::vector<uint8_t> pdu;
    std::string pieces;
};

// gtest then prints a failing case by its name rather than by its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ModbusHandlers : public ::testing::TestWithParam<Case> {};

TEST_P(ModbusHandlers, ShowTheirPieces)
{
    const Case& c = GetParam();
    const Function* f = FindFunction(c.code);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Show(c.response ? f->response : f->request, f->name, c.pdu), c.pieces);
}

// Coil and discrete bits run least significant first: CD is 11001101 and shows as 1 0 1 1 0 0 1 1.
// Force coils shows the smaller of the coil count and the byte count times 8: count 10 with 2
// bytes gives 10 bits, and count 32 with 1 byte gives only the 8 bits of 05.
INSTANTIATE_TEST_SUITE_P(
    Table, ModbusHandlers,
    ::testing::Values(
        Case{"ReadCoilsRequest", 1, false, Hex("01 00 13 00 0A"),
             "Read Coils (FC1) station: 17 |address: 19 count: 10 "},
        Case{"Coils", 1, true, Hex("01 02 CD 01"), "Data:| |1|0|1|1|0|0|1|1| |1|0|0|0|0|0|0|0"},
        Case{"Discretes", 2, true, Hex("02 01 AC"), "Data: |0 |0 |1 |1 |0 |1 |0 |1 |   "},
        Case{"HoldingRegisters", 3, true, Hex("03 04 00 0A FF FF"), "Data: |10 |65535 "},
        Case{"InputRegistersOddByte", 4, true, Hex("04 03 00 0A FF"), "Data: |10 "},
        // A count past the message's end shows what the message holds.
        Case{"RegistersCountPastTheEnd", 3, true, Hex("03 08 00 0A"), "Data: |10 "},
        Case{"CoilOn", 5, false, Hex("05 00 AC FF 00"), "Write coil (FC 5) station: 17 |address: 172 data: ON"},
        Case{"CoilOffEcho", 5, true, Hex("05 00 AC 00 00"), "Write coil (FC 5) station: 17 |address: 172 data: OFF"},
        Case{"CoilNeitherOnNorOff", 5, false, Hex("05 00 AC 12 34"),
             "Write coil (FC 5) station: 17 |address: 172 data: ERROR"},
        Case{"Register", 6, false, Hex("06 FF FF 12 34"),
             "Write single register (FC 6) station: 17 |address: 65535 data: 4660"},
        Case{"ExceptionStatusRequest", 7, false, Hex("07"), "Read exception status (FC 7) station: 17 "},
        Case{"ExceptionStatus", 7, true, Hex("07 FF"), "Data: 255 "},
        Case{"ForceCoilsBoundByCoilCount", 15, false, Hex("0F 00 13 00 0A 02 CD 01"),
             "Force multiple coils (FC 15) station: 17 |address: 19 count: 10 | data: | |1| |0| |1| |1| |0| |0| |1| |1| |1| |0"},
        Case{"ForceCoilsBoundByByteCount", 15, false, Hex("0F 00 13 00 20 01 05"),
             "Force multiple coils (FC 15) station: 17 |address: 19 count: 32 | data: | |1| |0| |1| |0| |0| |0| |0| |0"},
        Case{"ForceCoilsResponse", 15, true, Hex("0F 00 13 00 0A"), "OK"},
        Case{"WriteRegisters", 16, false, Hex("10 00 01 00 02 04 00 0A 01 02"),
             "Write multiple registers (FC 16) station: 17 |address: 1 count: 2 | data: |10 |258 "},
        Case{"WriteRegistersResponse", 16, true, Hex("10 00 01 00 02"), "OK"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the exception code at pdu[1] is shown, so the name passed stays empty; 83 and 86 are
// functions 3 and 6 with 0x80 set.
TEST(ModbusFunctions, ExceptionResponseShowsTheExceptionCode)
{
    EXPECT_EQ(Show(kExceptionResponse, "", Hex("83 02")), "Exception: |ILLEGAL DATA ADDRESS (0x02) ");
    EXPECT_EQ(Show(kExceptionResponse, "", Hex("86 01")), "Exception: |ILLEGAL FUNCTlON (0x01) ");
}

}  // namespace
}  // namespace modbus
