/*
 * Tests conversion between UTF-8 and Windows-1252 and the character-counting helpers. Mapped
 * characters convert both ways, and characters without a Windows-1252 form or malformed UTF-8
 * become '?'. Each of the 256 bytes survives a round trip, and long texts convert whole.
 * Cp1252Length, PadRight and PadLeft count characters rather than bytes.
 */
#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(Cp1252, ConvertsBothWays)
{
    struct Case { const char* utf8; std::string cp1252; };
    // The case with U+0081 and its neighbours shows that a byte with no Windows-1252 character
    // maps to the code point of the same number and back. That mapping is what lets
    // EveryByteSurvivesARoundTrip hold.
    const Case cases[] = {
        {"Preço", "Pre\xE7o"},
        {"Calendário", "Calend\xE1rio"},
        {"Técnico Tarvolen", "T\xE9" "cnico Tarvolen"},
        {"€ ‚ ƒ „ … ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ",
         "\x80 \x82 \x83 \x84 \x85 \x89 \x8A \x8B \x8C \x8E \x91 \x92 \x93 \x94 \x95 \x96 \x97 "
         "\x98 \x99 \x9A \x9B \x9C \x9E \x9F"},
        {"\u00A0ÿ", "\xA0\xFF"},
        {"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
    }
}

TEST(Cp1252, CharactersWithoutAFormBecomeOneQuestionMarkEach)
{
    struct Case { std::string utf8; std::string cp1252; };
    // Broken input is replaced per byte: a cut two-byte sequence gives one '?', a cut three-byte
    // sequence two, and an overlong or surrogate form one per byte. A well-formed four-byte
    // character outside the 16-bit range gives a single '?'.
    const Case cases[] = {
        {"Ā", "?"},
        {"a日本b", "a??b"},
        {"\xF0\x9F\x98\x80!", "?!"},           // a character outside the 16-bit range
        {"\xFF", "?"},                          // not UTF-8
        {"ok\xC3", "ok?"},                      // cut in the middle of "ç"
        {"\xE2\x82", "??"},                     // cut in the middle of "€"
        {"\xC0\xAF", "??"},                     // overlong form of "/"
        {"\xED\xA0\x80", "???"},                // a surrogate half
        {"x\xC3(y", "x?(y"},                    // a broken sequence does not eat the next character
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, LongTextsConvertWhole)
{
    // 5000 repetitions of a four-character text give 20000 Windows-1252 bytes, checking that the
    // whole text is converted and not just a prefix.
    std::string utf8;
    for (int i = 0; i < 5000; ++i)
        utf8 += "ção€";
    const std::string cp = Utf8ToCp1252(utf8);
    ASSERT_EQ(cp.size(), 20000u);
    EXPECT_EQ(Cp1252ToUtf8(cp), utf8);
}

TEST(Cp1252, LengthAndPaddingCountCharactersNotBytes)
{
    struct Case { const char* utf8; std::size_t length; };
    const Case cases[] = {{"Preço", 5}, {"Calendário", 10}, {"€", 1}, {"日本", 2}, {"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252Length(c.utf8), c.length) << c.utf8;
        EXPECT_EQ(Cp1252Length(PadRight(c.utf8, 12)), 12u) << c.utf8;
        EXPECT_EQ(Cp1252Length(PadLeft(c.utf8, 12)), 12u) << c.utf8;
    }
    // Padding never truncates, so a text already at or past the width comes back unchanged.
    // PadLeft takes the fill character as its third argument.
    EXPECT_EQ(PadRight("Preço", 8), "Preço   ");
    EXPECT_EQ(PadLeft("Preço", 8, '0'), "000Preço");
    EXPECT_EQ(PadRight("Calendário", 4), "Calendário");
    EXPECT_EQ(PadLeft("Calendário", 10), "Calendário");
}
