/*
 * Tests CSectionTextFile, which reads and writes indented text files made of bracketed section
 * lines and key=value lines. Open takes true to read and false to write. ReadAll calls ReadLine
 * until it fails and records, for each line, what the getters report. Reading is compared with
 * golden output from an independent reader, and writing with a golden file. Writing collects lines
 * and puts them into a temporary file that replaces the target on Close or in the destructor.
 * Abort drops what was collected, and any failure leaves the old file untouched.
 */
#include "analyzer/document/section_text_file.h"
#include "platform/files/replace_file.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

namespace analyzer {
namespace {

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// Golden files are read from the source tree, not from the build folder.
std::string Golden(const std::string& name)
{
    return testing_support::SourceDir() + "/analyzer/core/document/tests/golden/section_text/" + name;
}

// What the reader makes of one line, in the form make_golden.py writes:
// "-" for an absent key or value, else "=" and the text.
struct Parsed {
    std::string line;
    // Depth counts the opening brackets of a section line and is 0 for every other line. For
    // example, "[[GROUP]]" gives 2.
    int depth = 0;
    // The section name is the text after the opening brackets, up to the first ']' or to the end
    // of the line.
    std::string name;
    std::string key;
    std::string value;
    bool operator==(const Parsed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Parsed& p)
{
    return os << "{line \"" << p.line << "\" depth " << p.depth << " name \"" << p.name << "\" key " << p.key
              << " value " << p.value << "}";
}

Parsed Current(CSectionTextFile& file)
{
    Parsed p;
    p.line = std::string(file.GetLine());
    p.depth = file.GetSectionDepth();
    p.name = file.GetSectionName();
    char key[500];
    // GetKey fails when the key does not fit the 500-byte buffer or when the line has no key. The
    // "=" prefix keeps an empty key apart from a missing one.
    p.key = file.GetKey(key, sizeof key) ? std::string("=") + key : "-";
    std::string value;
    // A line ending in "=" gives "=" here, an empty value, while a line without a value gives "-".
    p.value = file.GetValue(value) ? "=" + value : "-";
    return p;
}

std::vector<Parsed> ReadAll(const std::string& path)
{
    CSectionTextFile file;
    // The file must be at its end once ReadLine fails, so a read that stops early fails the test
    // even when the lines seen so far match.
    EXPECT_TRUE(file.Open(path, true).ok());
    std::vector<Parsed> lines;
    while (file.ReadLine())
        lines.push_back(Current(file));
    EXPECT_TRUE(file.IsEndOfFile());
    return lines;
}

std::vector<Parsed> ReadAllText(const std::string& text)
{
    TempDir dir;
    // Each call writes into its own temporary folder, so the cases cannot see each other's files.
    writeFile(dir.file("f.txt"), text);
    return ReadAll(dir.file("f.txt"));
}

TEST(SectionTextFile, ReadsTheGoldenFileAsTheIndependentReaderDoes)
{
    std::vector<Parsed> expected;
    std::istringstream records(readFile(Golden("lines.expected")));
    for (std::string record; std::getline(records, record);) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Each field ends at a 0x1F byte. The text after the last separator is added below as the
        // fifth field, in the order line, depth, name, key, value.
        for (std::size_t sep; (sep = record.find('\x1f', start)) != std::string::npos; start = sep + 1)
            fields.push_back(record.substr(start, sep - start));
        fields.push_back(record.substr(start));
        // Five fields per record. A line that holds the separator byte itself would break this
        // format.
        ASSERT_EQ(fields.size(), 5u) << record;
        expected.push_back({fields[0], std::stoi(fields[1]), fields[2], fields[3], fields[4]});
    }
    // Without this guard, an empty golden file would make the comparison below pass without
    // checking anything.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ReadAll(Golden("lines.txt")), expected);
}

TEST(SectionTextFile, WritesWhatTheIndependentWriterWrites)
{
    TempDir dir;
    CSectionTextFile file;
    ASSERT_TRUE(file.Open(dir.file("out.txt"), false).ok());
    // WriteSection writes the name inside single brackets, so "S" becomes "[S]". Brackets already
    // in the name, as in "[DATA" below, are kept as they are.
    file.WriteSection("WORKSPACE");
    file.WriteLine("Version=3");
    // The number is the indent level. Each level adds four spaces, as WrittenFileReadsBack shows
    // when it reads "    k=\tv" back from level 1.
    file.WriteLine(1, "Name=first");
    file.WriteLine(2, "[[GROUP]]");
    file.WriteLine(3, "Value= leading blank");
    file.WriteSection("[DATA");
    file.WriteLine("");
    ASSERT_TRUE(file.Close().ok());
    EXPECT_EQ(readFile(dir.file("out.txt")), readFile(Golden("written.expected")));
}

// A key ends at '=' and loses the blanks before it, but a key containing a blank ("a b=c") makes
// the line plain text. After '=', tabs are dropped and spaces are kept. A line that starts with
// '[' after blanks is a section even when it is not closed. Text after the closing brackets is
// ignored.
TEST(SectionTextFile, ParsesEachKindOfLine)
{
    const struct {
        const char* text;
        Parsed parsed;
    } cases[] = {
        {"key = value", {"key = value", 0, "", "=key", "= value"}},
        {"key =\tvalue", {"key =\tvalue", 0, "", "=key", "=value"}},
        {"key=\t\t", {"key=\t\t", 0, "", "=key", "="}},
        {"key=", {"key=", 0, "", "=key", "="}},
        {"   [[GROUP]] more", {"   [[GROUP]] more", 2, "GROUP", "-", "-"}},
        {"[[[DATA]]]", {"[[[DATA]]]", 3, "DATA", "-", "-"}},
        {"[a=b]", {"[a=b]", 1, "a=b", "-", "-"}},
        {"[]", {"[]", 1, "", "-", "-"}},
        {"[open", {"[open", 1, "open", "-", "-"}},
        {"x[y]=z", {"x[y]=z", 0, "", "=x[y]", "=z"}},
        {"two words", {"two words", 0, "", "-", "-"}},
        {"word", {"word", 0, "", "-", "-"}},
        {"a b=c", {"a b=c", 0, "", "-", "-"}},
        {"   ", {"   ", 0, "", "-", "-"}},
        {"", {"", 0, "", "-", "-"}},
    };
    for (const auto& c : cases) {
        // Every case ends with a newline, so exactly one line is expected back.
        const auto lines = ReadAllText(std::string(c.text) + "\n");
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_EQ(lines[0], c.parsed) << c.text;
    }
}

// Both LF and CRLF end a line. A lone CR ends the line too, and the rest up to the next LF is
// dropped. A line is cut at 400 characters, and the text after the cut is dropped up to the line
// end. A NUL stays inside the line. A last line without an LF still counts, and an empty file
// gives no lines.
TEST(SectionTextFile, SplitsLinesAtEachLineEnd)
{
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\rgone\nb\n", {"a", "b"}},
        {"a\r", {"a"}},
        {"a\rno line feed after", {"a"}},
        {std::string(399, 'x') + "\nn", {std::string(399, 'x'), "n"}},
        {std::string(400, 'x') + "\nn", {std::string(400, 'x'), "n"}},
        {std::string(401, 'x') + "y\r\nn", {std::string(400, 'x'), "n"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        for (const auto& p : ReadAllText(c.text))
            lines.push_back(p.line);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(SectionTextFile, EmptyLineIsOnlyALineWithoutCharacters)
{
    TempDir dir;
    writeFile(dir.file("f.txt"), "\n \n");
    CSectionTextFile file;
    ASSERT_TRUE(file.Open(dir.file("f.txt"), true).ok());
    ASSERT_TRUE(file.ReadLine());
    // Only a line with no characters is empty; the single blank on the next line makes it
    // non-empty.
    EXPECT_TRUE(file.IsEmptyLine());
    ASSERT_TRUE(file.ReadLine());
    EXPECT_FALSE(file.IsEmptyLine());
    EXPECT_FALSE(file.ReadLine());
    // When ReadLine fails at the end of the file, the line still reports as empty.
    EXPECT_TRUE(file.IsEmptyLine());
}

TEST(SectionTextFile, KeyMustFitTheCallersBuffer)
{
    TempDir dir;
    writeFile(dir.file("f.txt"), "abcd=1\n");
    CSectionTextFile file;
    ASSERT_TRUE(file.Open(dir.file("f.txt"), true).ok());
    ASSERT_TRUE(file.ReadLine());
    char key[8] = "unused";
    // The buffer needs room for the key plus its terminator, so "abcd" needs 5. Too small a buffer
    // fails and leaves its contents untouched.
    EXPECT_FALSE(file.GetKey(key, 4));
    EXPECT_STREQ(key, "unused");
    EXPECT_TRUE(file.GetKey(key, 5));
    EXPECT_STREQ(key, "abcd");
}

// GetValue parses the line itself, so it works without a GetKey call first.
TEST(SectionTextFile, ValueWithoutAKeyQueryStillParses)
{
    TempDir dir;
    writeFile(dir.file("f.txt"), "k=v\nplain\n");
    CSectionTextFile file;
    ASSERT_TRUE(file.Open(dir.file("f.txt"), true).ok());
    ASSERT_TRUE(file.ReadLine());
    std::string value = "old";
    EXPECT_TRUE(file.GetValue(value));
    EXPECT_EQ(value, "v");
    ASSERT_TRUE(file.ReadLine());
    value = "old";
    // A line without '=' fails and leaves the caller's string as it was.
    EXPECT_FALSE(file.GetValue(value));
    EXPECT_EQ(value, "old");
}

TEST(SectionTextFile, PositionFollowsTheLinesRead)
{
    TempDir dir;
    writeFile(dir.file("f.txt"), "ab\r\ncd\n");
    CSectionTextFile file;
    // A file that is not open has length and position 0.
    EXPECT_EQ(file.GetLength(), 0u);
    ASSERT_TRUE(file.Open(dir.file("f.txt"), true).ok());
    EXPECT_EQ(file.GetLength(), 7u);
    EXPECT_EQ(file.GetPosition(), 0u);
    ASSERT_TRUE(file.ReadLine());
    // The position counts every byte read, line ends included: "ab\r\n" brings it to 4, and "cd\n"
    // to 7, the file's length.
    EXPECT_EQ(file.GetPosition(), 4u);
    ASSERT_TRUE(file.ReadLine());
    EXPECT_EQ(file.GetPosition(), 7u);
    file.Close();
    // Close sets both length and position back to 0.
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetPosition(), 0u);
}

// The status carries the system error: ENOENT for a missing file and EISDIR for a folder. A failed
// Open leaves the file closed, so ReadLine fails.
TEST(SectionTextFile, OpenFailureCarriesTheCause)
{
    TempDir dir;
    CSectionTextFile file;
    const platform::Status missing = file.Open(dir.file("missing.txt"), true);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.systemError(), ENOENT);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.ReadLine());
    EXPECT_EQ(file.Open(dir.path(), true).systemError(), EISDIR);
}

TEST(SectionTextFile, FailedWriteSaysSoAndKeepsTheOldFile)
{
    TempDir dir;
    // TemporaryPathFor gives the name that writing uses before the temporary file replaces the
    // target.
    const std::string path = dir.file("out.txt");
    writeFile(path, "old\n");
    // The temporary file's name is taken by a folder: nothing can be written.
    std::filesystem::create_directory(platform::files::TemporaryPathFor(path));

    CSectionTextFile file;
    // Opening for writing succeeds here because nothing is created until Close.
    ASSERT_TRUE(file.Open(path, false).ok());
    file.WriteLine("new");
    const platform::Status status = file.Close();
    EXPECT_FALSE(status.ok());
    // The status text names the step that failed.
    EXPECT_NE(platform::StatusText(status).find("cannot create"), std::string::npos) << platform::StatusText(status);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(readFile(path), "old\n");
}

TEST(SectionTextFile, FailedWriteIntoAMissingFolderSaysSo)
{
    TempDir dir;
    CSectionTextFile file;
    // A missing folder also goes unnoticed at Open; only Close fails.
    ASSERT_TRUE(file.Open(dir.file("no/such/folder/out.txt"), false).ok());
    file.WriteLine("x");
    EXPECT_FALSE(file.Close().ok());
}

TEST(SectionTextFile, AbortWritesNothingAndKeepsTheOldFile)
{
    TempDir dir;
    writeFile(dir.file("out.txt"), "old\n");
    {
        CSectionTextFile file;
        ASSERT_TRUE(file.Open(dir.file("out.txt"), false).ok());
        file.WriteLine("new");
        // Abort drops the collected lines, so the destructor that runs next writes nothing.
        file.Abort();
    }
    EXPECT_EQ(readFile(dir.file("out.txt")), "old\n");
}

TEST(SectionTextFile, DestructorWritesWhatWasCollected)
{
    TempDir dir;
    {
        CSectionTextFile file;
        ASSERT_TRUE(file.Open(dir.file("out.txt"), false).ok());
        // Without Close, the destructor writes the collected section.
        file.WriteSection("S");
    }
    EXPECT_EQ(readFile(dir.file("out.txt")), "[S]\n");
}

TEST(SectionTextFile, WrittenFileReadsBack)
{
    TempDir dir;
    // A 200-character section name is written and read back whole, well inside the 400-character
    // line limit.
    const std::string longName(200, 'N');
    CSectionTextFile file;
    ASSERT_TRUE(file.Open(dir.file("out.txt"), false).ok());
    file.WriteSection(longName);
    file.WriteLine(1, "k=\tv");
    ASSERT_TRUE(file.Close().ok());
    const auto lines = ReadAll(dir.file("out.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, longName);
    // The level-1 indent is read back as part of the line. The key loses the leading blanks, and
    // the value loses the tab after '='.
    EXPECT_EQ(lines[1], (Parsed{"    k=\tv", 0, "", "=k", "=v"}));
}

}  // namespace
}  // namespace analyzer
