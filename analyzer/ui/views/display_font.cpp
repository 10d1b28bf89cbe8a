/*
 * Builds the fixed-pitch font that data views draw bytes with, and the glyph lookups they draw
 * through. Every byte value maps to a visible character: control bytes become letters, and gaps in
 * the code page become a middle dot. Create uses the face named in the option only when it is
 * fixed-pitch and has a glyph for all those characters plus the hex digits, "x" and "*"; otherwise
 * it uses the packaged face. It then caches the glyph of each byte and digit, the cell width and
 * the line height.
 */
#include "analyzer/ui/views/display_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QtMath>

#include <cstdlib>

namespace analyzer {
namespace {

// Windows-1252 from 0x80 to 0x9F; 0 where the code page has no character.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
constexpr char16_t kMiddleDot = 0x00B7;

QString AllVisibleCharacters()
{
    QString text;
    for (int byte = 0; byte < 256; ++byte)
        text += QChar(DisplayFont::VisibleCharacter(static_cast<std::uint8_t>(byte)));
    // The 256 byte characters, then 16 digits, then "x" and "*"; Create reads the glyphs at 256 to
    // 273 by these positions.
    return text + QStringLiteral("0123456789ABCDEFx*");
}

bool HasEveryGlyph(const QRawFont& raw)
{
    if (!raw.isValid())
        return false;
    const QList<quint32> glyphs = raw.glyphIndexesForString(AllVisibleCharacters());
    for (quint32 glyph : glyphs)
        if (glyph == 0)
            return false;
    return true;
}

// "Face, size": the face is the text before the first comma, the size the
// number after it (leading blanks skipped, trailing text ignored).
void SplitOption(const std::string& text, std::string& face, int& points)
{
    const auto comma = text.find(',');
    face = text.substr(0, comma);
    // Example: "Courier New, 10" gives the face "Courier New" and 10 points; with no comma the
    // size is 0, which Create turns into 12.
    points = comma == std::string::npos ? 0 : std::atoi(text.c_str() + comma + 1);
}

}  // namespace

char16_t DisplayFont::VisibleCharacter(std::uint8_t byte)
{
    // Example: 0x01 shows as "A" and 0x00 as "@".
    if (byte < 0x20)
        return static_cast<char16_t>(byte + 0x40);
    if (byte == 0x7F)
        return u'?';
    if (byte < 0x7F)
        return byte;
    // A byte with no character in the code page, such as 0x81, shows as a middle dot.
    if (byte < 0xA0)
        return kHighControls[byte - 0x80] ? kHighControls[byte - 0x80] : kMiddleDot;
    if (byte == 0xA0 || byte == 0xAD)
        return kMiddleDot;
    return byte;
}

bool DisplayFont::IsControlForm(std::uint8_t byte)
{
    if (byte < 0x20 || byte == 0x7F || byte == 0xA0 || byte == 0xAD)
        return true;
    // True for exactly the bytes drawn as another character: those below 0x20, 0x7F, 0xA0, 0xAD,
    // and the gaps between 0x80 and 0x9F.
    return byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] == 0;
}

void DisplayFont::Create(const std::string& optionText, double dotsPerInchY)
{
    std::string face;
    int points = 0;
    SplitOption(optionText, face, points);
    if (points <= 0)
        points = 12;
    // Example: 12 points at 96 dots per inch gives 16 pixels; height_ keeps the value negated.
    const int pixels = static_cast<int>(dotsPerInchY * points / 72);
    height_ = -pixels;

    const QString wanted = QString::fromStdString(face).trimmed();
    const bool ownFace = wanted.compare("TRZ Large", Qt::CaseInsensitive) == 0 ||
                         wanted.compare("TRZ", Qt::CaseInsensitive) == 0;
    QFont font(ownFace ? QString(kPackagedFace) : wanted);
    font.setPixelSize(pixels > 0 ? pixels : 1);
    font.setHintingPreference(QFont::PreferFullHinting);
    QRawFont raw = QRawFont::fromFont(font);
    // The two TRZ names always take the packaged face, and so does any face that is not
    // fixed-pitch or lacks a glyph.
    if (ownFace || !QFontInfo(font).fixedPitch() || !HasEveryGlyph(raw)) {
        font.setFamily(kPackagedFace);
        raw = QRawFont::fromFont(font);
    }
    font_ = font;
    raw_ = raw;

    const QList<quint32> glyphs = raw_.glyphIndexesForString(AllVisibleCharacters());
    // The loops stop at the glyph list's length, so a shorter list leaves the rest of the tables
    // as they were.
    for (std::size_t i = 0; i < 256 && i < static_cast<std::size_t>(glyphs.size()); ++i)
        byteGlyphs_[i] = glyphs[static_cast<qsizetype>(i)];
    for (std::size_t i = 0; i < 16 && 256 + i < static_cast<std::size_t>(glyphs.size()); ++i)
        digitGlyphs_[i] = glyphs[static_cast<qsizetype>(256 + i)];
    if (glyphs.size() >= 256 + 18) {
        letterX_ = glyphs[256 + 16];
        star_ = glyphs[256 + 17];
    }
    const QList<QPointF> advances = raw_.advancesForGlyphIndexes(QList<quint32>{digitGlyphs_[0]});
    // The advance of the "0" glyph gives the cell width; if it is not positive, half the pixel
    // size is used, with a minimum of 1.
    cellWidth_ = advances.isEmpty() ? 0 : qRound(advances.first().x());
    if (cellWidth_ <= 0)
        cellWidth_ = qMax(1, pixels / 2);
    ascent_ = qCeil(raw_.ascent());
    // Never below 1, so row arithmetic does not divide by zero.
    lineHeight_ = qMax(1, ascent_ + qCeil(raw_.descent()));
    created_ = true;
}

}  // namespace analyzer
