/*
 * Tests the framing helpers: AdicionaCheck wraps a body in parentheses and appends a two-digit hex
 * checksum. SomaCheck gives that checksum, and ValidaChecksum and CheckResposta judge whole
 * replies. The nozzle helpers turn a channel and a nozzle into a two-character code and back. Each
 * case is a small table run through a parameterised suite.
 */
#include "dvq/protocol/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "dvq/protocol/nozzle.h"

namespace dvq::protocol {
namespace {

struct FrameCase {
    std::string body;
    std::string frame;
};

class AdicionaCheckTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(AdicionaCheckTest, FramesBody)
{
    EXPECT_EQ(AdicionaCheck(GetParam().body), GetParam().frame);
}

// Worked sums: "?A" is 0x3F + 0x41 = 0x80, giving "(?A80)". "&T04$" sums to 0x102 and keeps only
// 02. The empty body sums to 0 and gives "(00)".
INSTANTIATE_TEST_SUITE_P(
    Frames, AdicionaCheckTest,
    ::testing::Values(
        // The constants the managers keep already framed.
        FrameCase{"?A", "(?A80)"}, FrameCase{"&T99N", "(&T99N3A)"},
        FrameCase{"&LP0000", "(&LP000082)"},
        // Parentheses anywhere in the input are dropped, not summed.
        FrameCase{"(&S)", "(&S79)"}, FrameCase{"&S", "(&S79)"}, FrameCase{"&(S", "(&S79)"},
        FrameCase{"()&S()", "(&S79)"},
        // A sum below 16 still gives two digits.
        FrameCase{"&T04$", "(&T04$02)"}, FrameCase{"&004F", "(&004F00)"},
        // Carries past 8 bits are dropped; digits are upper case.
        FrameCase{"&P041234567", "(&P04123456746)"}, FrameCase{"&T04L", "(&T04L2A)"},
        FrameCase{"", "(00)"}));

TEST(SomaCheckTest, SumsEightBitCodesIncludingHighCharacters)
{
    EXPECT_EQ(SomaCheck("?A"), 0x80);
    EXPECT_EQ(SomaCheck("(?A)"), 0x80);
    // 0xFF + 0x02 = 0x101, and only the low byte 01 remains. The byte 0xFF counts as 255, not as a
    // negative char.
    EXPECT_EQ(SomaCheck(std::string("\xFF\x02", 2)), 0x01);
}

struct ChecksumCase {
    std::string reply;
    bool valid;
};

class ValidaChecksumTest : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(ValidaChecksumTest, AcceptsOnlyItsOwnFrame)
{
    EXPECT_EQ(ValidaChecksum(GetParam().reply), GetParam().valid) << GetParam().reply;
}

// "(0)" has no room for two checksum digits. "(&(S79)" is refused although its non-parenthesis
// characters sum to 0x79, because the frame is compared whole. Forty-eight '0' characters sum to
// 48 × 0x30 = 0x900, whose low byte is 00.
INSTANTIATE_TEST_SUITE_P(
    Replies, ValidaChecksumTest,
    ::testing::Values(ChecksumCase{"(?A80)", true}, ChecksumCase{"(?A81)", false},
                      // The controller writes upper case; the frame is compared whole.
                      ChecksumCase{"(&T04L2a)", false}, ChecksumCase{"(&T04L2A)", true},
                      // A never-written record slot carries a good checksum.
                      ChecksumCase{"(" + std::string(50, '0') + ")", true},
                      ChecksumCase{"(?A80", false}, ChecksumCase{"?A80)", false},
                      ChecksumCase{"(&(S79)", false}, ChecksumCase{"(00)", true},
                      ChecksumCase{"(0)", false}, ChecksumCase{"", false}));

TEST(CheckRespostaTest, WantsBothParentheses)
{
    // Only the outer parentheses are checked here, whatever lies between them.
    EXPECT_TRUE(CheckResposta("(0)"));
    EXPECT_TRUE(CheckResposta("()"));
    EXPECT_FALSE(CheckResposta("("));
    EXPECT_FALSE(CheckResposta(")"));
    EXPECT_FALSE(CheckResposta("(&S"));
    EXPECT_FALSE(CheckResposta(""));
}

TEST(NozzleCodeTest, CoversEveryChannelAndNozzle)
{
    // The expected codes fit 4 × channel + nozzle − 1 in hex: (3,3) gives 14, "0E", and (8,4)
    // gives 35, "23".
    EXPECT_EQ(CodigoBico(1, 1), "04");
    EXPECT_EQ(CodigoBico(3, 3), "0E");
    EXPECT_EQ(CodigoBico(8, 4), "23");
    for (int canal = 1; canal <= kCanais; ++canal)
        for (int bico = 1; bico <= kBicosPorCanal; ++bico)
            EXPECT_EQ(PosicaoDoCodigo(*CodigoBico(canal, bico)), (PosicaoBico{canal, bico}));
    EXPECT_EQ(TextoListaBico(8, 4), "23 - C:8 E:4");
}

TEST(NozzleCodeTest, RefusesWhatNamesNoNozzle)
{
    EXPECT_FALSE(CodigoBico(0, 1));
    EXPECT_FALSE(CodigoBico(9, 1));
    EXPECT_FALSE(CodigoBico(1, 5));
    // "03" and "24" sit just below and above the codes that CodigoBico yields. One-character and
    // three-character codes are refused as well.
    for (const char* code : {"03", "24", "FF", "4", "004", "G4", ""})
        EXPECT_FALSE(PosicaoDoCodigo(code)) << code;
}

TEST(NozzleCodeTest, TypedNozzleTakesTwoCharactersWithOneLeadingZero)
{
    // A single typed character gets a leading zero. Longer input keeps its first two characters,
    // so a list entry yields its code.
    EXPECT_EQ(BicoDigitado("4"), "04");
    EXPECT_EQ(BicoDigitado("04 - C:1 E:1"), "04");
    EXPECT_EQ(BicoDigitado("1F"), "1F");
    EXPECT_EQ(BicoDigitado(""), "");
}

}  // namespace
}  // namespace dvq::protocol
