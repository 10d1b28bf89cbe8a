/*
 * Tests how CRtfFile turns runs of bytes into RTF text. Body writes one line through a real file
 * in a temporary folder, then cuts away the header and the closing, so each case compares only the
 * escaped body with its colour switches. Other tests build the font table entry, the size switch
 * and the colour table straight from the constructor's arguments, and check that Abort leaves no
 * file behind.
 */
#include "analyzer/document/rtf_file.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace analyzer {
namespace {

using testing_support::readFile;
using testing_support::TempDir;

// The body of a file holding one line of the given runs.
std::string Body(const std::vector<std::pair<ByteKind, std::string>>& runs)
{
    TempDir dir;
    // A 10-point font is written as "\fs20 ", which is the marker that Body searches for below.
    // The three colours are never checked here.
    CRtfFile file(RtfFont{RtfFont::Family::Modern, "Mono", 10}, {0, 0, 0});
    file.Open(dir.file("f.rtf"));
    for (const auto& [kind, text] : runs)
        file.WriteRun(kind, text);
    file.EndLine();
    EXPECT_TRUE(file.Close().ok());
    const std::string all = readFile(dir.file("f.rtf"));
    // The body starts just past the six characters of "\fs20 ". The last seven characters, "\n\par
    // }", close the document and are dropped.
    const std::size_t from = all.find("\\fs20 ") + 6;
    return all.substr(from, all.size() - from - std::string("\n\\par }").size());
}

// Printable ASCII passes through unchanged. A backslash or a brace gets a leading backslash, and
// control characters and DEL each become "?". The high bytes in this table become \' followed by
// two lowercase hex digits, except for the one that is written as "?".
TEST(RtfFile, RunsAreEscaped)
{
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"plain text", "plain text"},
        {"\\", "\\\\"},
        {"{x}", "\\{x\\}"},
        {std::string("a\0b", 3), "a?b"},
        {"\t\n\v\f\r", "?????"},
        {"\xAD", "?"},
        {"\xE9\x80\xFF", "\\'e9\\'80\\'ff"},
        // Every control character and DEL: readers break rows at some and
        // drop others.
        {"\x01\x08\x0E\x1B\x1F\x7F", "??????"},
        {" ~", " ~"},
    };
    // A run of received bytes opens with \cf1, and the line ends with "\par" and a newline.
    for (const auto& c : cases)
        EXPECT_EQ(Body({{ByteKind::Received, c.text}}), "\\cf1 " + c.written + "\\par\n") << c.text;
}

TEST(RtfFile, EachKindHasItsColourSwitch)
{
    // Colour index 2 is used for Info, 0 for Sent and 1 for Received. Because each run here has a
    // different kind from the one before, each run gets its own switch.
    EXPECT_EQ(Body({{ByteKind::Info, "a"}, {ByteKind::Sent, "b"}, {ByteKind::Received, "c"}}),
              "\\cf2 a\\cf0 b\\cf1 c\\par\n");
}

// The size switch is in half points, so 12 gives fs24, 1 gives fs2 and 0 gives fs0. Each family
// has its own keyword, with Decorative written as fdecor and Other as fnil.
TEST(RtfFile, HeaderPartsFromFontAndColours)
{
    const struct {
        RtfFont font;
        std::string entry;
        std::string size;
    } cases[] = {
        {{RtfFont::Family::Roman, "Times", 12}, "{\\f0\\froman Times;}}", "fs24 "},
        {{RtfFont::Family::Swiss, "Arial", 9}, "{\\f0\\fswiss Arial;}}", "fs18 "},
        {{RtfFont::Family::Modern, "Courier New", 10}, "{\\f0\\fmodern Courier New;}}", "fs20 "},
        {{RtfFont::Family::Script, "S", 1}, "{\\f0\\fscript S;}}", "fs2 "},
        {{RtfFont::Family::Decorative, "D", 7}, "{\\f0\\fdecor D;}}", "fs14 "},
        {{RtfFont::Family::Other, "N", 0}, "{\\f0\\fnil N;}}", "fs0 "},
        // A face name that would end the table entry or the group early.
        {{RtfFont::Family::Modern, "a;b\\c{d}\xE9", 10}, "{\\f0\\fmodern a\\'3bb\\\\c\\{d\\}\\'e9;}}", "fs20 "},
    };
    for (const auto& c : cases) {
        // The colours are given as 0x0000FF, 0x00FF00 and 0xFF0000 and come out as pure red, pure
        // green and pure blue, so the low byte of each value is its red part.
        const CRtfFile file(c.font, {0x0000FF, 0x00FF00, 0xFF0000});
        EXPECT_EQ(file.FontEntry(), c.entry);
        EXPECT_EQ(file.FontSize(), c.size);
        EXPECT_EQ(file.ColourEntries(), "\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red0\\green0\\blue255;");
    }
}

TEST(RtfFile, AbortWritesNothing)
{
    TempDir dir;
    CRtfFile file(RtfFont{}, {0, 0, 0});
    file.Open(dir.file("f.rtf"));
    file.WriteSent("x");
    // Abort drops what was written. Close afterwards still reports success, and no file appears at
    // the path.
    file.Abort();
    EXPECT_TRUE(file.Close().ok());
    EXPECT_FALSE(std::filesystem::exists(dir.file("f.rtf")));
}

}  // namespace
}  // namespace analyzer
