#pragma once
// The one display font of the data views and its cell metrics. The option
// "Font" names a face and a size in points ("TRZ Large, 12"); the program's
// own faces "TRZ Large" and "TRZ", and any face that is not a fixed-pitch
// font with a glyph for every byte, are drawn with the packaged DejaVu Sans
// Mono.
//
// Every byte value has a visible glyph in the ASCII cells: printable ASCII
// as itself, 0x80-0xFF as the Windows-1252 character, the control codes
// 0x00-0x1F as the letter of their caret notation (CR = ^M is 'M', NUL is
// '@'), DEL as '?', and the seven high bytes Windows-1252 leaves without a
// visible character (0x81, 0x8D, 0x8F, 0x90, 0x9D, no-break space 0xA0, soft
// hyphen 0xAD) as the middle dot. Control forms are drawn on a tinted cell so
// that they never read as the printable character.
#include <QFont>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <string>

namespace analyzer {

class DisplayFont {
public:
    // The face that stands in for the program's own faces.
    static constexpr const char* kPackagedFace = "DejaVu Sans Mono";

    // Makes the font from the text of the option "Font" at the screen's
    // vertical dots per inch.
    void Create(const std::string& optionText, double dotsPerInchY);
    bool IsCreated() const { return created_; }

    const QFont& Font() const { return font_; }
    const QRawFont& Raw() const { return raw_; }
    // The negative pixel height the font was asked for.
    int Height() const { return height_; }
    int CellWidth() const { return cellWidth_; }
    int LineHeight() const { return lineHeight_; }
    // From a cell's top to the text's base line.
    int Ascent() const { return ascent_; }

    // The glyph drawn for a byte in the ASCII cells.
    quint32 ByteGlyph(std::uint8_t byte) const { return byteGlyphs_[byte]; }
    // Glyphs of the hexadecimal digits, "x" and "*".
    quint32 DigitGlyph(int value) const { return digitGlyphs_[static_cast<std::size_t>(value & 15)]; }
    quint32 LetterXGlyph() const { return letterX_; }
    quint32 StarGlyph() const { return star_; }

    // The character that stands for a byte, and whether it is a control
    // form drawn on a tinted cell.
    static char16_t VisibleCharacter(std::uint8_t byte);
    static bool IsControlForm(std::uint8_t byte);

private:
    bool created_ = false;
    QFont font_;
    QRawFont raw_;
    int height_ = 0;
    int cellWidth_ = 8;
    int lineHeight_ = 16;
    int ascent_ = 12;
    std::array<quint32, 256> byteGlyphs_{};
    std::array<quint32, 16> digitGlyphs_{};
    quint32 letterX_ = 0;
    quint32 star_ = 0;
};

}  // namespace analyzer
