#include "analyzer/document/rtf_file.h"

#include "platform/files/replace_file.h"

namespace analyzer {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// How a character goes into the text of the file. The header declares the
// ANSI code page, so a byte above 127 is that code page's character and is
// written as \'hh, which every reader takes whatever its own code page.
enum class Escape : std::uint8_t { Plain, Question, Backslash, Hex };

constexpr std::array<Escape, 256> MakeRunEscapes()
{
    std::array<Escape, 256> table{};
    for (int c = 128; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = Escape::Hex;
    // Control characters, which readers take as line or page breaks or
    // drop, and the soft hyphen that they would hide.
    for (int c = 0; c < 32; ++c)
        table[static_cast<std::size_t>(c)] = Escape::Question;
    for (int c : {127, 173})
        table[static_cast<std::size_t>(c)] = Escape::Question;
    for (int c : {'\\', '{', '}'})
        table[static_cast<std::size_t>(c)] = Escape::Backslash;
    return table;
}

constexpr std::array<Escape, 256> kRunEscapes = MakeRunEscapes();

void AppendHexEscape(std::string& out, unsigned char c)
{
    const char escaped[4] = {'\\', '\'', kHexDigits[c >> 4], kHexDigits[c & 15]};
    out.append(escaped, 4);
}

// A face name inside the font table, where ";" would end the entry.
std::string EscapeFaceName(std::string_view face)
{
    std::string out;
    for (const char ch : face) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '{' || c == '}') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c == ';' || c < 32 || c >= 128) {
            AppendHexEscape(out, c);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

const char* FamilyKeyword(RtfFont::Family family)
{
    switch (family) {
    case RtfFont::Family::Roman: return "froman";
    case RtfFont::Family::Swiss: return "fswiss";
    case RtfFont::Family::Modern: return "fmodern";
    case RtfFont::Family::Script: return "fscript";
    case RtfFont::Family::Decorative: return "fdecor";
    case RtfFont::Family::Other: break;
    }
    return "fnil";
}

// The colour switch of each kind: the table holds sent, received and
// information colour in that order.
std::string_view ColourSwitch(ByteKind kind)
{
    switch (kind) {
    case ByteKind::Sent: return "\\cf0 ";
    case ByteKind::Received: return "\\cf1 ";
    case ByteKind::Info: break;
    }
    return "\\cf2 ";
}

}  // namespace

CRtfFile::CRtfFile(const RtfFont& font, const std::array<std::uint32_t, 3>& colours)
{
    fontEntry_ = std::string("{\\f0\\") + FamilyKeyword(font.family) + " " + EscapeFaceName(font.face) + ";}}";
    for (const std::uint32_t colour : colours)
        colourEntries_ += "\\red" + std::to_string(colour & 0xFF) + "\\green" + std::to_string((colour >> 8) & 0xFF) +
                          "\\blue" + std::to_string((colour >> 16) & 0xFF) + ";";
    fontSize_ = "fs" + std::to_string(static_cast<unsigned>(font.points > 0 ? font.points : 0) * 2) + " ";
}

void CRtfFile::Open(const std::string& path)
{
    path_ = path;
    content_.clear();
    open_ = true;
    // "\cf8" names no entry of the three-colour table: readers fall back to
    // their default colour until the first run switches.
    content_ += "{\\rtf1\\ansi\\deff0\\deftab720\n{\\fonttbl";
    content_ += fontEntry_;
    content_ += "\n{\\colortbl";
    content_ += colourEntries_;
    content_ += "}\n\\pard\\plain\\cf8\\f0\\";
    content_ += fontSize_;
}

void CRtfFile::WriteRun(ByteKind kind, std::string_view characters)
{
    if (!open_)
        return;
    content_ += ColourSwitch(kind);
    // Plain stretches go in as one piece; only the characters that need it
    // are rewritten.
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const auto c = static_cast<unsigned char>(characters[i]);
        const Escape escape = kRunEscapes[c];
        if (escape == Escape::Plain)
            continue;
        content_.append(characters.data() + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (escape) {
        case Escape::Question: content_.push_back('?'); break;
        case Escape::Backslash:
            content_.push_back('\\');
            content_.push_back(static_cast<char>(c));
            break;
        case Escape::Hex: AppendHexEscape(content_, c); break;
        case Escape::Plain: break;
        }
    }
    content_.append(characters.data() + plainFrom, characters.size() - plainFrom);
}

void CRtfFile::EndLine()
{
    if (open_)
        content_ += "\\par\n";
}

platform::Status CRtfFile::Close()
{
    if (!open_)
        return platform::Status::Ok();
    content_ += "\n\\par }";
    const platform::Status status = platform::files::ReplaceFile(path_, content_);
    Abort();
    return status;
}

void CRtfFile::Abort()
{
    open_ = false;
    std::string().swap(content_);
}

}  // namespace analyzer
