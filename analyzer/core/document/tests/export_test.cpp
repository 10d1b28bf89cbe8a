/*
 * Tests the text and RTF exports of CTrzDoc. Most tests build the same 14-byte capture in rows of
 * five and check the output files, the progress calls and the modified flag. Golden files pin
 * every combination of layout and address style, and smaller documents test long rows, seven-digit
 * addresses, the printable range and an empty capture. A failed write is forced by blocking the
 * temporary path that the file replacement uses. The read-back tests run the external unrtf and
 * LibreOffice through a shell and compare normalised lines; they skip when those programs are
 * missing.
 */
#include "analyzer/document/trz_doc.h"
#include "fixed_store_options.h"
#include "platform/files/replace_file.h"
#include "platform/mfc/scripted_dialogs.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace analyzer {
namespace {

using platform::mfc::ScriptedDialogs;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

std::string Golden(const std::string& name)
{
    // Golden files live in the source tree, so the exports are compared against checked-in files.
    return testing_support::SourceDir() + "/analyzer/core/document/tests/golden/export/" + name;
}

// Counts the progress calls of an export.
class CountingProgress final : public trz::plugins::Progress {
public:
    // Records how often each callback runs, together with the total and the last position, so
    // tests can check how export reports progress.
    void Start(uint32_t total) override
    {
        ++starts;
        this->total = total;
    }
    bool Step(uint32_t position) override
    {
        ++steps;
        last = position;
        // Returning false is the answer tested here: the RTF progress test expects the export to
        // finish anyway.
        return false;  // an export goes on whatever the answer
    }
    void End() override { ++ends; }
    int starts = 0;
    int steps = 0;
    int ends = 0;
    uint32_t total = 0;
    uint32_t last = 0;
};

// The capture make_golden.py exports: sent, received and information
// bytes, with characters the RTF must escape, in rows of five.
struct Capture {
    Capture()
    {
        // A width of 5 splits the 14 bytes into rows starting at 0, 5 and 10.
        options.rules.width = 5;
        const struct {
            std::uint8_t byte;
            DataAttr attribute;
        } bytes[] = {
            {'A', ATTR_SENT}, {'B', ATTR_SENT}, {'{', ATTR_SENT}, {0x0D, 0}, {0x0A, 0},
            {0x5C, 0}, {0xE9, 0}, {0x00, 0}, {'H', ATTR_INFO}, {'i', ATTR_INFO},
            {'}', ATTR_INFO}, {0xAD, ATTR_INFO | ATTR_DIR_COLOUR | ATTR_SENT}, {0x09, ATTR_INFO | ATTR_DIR_COLOUR},
            {0x7F, ATTR_SENT},
        };
        // Each byte is added on its own so that it keeps its own attribute.
        for (const auto& b : bytes)
            EXPECT_TRUE(doc.AddData(&b.byte, b.attribute, 0, 0, 1));
    }

    // Members are built in declaration order, so the options, flags and progress exist before the
    // document built from them.
    FixedStoreOptions options;
    DocumentFlags flags;
    CountingProgress progress;
    CTrzDoc doc{options, flags, progress};
};

// Indexed by format 0 to 2; Header must only get those values.
const char* const kFormatTexts[] = {"Hex", "ASCII", "Hex and ASCII"};

TextExportHeader Header(int format)
{
    // The header lines come out in brackets, as the empty-capture test shows, followed by the
    // width.
    return {"TRZ line analyzer", "Version 1.00 Build 0", kFormatTexts[format]};
}

// The font name holds braces, so the golden RTF also pins how the name is written.
const RtfFont kFont{RtfFont::Family::Modern, "Courier{x}", 10};
// Read back as HTML, 0x332211 appears as #112233, so the low byte is the first component.
const std::array<std::uint32_t, 3> kColours{0x332211, 0x665544, 0x998877};

TEST(Export, TextAndRtfMatchTheGoldenFilesForEachLayout)
{
    for (int format = 0; format < 3; ++format) {
        for (int addresses = 0; addresses < 2; ++addresses) {
            // Gives one suffix per layout, for example "_f2_a1" for hex and ASCII with the second
            // address style.
            const std::string suffix = "_f" + std::to_string(format) + "_a" + std::to_string(addresses);
            SCOPED_TRACE(suffix);
            Capture c;
            TempDir dir;
            const ExportSettings settings{format, addresses, 5};
            // The flag is set before each export because a successful export must clear it.
            c.doc.SetModifiedFlag();
            ASSERT_TRUE(c.doc.ExportText(dir.file("out.txt"), settings, Header(format)));
            EXPECT_FALSE(c.doc.IsModified());
            EXPECT_EQ(readFile(dir.file("out.txt")), readFile(Golden("text" + suffix + ".txt")));

            c.doc.SetModifiedFlag();
            ASSERT_TRUE(c.doc.ExportRtf(dir.file("out.rtf"), settings, kFont, kColours));
            EXPECT_FALSE(c.doc.IsModified());
            EXPECT_EQ(readFile(dir.file("out.rtf")), readFile(Golden("rtf" + suffix + ".rtf")));
        }
    }
}

TEST(Export, RtfShowsProgressByRowStartsAndIgnoresTheAnswer)
{
    Capture c;
    TempDir dir;
    ASSERT_TRUE(c.doc.ExportRtf(dir.file("out.rtf"), {0, 0, 5}, kFont, kColours));
    EXPECT_EQ(c.progress.starts, 1);
    // The total is the byte count, 14. There are three steps, one per row, and the last step is at
    // the third row start, 10.
    EXPECT_EQ(c.progress.total, 14u);
    EXPECT_EQ(c.progress.steps, 3);
    EXPECT_EQ(c.progress.last, 10u);
    EXPECT_EQ(c.progress.ends, 1);
}

TEST(Export, RowsLongerThanTheWidthWidenTheirOwnLine)
{
    // Rows not broken by width: the line of each layout holds the whole row.
    FixedStoreOptions options;
    options.rules.width = 0;
    DocumentFlags flags;
    trz::plugins::NoProgress progress;
    CTrzDoc doc(options, flags, progress);
    // With no width break, the seven bytes form a single row.
    ASSERT_TRUE(doc.AddData(reinterpret_cast<const std::uint8_t*>("ABCDEFG"), ATTR_SENT, 0, 0, 7));
    TempDir dir;
    const struct {
        int format;
        const char* row;
    } cases[] = {
        {0, "0x000000=41 42 43 44 45 46 47 "},
        {1, "0x000000=ABCDEFG"},
        {2, "0x000000=41 42 43 44 45 46 47   ABCDEFG"},
    };
    for (const auto& c : cases) {
        // The settings width of 4 is smaller than the row, yet the row stays on one line.
        ASSERT_TRUE(doc.ExportText(dir.file("out.txt"), {c.format, 0, 4}, Header(c.format)));
        const std::string text = readFile(dir.file("out.txt"));
        // The header ends with a blank line, so the text after the first "\n\n" is the body alone.
        EXPECT_EQ(text.substr(text.find("\n\n") + 2), std::string(c.row) + "\n") << c.format;
    }
}

TEST(Export, AddressesBeyondSixHexadecimalDigitsWidenEveryRowAlike)
{
    FixedStoreOptions options;
    options.rules.width = 16;
    // The limit is raised so that the block of 16 MiB plus 8 bytes fits into the document.
    options.maxDocumentSize = 0x1000010;
    DocumentFlags flags;
    trz::plugins::NoProgress progress;
    CTrzDoc doc(options, flags, progress);
    const std::vector<std::uint8_t> block(0x1000008, 0x41);
    ASSERT_TRUE(doc.AddData(block.data(), 0, 0, 0, static_cast<std::int32_t>(block.size())));
    TempDir dir;
    ASSERT_TRUE(doc.ExportText(dir.file("out.txt"), {0, 0, 16}, Header(0)));
    const std::string text = readFile(dir.file("out.txt"));
    std::string fullRow;
    for (int i = 0; i < 16; ++i)
        fullRow += "41 ";
    // The first address, 0x1000000, needs seven digits, so even the first row is written with
    // seven.
    EXPECT_NE(text.find("\n0x0000000=" + fullRow + "\n0x0000010="), std::string::npos);
    EXPECT_TRUE(text.ends_with("\n0x0FFFFF0=" + fullRow + "\n0x1000000=41 41 41 41 41 41 41 41 \n"))
        << text.substr(text.size() - 200);

    ASSERT_TRUE(doc.ExportText(dir.file("dec.txt"), {1, 1, 16}, Header(1)));
    const std::string decimal = readFile(dir.file("dec.txt"));
    // In decimal, 16777200 is 0xFFFFF0 and 16777216 is 0x1000000.
    EXPECT_TRUE(decimal.ends_with("\n16777200=" + std::string(16, 'A') + "\n16777216=AAAAAAAA\n"));
}

TEST(Export, AFailedWriteSaysSoAndLeavesTheOldFileAndTheModifiedFlag)
{
    for (const bool rtf : {false, true}) {
        SCOPED_TRACE(rtf ? "rtf" : "text");
        Capture c;
        TempDir dir;
        const std::string path = dir.file("out");
        writeFile(path, "old");
        // A directory at the temporary path makes the write fail before the old file is replaced.
        std::filesystem::create_directory(platform::files::TemporaryPathFor(path));
        ScriptedDialogs dialogs;
        c.doc.SetModifiedFlag();
        const bool done = rtf ? c.doc.ExportRtf(path, {0, 0, 5}, kFont, kColours)
                              : c.doc.ExportText(path, {0, 0, 5}, Header(0));
        EXPECT_FALSE(done);
        EXPECT_TRUE(c.doc.IsModified());
        EXPECT_EQ(readFile(path), "old");
        // ScriptedDialogs collects the message that would otherwise be shown, and exactly one is
        // expected.
        ASSERT_EQ(dialogs.messages().size(), 1u);
        const std::string message = dialogs.messages()[0];
        if (rtf) {
            EXPECT_TRUE(message.ends_with("\n" + path)) << message;
            // Even a failed RTF export ends its progress.
            EXPECT_EQ(c.progress.ends, 1);
        } else {
            EXPECT_TRUE(message.starts_with("Coult not save file \"" + path + "\"\n")) << message;
        }
        // The system's text of the failure is there, not an empty line.
        EXPECT_GT(message.size(), (rtf ? path.size() + 1 : message.find('\n') + 1)) << message;
    }
}

TEST(Export, TextAsciiColumnKeepsThePrintableRangeExactly)
{
    FixedStoreOptions options;
    options.rules.width = 4;
    DocumentFlags flags;
    trz::plugins::NoProgress progress;
    CTrzDoc doc(options, flags, progress);
    for (const std::uint8_t byte : {0x1F, 0x20, 0x7F, 0x80})
        ASSERT_TRUE(doc.AddData(&byte, 0, 0, 0, 1));
    TempDir dir;
    // Uses format 1, ASCII only, one row of four bytes.
    ASSERT_TRUE(doc.ExportText(dir.file("out.txt"), {1, 0, 4}, Header(1)));
    const std::string text = readFile(dir.file("out.txt"));
    ASSERT_TRUE(text.ends_with("\n")) << text;
    // Searching backward from size - 2 skips the final newline to find where the last row starts.
    const std::string row = text.substr(text.rfind('\n', text.size() - 2) + 1);
    // Skipping the 9 characters of "0x000000=": 0x1F and 0x80 become '?', while the blank and 0x7F
    // stay as they are.
    EXPECT_EQ(row.substr(9), "? \x7F?\n") << row;
}

TEST(Export, EmptyCaptureGivesItsOneEmptyRow)
{
    FixedStoreOptions options;
    DocumentFlags flags;
    trz::plugins::NoProgress progress;
    CTrzDoc doc(options, flags, progress);
    TempDir dir;
    ASSERT_TRUE(doc.ExportText(dir.file("out.txt"), {0, 0, 16}, Header(0)));
    // An empty document still writes the header and one row holding only its address.
    EXPECT_EQ(readFile(dir.file("out.txt")), "[TRZ line analyzer]\n[Version 1.00 Build 0]\n[Hex]\n[16]\n\n0x000000=\n");
    ASSERT_TRUE(doc.ExportRtf(dir.file("out.rtf"), {0, 0, 16}, kFont, kColours));
    // The RTF row pads the empty hex column with 1 + 3 * 16 blanks.
    EXPECT_TRUE(readFile(dir.file("out.rtf")).ends_with("\\fs20 \\cf2 0x000000" + std::string(1 + 3 * 16, ' ') + "\\par\n\n\\par }"));
}

// Runs a shell command; its standard output, or none when it failed.
std::optional<std::string> RunCommand(const std::string& command)
{
    // A nonzero exit status from pclose also gives nullopt, so a command that ran but failed
    // counts as failed.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

bool Installed(const std::string& program)
{
    // The shell's command -v exits with status 0 only when the program is found.
    return RunCommand("command -v " + program + " >/dev/null").has_value();
}

// The lines of a text without trailing blanks, empty lines and the
// readers' own notes ("###") left out; runs of blanks made one when asked.
std::vector<std::string> Lines(const std::string& text, bool collapseBlanks)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Drops a UTF-8 byte order mark at the start of a line.
        if (line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        if (collapseBlanks)
            for (std::size_t at; (at = line.find("  ")) != std::string::npos;)
                line.erase(at, 1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        // Keeps only lines that are not empty, are not "###" notes and are not made only of
        // dashes.
        if (!line.empty() && !line.starts_with("###") && line.find_first_not_of('-') != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

// The rows of the capture in the hexadecimal and ASCII layout as the RTF
// export writes them (every control character and DEL as "?"); high
// characters in the encoding the reader writes.
std::vector<std::string> ViewRows(const std::string& eAcute)
{
    // The third row holds four bytes, so the missing pair's place is left blank before the
    // characters. eAcute is a single raw byte for unrtf and its UTF-8 pair for LibreOffice's UTF8
    // filter.
    return {"0x000000  41 42 7B 0D 0A  AB{??", "0x000005  5C E9 00 48 69  \\" + eAcute + "?Hi",
            "0x00000A  7D AD 09 7F     }???"};
}

// The capture exported as RTF in the hexadecimal and ASCII layout, for a
// reader of RTF to read back; the colours as the reader's HTML writes them.
class ExportReadBack : public ::testing::Test {
protected:
    // Exports in the hex-and-ASCII layout (format 2), with a width of 5.
    void SetUp() override { ASSERT_TRUE(capture_.doc.ExportRtf(dir.file("out.rtf"), {2, 0, 5}, kFont, kColours)); }

    static void ExpectColours(const std::string& html)
    {
        // The three colours in the order of kColours, each with its bytes reversed.
        for (const char* colour : {"#112233", "#445566", "#778899"})
            EXPECT_NE(html.find(colour), std::string::npos) << colour;
    }

    Capture capture_;
    TempDir dir;
};

// Every byte value in rows of 16: a reader of the file sees exactly 16 rows,
// each with its address, its 16 pairs and 16 characters, whatever the bytes.
class AllByteValuesReadBack : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.rules.width = 16;
        for (int value = 0; value < 256; ++value) {
            const auto byte = static_cast<std::uint8_t>(value);
            // The attributes alternate, so direction changes run through every row.
            ASSERT_TRUE(doc.AddData(&byte, value % 2 ? ATTR_SENT : 0, 0, 0, 1));
        }
        ASSERT_TRUE(doc.ExportRtf(dir.file("all.rtf"), {2, 0, 16}, kFont, kColours));
    }

    // Each row as a reader gives it back: the address, 16 pairs, and an
    // ASCII column of 16 characters (counted in characters, not bytes).
    static void ExpectSixteenRows(const std::vector<std::string>& lines, const char* reader)
    {
        ASSERT_EQ(lines.size(), 16u) << reader;
        for (std::size_t row = 0; row < 16; ++row) {
            char head[16];
            // The address is "0x" followed by six hex digits; two blanks follow, so the pairs
            // begin at column 10.
            std::snprintf(head, sizeof head, "0x%06zX", row * 16);
            EXPECT_TRUE(lines[row].starts_with(head)) << reader << ": " << lines[row];
            const std::string pairs = lines[row].substr(10, 16 * 3);
            for (std::size_t i = 0; i < 16; ++i) {
                char pair[4];
                std::snprintf(pair, sizeof pair, "%02zX", row * 16 + i);
                EXPECT_EQ(pairs.substr(3 * i, 2), pair) << reader << " row " << row;
            }
            std::size_t characters = 0;
            // The characters start after the 48 pair columns and one blank.
            for (std::size_t at = 10 + 16 * 3 + 1; at < lines[row].size(); ++at)
                characters += (static_cast<unsigned char>(lines[row][at]) & 0xC0) != 0x80;
            EXPECT_EQ(characters, 16u) << reader << ": " << lines[row];
        }
    }

    FixedStoreOptions options;
    DocumentFlags flags;
    CountingProgress progress;
    CTrzDoc doc{options, flags, progress};
    TempDir dir;
};

TEST_F(AllByteValuesReadBack, NoControlCharacterReachesTheFile)
{
    const std::string rtf = readFile(dir.file("all.rtf"));
    // Everything from "\\pard" on is the body, where each byte value must be escaped into
    // printable ASCII.
    const auto body = rtf.find("\\pard");
    ASSERT_NE(body, std::string::npos);
    for (std::size_t i = body; i < rtf.size(); ++i) {
        const auto c = static_cast<unsigned char>(rtf[i]);
        EXPECT_TRUE((c >= 32 && c < 127) || c == '\n') << "byte " << int(c) << " at " << i;
    }
}

TEST_F(AllByteValuesReadBack, UnrtfReadsSixteenWholeRows)
{
    if (!Installed("unrtf"))
        GTEST_SKIP() << "unrtf is not installed (scripts/setup.sh installs it)";
    // The path is quoted for the shell, and error output is dropped so it cannot mix with the
    // text.
    const auto text = RunCommand("unrtf --quiet --text '" + dir.file("all.rtf") + "' 2>/dev/null");
    ASSERT_TRUE(text.has_value());
    // unrtf's text form keeps one blank of each run: each row is its
    // address and its 16 pairs, then the characters.
    const std::vector<std::string> lines = Lines(*text, true);
    ASSERT_EQ(lines.size(), 16u) << *text;
    // With blanks collapsed, each row reads as its address and the 16 pairs, each pair after a
    // single blank.
    for (std::size_t row = 0; row < 16; ++row) {
        char head[16];
        std::snprintf(head, sizeof head, "0x%06zX", row * 16);
        std::string expected = head;
        for (std::size_t i = 0; i < 16; ++i) {
            char pair[4];
            std::snprintf(pair, sizeof pair, " %02zX", row * 16 + i);
            expected += pair;
        }
        EXPECT_TRUE(lines[row].starts_with(expected)) << lines[row];
    }
}

TEST_F(AllByteValuesReadBack, WriterReadsSixteenWholeRows)
{
    if (!Installed("soffice"))
        GTEST_SKIP() << "LibreOffice Writer is not installed (libreoffice-writer-nogui in scripts/setup.sh)";
    // The converted file takes the input's name with ".txt" in the output directory.
    ASSERT_TRUE(RunCommand("soffice -env:UserInstallation=file://" + dir.file("profile") +
                           " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" + dir.file("converted") +
                           "' '" + dir.file("all.rtf") + "' >/dev/null 2>&1"));
    ExpectSixteenRows(Lines(readFile(dir.file("converted/all.txt")), false), "LibreOffice");
}

TEST_F(ExportReadBack, UnrtfReadsTheRowsAndTheThreeColours)
{
    if (!Installed("unrtf"))
        GTEST_SKIP() << "unrtf is not installed (scripts/setup.sh installs it)";
    const auto text = RunCommand("unrtf --quiet --text '" + dir.file("out.rtf") + "' 2>/dev/null");
    ASSERT_TRUE(text.has_value());
    // unrtf's text form keeps one blank of each run.
    std::vector<std::string> expected;
    for (const std::string& row : ViewRows("\xE9"))
        expected.push_back(Lines(row, true)[0]);
    EXPECT_EQ(Lines(*text, true), expected);

    const auto html = RunCommand("unrtf --quiet --html '" + dir.file("out.rtf") + "' 2>/dev/null");
    ASSERT_TRUE(html.has_value());
    ExpectColours(*html);
}

TEST_F(ExportReadBack, WriterReadsTheRowsAndTheThreeColours)
{
    if (!Installed("soffice"))
        GTEST_SKIP() << "LibreOffice Writer is not installed (libreoffice-writer-nogui in scripts/setup.sh)";
    // A profile of its own, so no running office and no user settings take part.
    const auto convert = [&](const std::string& filter) {
        return RunCommand("soffice -env:UserInstallation=file://" + dir.file("profile") + " --headless --convert-to '" +
                          filter + "' --outdir '" + dir.file("converted") + "' '" + dir.file("out.rtf") +
                          "' >/dev/null 2>&1");
    };
    ASSERT_TRUE(convert("txt:Text (encoded):UTF8"));
    EXPECT_EQ(Lines(readFile(dir.file("converted/out.txt")), false), ViewRows("\xC3\xA9"));

    ASSERT_TRUE(convert("html:XHTML Writer File:UTF8"));
    ExpectColours(readFile(dir.file("converted/out.html")));
}

}  // namespace
}  // namespace analyzer
