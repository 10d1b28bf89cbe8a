/*
 * Checks the font the data views draw with: every byte value must map to a glyph with a drawn
 * outline, each byte has a fixed visible character and control-form flag, and the face-and-size
 * option text becomes a pixel height at a given DPI. Faces that are missing, and the program's own
 * face names, resolve to the packaged monospace face.
 */
#include "analyzer/ui/views/display_font.h"

#include <QFontInfo>
#include <QPainterPath>

#include <gtest/gtest.h>

using namespace analyzer;

// A glyph index of 0 fails for any byte. The space is the only byte allowed an empty outline; the
// sixteen digits, the star and the letter x must all be drawn.
TEST(DisplayFont, EveryByteValueHasAVisibleGlyph)
{
    DisplayFont font;
    font.Create("TRZ Large, 12", 96);
    ASSERT_TRUE(font.IsCreated());
    for (int byte = 0; byte < 256; ++byte) {
        const quint32 glyph = font.ByteGlyph(static_cast<std::uint8_t>(byte));
        EXPECT_NE(glyph, 0u) << byte;
        if (byte != ' ') {
            EXPECT_FALSE(font.Raw().pathForGlyph(glyph).isEmpty()) << "blank glyph for " << byte;
        }
    }
    for (int digit = 0; digit < 16; ++digit)
        EXPECT_FALSE(font.Raw().pathForGlyph(font.DigitGlyph(digit)).isEmpty()) << digit;
    EXPECT_FALSE(font.Raw().pathForGlyph(font.StarGlyph()).isEmpty());
    EXPECT_FALSE(font.Raw().pathForGlyph(font.LetterXGlyph()).isEmpty());
}

// The cases sit at both ends of the control and printable ranges, so a shifted range boundary
// changes at least one expected character or flag.
TEST(DisplayFont, VisibleFormsOfTheByteValues)
{
    const struct {
        std::uint8_t byte; char16_t shown; bool control;
    } cases[] = {
        {0x00, u'@', true},  {0x0D, u'M', true},   {0x0A, u'J', true},   {0x1B, u'[', true},
        {0x1F, u'_', true},  {0x20, u' ', false},  {0x41, u'A', false},  {0x7E, u'~', false},
        {0x7F, u'?', true},  {0x80, 0x20AC, false}, {0x81, 0x00B7, true}, {0x8D, 0x00B7, true},
        {0x9F, 0x0178, false}, {0xA0, 0x00B7, true}, {0xAD, 0x00B7, true}, {0xB7, 0x00B7, false},
        {0xE9, 0x00E9, false}, {0xFF, 0x00FF, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayFont::VisibleCharacter(c.byte), c.shown) << int(c.byte);
        EXPECT_EQ(DisplayFont::IsControlForm(c.byte), c.control) << int(c.byte);
    }
}

// The height is negative and scales the point size by dpi/72. "TRZ Large, 12" at 96 dpi gives 12 *
// 96 / 72 = 16, stored as -16. At 120 dpi it gives 20. Eleven points at 96 dpi give 14.67, which
// is expected as -14, so the fraction is dropped.
TEST(DisplayFont, FaceAndSizeFromTheOption)
{
    const struct {
        const char* option; double dpi; int height;
    } cases[] = {
        {"TRZ Large, 12", 96, -16}, {"TRZ, 9", 96, -12}, {"TRZ Large,10", 72, -10},
        {"TRZ Large, 12", 120, -20}, {"No Such Face, 11", 96, -14},
        // Without a usable size the option's default size holds.
        {"TRZ Large", 96, -16}, {"TRZ Large, big", 96, -16},
    };
    for (const auto& c : cases) {
        DisplayFont font;
        font.Create(c.option, c.dpi);
        EXPECT_EQ(font.Height(), c.height) << c.option;
        // Faces that are not there, and the program's own, are drawn with
        // the packaged monospace face.
        EXPECT_EQ(QFontInfo(font.Font()).family(), QString(DisplayFont::kPackagedFace)) << c.option;
        EXPECT_GT(font.CellWidth(), 0) << c.option;
        // The height is negative, so the line must be at least as tall as its absolute value.
        EXPECT_GE(font.LineHeight(), -c.height) << c.option;
    }
}
