/*
 * Tests the tag reader protocol. ColetorRXU gathers frames from reads cut anywhere, CodigoRXU
 * takes a tag code from a frame, and LeituraConvertida and ParRXU build the texts sent on. Recebe
 * returns the frames each read completes, a frame running from '(' to ')' with 'R' as its third
 * character.
 */
#include "dvq/protocol/tag_reader.h"

#include <gtest/gtest.h>

namespace {

using dvq::protocol::CodigoRXU;
using dvq::protocol::ColetorRXU;

TEST(TagReaderTest, FramesFromReadsOfAnyCut)
{
    const struct {
        const char* caso;
        std::vector<std::string> leituras;
        std::vector<std::string> frames;
    } casos[] = {
        {"one frame", {"(1R0123456789ABCDEF)"}, {"(1R0123456789ABCDEF)"}},
        {"cut in three reads", {"(1R0123", "456789AB", "CDEF99)"}, {"(1R0123456789ABCDEF99)"}},
        {"two in one read", {"(1R0123456789ABCDEF)(2R1111222233334444)"},
         {"(1R0123456789ABCDEF)", "(2R1111222233334444)"}},
        {"noise before the first (", {"xx)zz(1R0123456789ABCDEF)"}, {"(1R0123456789ABCDEF)"}},
        {"third character not R", {"(1X0123456789ABCDEF)"}, {}},
        {"a new ( restarts a frame", {"(1R01(2R1111222233334444)"}, {"(2R1111222233334444)"}},
        {"a ) without R stays in the buffer; the next ( still starts a frame",
         {"(1Q)", "(1R0123456789ABCDEF)"}, {"(1R0123456789ABCDEF)"}},
        {"short frame is still a frame, refused by the code", {"(1R12)"}, {"(1R12)"}},
        {"buffer kept after a frame: a second ) ends it again",
         {"(1R0123456789ABCDEF)", "x)"}, {"(1R0123456789ABCDEF)", "(1R0123456789ABCDEF)x)"}},
    };
    // Each case gets a fresh collector, so text left in one case's buffer cannot reach the next.
    // Frames from every read are gathered in order.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        ColetorRXU coletor;
        std::vector<std::string> frames;
        for (const std::string& leitura : caso.leituras)
            for (std::string& frame : coletor.Recebe(leitura))
                frames.push_back(std::move(frame));
        EXPECT_EQ(frames, caso.frames);
    }
}

TEST(TagReaderTest, TagCodeMustBeSixteenHexDigits)
{
    const struct {
        const char* frame;
        std::optional<std::string> codigo;
    } casos[] = {
        {"(1R0123456789ABCDEF)", "0123456789ABCDEF"},
        {"(1R0123456789abcdefXYZ)", "0123456789abcdef"},
        {"(1R0123456789ABCDE)", std::nullopt},
        {"(1R0123456789ABCDEG)", std::nullopt},
        {"(1R 123456789ABCDEF)", std::nullopt},
        {"(1R)", std::nullopt},
    };
    // The code is the sixteen characters after "(1R", hexadecimal in either case, and characters
    // after them are ignored. Fewer than sixteen, or any non-hex character among them, gives no
    // code.
    for (const auto& caso : casos)
        EXPECT_EQ(CodigoRXU(caso.frame), caso.codigo) << caso.frame;
}

TEST(TagReaderTest, ConvertedReadAndDirectStorePair)
{
    // The first number is written with four digits and the other three with two. So 5, 14, 7 and 3
    // become "0005140703" after the code, with no closing parenthesis.
    EXPECT_EQ(dvq::protocol::LeituraConvertida("0123456789ABCDEF", 5, 14, 7, 3), "(#0123456789ABCDEF0005140703");
    const struct {
        char tipo;
        bool b, t, l;
        const char* par;
    } casos[] = {
        {'7', true, false, false, "27"}, {'1', true, false, false, "01"}, {'F', true, true, true, "0F"},
        {'4', true, true, true, "A4"},   {'6', false, false, true, "86"}, {'E', true, true, false, "6E"},
        {'9', false, false, true, "89"}, {'3', false, true, false, "03"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(dvq::protocol::ParRXU(caso.tipo, caso.b, caso.t, caso.l), caso.par) << caso.tipo;
}

}  // namespace
