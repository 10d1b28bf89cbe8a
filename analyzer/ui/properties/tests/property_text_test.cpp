// The property lists' texts: how typed values are read and how values are
// shown. Character codes are read as the C library's sscanf reads them,
// except that nothing outside 0..255 is taken.
#include "analyzer/options/option_ids.h"
#include "analyzer/ui/properties/property_text.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace analyzer {
namespace {

// The forms tried in order, each with sscanf: the value of the first that
// converts.
std::optional<unsigned> SscanfCharacterCode(const std::string& text)
{
    // Tried in this order: hex first, so that %u does not read "0x41" as 0 and ignore the rest;
    // then one quoted character; then a plain decimal.
    unsigned value = 0;
    char c = 0;
    const char* s = text.c_str();
    // %02X reads at most two hex digits, so "0x123" converts as 0x12, 18, and the 3 is left
    // unread. %X also skips blanks, so "0x 41" still gives 0x41.
    if (std::sscanf(s, "0x%02X", &value) == 1 || std::sscanf(s, "0X%02X", &value) == 1)
        return value;
    // sscanf counts the %c conversion before it tries the closing quote, so "'A" gives 'A' and
    // "''" gives the quote character itself, 39. The unsigned char cast keeps bytes above 127 in
    // 128..255.
    if (std::sscanf(s, "'%c'", &c) == 1 || std::sscanf(s, "\"%c\"", &c) == 1)
        return static_cast<unsigned char>(c);
    // %u accepts leading blanks and a sign, so " 65" and "+65" give 65. With a 32-bit unsigned,
    // "-1" wraps to 4294967295. "65abc" stops at the letter.
    if (std::sscanf(s, "%u", &value) == 1)
        return value;
    return std::nullopt;
}

// A bare sign, letters or the empty text give no value. The last check only asks that a number too
// long for the result stays large, and it dereferences on the assumption that a value comes back.
TEST(LeadingDecimal, ReadsTheNumberAtTheStartAndStopsAtTheFirstOtherCharacter)
{
    EXPECT_EQ(ParseLeadingDecimal("250ms"), 250);
    EXPECT_EQ(ParseLeadingDecimal("  -12x"), -12);
    EXPECT_EQ(ParseLeadingDecimal("+7"), 7);
    EXPECT_EQ(ParseLeadingDecimal("0"), 0);
    EXPECT_EQ(ParseLeadingDecimal(""), std::nullopt);
    EXPECT_EQ(ParseLeadingDecimal("abc"), std::nullopt);
    EXPECT_EQ(ParseLeadingDecimal("-"), std::nullopt);
    EXPECT_GT(*ParseLeadingDecimal("99999999999999999999999"), 900);
}

TEST(CharacterCodeText, ReadsWhatSscanfReadsAndRefusesWhatIsNoByte)
{
    const char* texts[] = {
        "65",  "0x41",  "0X41",  "'A'",  "\"A\"", "'A",    "0x123", "0XfF", "0x 41", "0x1G", " 65",
        "+65", "65abc", "0",     "255",  "0x",    "''",    "\"\"\"", "'",    "\"",    "",     "abc",
        "x41", "-1",    "256",   "300",  "0x-1",  "-0x41", "1e3",   "0x00", "007",
    };
    for (const char* text : texts) {
        const auto oracle = SscanfCharacterCode(text);
        const auto read = ParseCharacterCode(text);
        // With no oracle value the text must be refused outright.
        if (!oracle) {
            EXPECT_FALSE(read) << '"' << text << '"';
        } else if (*oracle <= 255) {
            // Inside 0..255 both readers must agree exactly: "0x41", "'A'" and "65" all give 65.
            ASSERT_TRUE(read) << '"' << text << '"';
            EXPECT_EQ(*read, static_cast<std::int64_t>(*oracle)) << '"' << text << '"';
        } else {
            // sscanf gives a large number (a negative one wraps): ours is
            // outside 0..255 as well, for the list to refuse.
            ASSERT_TRUE(read) << '"' << text << '"';
            // "-1" (wrapped by %u), "256" and "300" land here. Any value outside 0..255 passes,
            // whatever its sign.
            EXPECT_TRUE(*read < 0 || *read > 255) << '"' << text << "\" read as " << *read;
        }
    }
}

TEST(CharacterCodeText, ANumberTooLargeForSscanfStaysTooLargeInsteadOfWrapping)
{
    // sscanf's %u wraps 2^32 to 0; that must never become a NUL character.
    for (const char* text : {"4294967296", "4294967361", "99999999999999999999"}) {
        // 4294967361 is 2^32 + 65, so a wrapping read would turn it into 65, 'A'. Each of these
        // texts must come back above 255.
        const auto read = ParseCharacterCode(text);
        ASSERT_TRUE(read) << text;
        EXPECT_GT(*read, 255) << text;
    }
}

TEST(CharacterCodeText, ShowsDecimalHexAndAVisibleCharacter)
{
    // The caret letter is the code plus 64: 17 gives 81, 'Q', and 13 gives 77, 'M'. Zero shows
    // empty quotes with single spaces, while the other rows put two spaces between fields.
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {0, "0 0x00 ''"},
        {65, "65  0x41  'A'"},
        {17, "17  0x11  'Q'"},   // control codes show their caret letter
        {13, "13  0x0D  'M'"},
        {255, "255  0xFF  '\xc3\xbf'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharacterCodeText(c.value), c.text) << c.value;
}

TEST(NumberText, DigitsOnlyAndTheEmptyText)
{
    // The empty text counts as a number. A sign, a blank or a decimal point makes the text not
    // one.
    const struct {
        const char* text;
        bool number;
    } cases[] = {{"", true}, {"0", true}, {"65535", true}, {"12a", false}, {"-3", false}, {" 1", false},
                 {"1.5", false}, {"+1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsNumberText(c.text), c.number) << '"' << c.text << '"';
}

TEST(NumberText, TheLargestValueIsWhatTheUserOfTheOptionCarries)
{
    // Both ports top out at 65535. The row size and the inactivity timeout top out at 2147483647,
    // the largest 32-bit signed value.
    EXPECT_EQ(NumberOptionMaximum(OPTION_REMOTE_PORT_NUMBER), 65535u);
    EXPECT_EQ(NumberOptionMaximum(OPTION_LOCAL_PORT_NUMBER), 65535u);
    EXPECT_EQ(NumberOptionMaximum(OPTION_NUMBER_OF_BYTES_ROW), 2147483647u);
    EXPECT_EQ(NumberOptionMaximum(OPTION_CLIENT_INACTIVITY_TIMEOUT), 2147483647u);
}

TEST(IpAddressText, FourNumbersFrom0To255)
{
    // Each of the four parts takes one to three digits, up to 255. "010" passes with its leading
    // zero, "0001" and "1234" fail on length, and a trailing blank or an empty part fails.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"127.0.0.1", true},     {"0.0.0.0", true},    {"255.255.255.255", true}, {"010.1.1.1", true},
        {"256.0.0.1", false},    {"1.2.3.999", false}, {"1.2.3", false},          {"1.2.3.4.5", false},
        {"1..2.3", false},       {".1.2.3", false},    {"1.2.3.", false},         {"localhost", false},
        {"", false},             {"1.2.3.4 ", false},  {"1234.1.1.1", false},     {"0001.1.1.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIpAddressText(c.text), c.valid) << '"' << c.text << '"';
}

// Units step by 1024 and the number is cut, not rounded. 1000 * 1024 + 512 is 1024512 bytes, which
// is 1000.5 KB and shows as 1000 KB. TB is the last unit, so 5000 TB stays in TB.
TEST(MemorySizeText, TheLargestUnitInWhichTheNumberStaysBelow1024)
{
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0  bytes"},
        {999, "999  bytes"},
        {1000, "1000  bytes"},
        {1023, "1023  bytes"},
        {1024, "1  KB"},
        {1023 * 1024, "1023  KB"},
        {1000 * 1024 + 512, "1000  KB"},
        {268435456, "256  MB"},
        {std::uint64_t{1023} << 20, "1023  MB"},
        {std::uint64_t{8} << 30, "8  GB"},
        {std::uint64_t{3} << 40, "3  TB"},
        {std::uint64_t{5000} << 40, "5000  TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemorySizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace analyzer
