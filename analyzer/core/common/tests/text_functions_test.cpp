/*
 * Tests the text helpers: lookup in the string table and its 99-character cut, the system error
 * text with its fallback form, and hex conversion of single bytes, pairs and whole texts. It also
 * covers event code names and the one-line description of a byte at an index. Each test runs a
 * table of cases and names the failing case in its message.
 */
#include "analyzer/common/event_code.h"
#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace analyzer;

TEST(StringTable, GivesTextsByIdAndNothingForUnknownIds)
{
    // Ids outside the table, including 0 and negative ones, give an empty string instead of
    // failing.
    const struct { int id; const char* text; } cases[] = {
        {143, "Program error   -   "}, {266, "Error"}, {341, "This is not a text."}, {104, "Serial, Send/Recieve"},
        {242, "C&lear"}, {247, "Error loading language DLL"}, {313, "filter"}, {57345, "Ready"},
        {0, ""}, {-1, ""}, {99999, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadResString(c.id), c.text) << c.id;
}

TEST(StringTable, CutsLongTextsToTheirFirst99Characters)
{
    // Id 358 holds a text longer than 99 characters, so the result shows where the cut falls.
    const std::string text = LoadResString(358);
    EXPECT_EQ(text.size(), 99u);
    EXPECT_EQ(text, std::string("Your processor seems to step down in frequency. This will affect timestamps. "
                                "Do you want TRZ to fake a CPU load of 100% to get correct timestamps ?")
                        .substr(0, 99));
}

TEST(SystemErrorText, GivesTheSystemTextOrTheUnknownForm)
{
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    // The fallback prints the code as eight hex digits and its low 16 bits in decimal: 0x1234ABCD
    // & 0xFFFF is 0xABCD, which is 43981, and 100000 is 0x186A0, whose low half 0x86A0 is 34464.
    EXPECT_EQ(SystemErrorText(0x1234ABCDu), "Unknown error 0x1234abcd (43981) ");
    EXPECT_EQ(SystemErrorText(100000), "Unknown error 0x000186a0 (34464) ");
    EXPECT_EQ(SystemErrorText(5000), "Unknown error 0x00001388 (5000) ");
}

TEST(HexText, ByteToHexIsTwoUpperCaseDigits)
{
    const struct { std::uint8_t byte; const char* text; } cases[] = {{0x00, "00"}, {0x0A, "0A"}, {0xFF, "FF"}, {0x7E, "7E"}};
    for (const auto& c : cases) {
        // The buffer starts as 'x' so the check sees that both characters were written; a
        // two-character buffer has no room for a terminator.
        char out[2] = {'x', 'x'};
        EXPECT_TRUE(ByteToHexText(out, c.byte));
        EXPECT_EQ(std::string(out, 2), c.text);
    }
}

TEST(HexText, PairToByteTakesBothCasesOnly)
{
    const struct { const char* pair; bool ok; std::uint8_t byte; } cases[] = {
        {"0a", true, 0x0A}, {"Ff", true, 0xFF}, {"00", true, 0}, {"g0", false, 0x55}, {"0 ", false, 0x55},
        {" 1", false, 0x55},
    };
    for (const auto& c : cases) {
        // 0x55 shows that a failed pair leaves the byte untouched.
        std::uint8_t byte = 0x55;
        EXPECT_EQ(HexPairToByte(c.pair, byte), c.ok) << c.pair;
        EXPECT_EQ(byte, c.byte) << c.pair;
    }
}

TEST(HexText, TextToBytesConvertsOnlyWellFormedTexts)
{
    // A converting text is pairs, each followed by a single space, where the space after the last
    // pair may be left off once there is more than one pair; a lone "0a" needs its space. On
    // success the text is replaced by the bytes; on failure it is left as it was.
    const struct { std::string text; bool converts; std::string result; } cases[] = {
        {"0a 1B ff", true, "\x0a\x1b\xff"},
        {"0a 1B ff ", true, "\x0a\x1b\xff"},
        {"41 42 43", true, "ABC"},
        {"00 00", true, std::string("\0\0", 2)},
        {"0a 1B f", false, "0a 1B f"},
        {"0a1b", false, "0a1b"},
        {" 0a 1b", false, " 0a 1b"},
        {"0a  1b", false, "0a  1b"},
        {"0g 1b", false, "0g 1b"},
        {"0a", false, "0a"},
        {"", false, ""},
        {"0a ", true, "\x0a"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(HexTextToBytes(text), c.converts) << '"' << c.text << '"';
        EXPECT_EQ(text, c.result) << '"' << c.text << '"';
    }
}

TEST(EventCodes, NamedCodesAppendTheirTextOthersNothing)
{
    const struct { int code; const char* name; } cases[] = {
        {EVT_BREAK_SET, "Break set"}, {EVT_CTS_SET, "CTS set"}, {EVT_DCD_RESET, "DCD reset"},
        {EVT_PORT_OPENED, "Port opened"}, {EVT_PORT_CLOSED, "Port closed"}, {EVT_BAUDRATE_SET, "Baudrate set"},
        {EVT_PORT_PARAMETERS_SET, "Port parameters set"}, {EVT_XON_SET, "XON set"},
        {0, ""}, {17, ""}, {32, ""}, {37, ""}, {255, ""},
    };
    for (const auto& c : cases) {
        // The prefix checks that the name is appended to the text, not written over it.
        std::string text = "x: ";
        EventCodeName(text, static_cast<std::uint8_t>(c.code));
        EXPECT_EQ(text, std::string("x: ") + c.name) << c.code;
    }
}

TEST(ByteInfo, DescribesValueAddressAndEvent)
{
    // addressFormat 0 prints the index in hex and 1 prints it in decimal. An event byte is
    // described only by its event name, or by nothing when the code has no name. Other bytes show
    // decimal and hex and, in some cases, the character: 0x0D, '&' and 0 show none, while 0x07
    // under ATTR_INFO and 0xE9 do, 0xE9 as UTF-8.
    const struct {
        std::uint64_t index; std::uint8_t byte; DataAttr attr; int addressFormat; std::string text;
    } cases[] = {
        {16, 0x41, 0, 0, "Byte 0x10 = 65 0x41 'A'"},
        {16, 0x41, 0, 1, "Byte 16 = 65 0x41 'A'"},
        {255, 0x0D, ATTR_SENT, 0, "Byte 0xFF = 13 0x0D"},
        {0, '&', 0, 1, "Byte 0 = 38 0x26"},
        {0, 0, 0, 1, "Byte 0 = 0 0x00"},
        {3, 7, ATTR_EVENT_BYTE, 1, "Byte 3 = CTS set"},
        {3, 7, ATTR_EVENT_BYTE | ATTR_SENT, 1, "Byte 3 = CTS set"},
        {3, 20, ATTR_EVENT_BYTE, 1, "Byte 3 = "},
        {3, 7, ATTR_INFO, 1, "Byte 3 = 7 0x07 '\x07'"},
        {1, 0xE9, 0, 1, "Byte 1 = 233 0xE9 '\xC3\xA9'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatByteInfo(c.index, c.byte, c.attr, c.addressFormat), c.text);
}
