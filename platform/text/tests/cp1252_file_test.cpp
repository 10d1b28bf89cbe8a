/*
 * Tests the Windows-1252 file reader and writer through real files in a temporary folder. They
 * check that padding by characters keeps columns aligned byte for byte, that the reader splits on
 * every line-end form, how Replace and Append modes behave, and that failures carry the system's
 * error text. readAll is the shared read loop, and it also checks that no error remained after the
 * last line.
 */
#include "platform/text/cp1252.h"
#include "platform/text/cp1252_file.h"

#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::text;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Reads until ReadLine returns nothing. The errorText check afterwards tells a clean end of file
// from a read that stopped on an error.
std::vector<std::string> readAll(const std::string& path)
{
    Cp1252FileReader reader;
    EXPECT_TRUE(reader.Open(path)) << reader.errorText();
    std::vector<std::string> lines;
    while (auto line = reader.ReadLine())
        lines.push_back(*line);
    EXPECT_EQ(reader.errorText(), "");
    return lines;
}

}  // namespace

TEST(Cp1252File, ColumnsAfterAccentedNamesStayInPlace)
{
    TempDir dir;
    const std::string path = dir.file("colunas.log");
    // Some names hold characters that take more UTF-8 bytes than characters. PadRight to 12 must
    // count each of them as one, so every written line is 12 + 1 + 8 = 21 bytes with '|' at byte
    // 12.
    const std::vector<std::string> names = {"Preço", "Calendário", "Nome", "Ação€"};
    {
        Cp1252FileWriter writer;
        ASSERT_TRUE(writer.Open(path, Cp1252FileWriter::Mode::Replace)) << writer.errorText();
        for (const auto& name : names)
            ASSERT_TRUE(writer.WriteLine(PadRight(name, 12) + "|" + PadLeft("1,50", 8)));
        ASSERT_TRUE(writer.Close()) << writer.errorText();
    }

    // The raw bytes are split on CRLF by hand, so the writer's line ends and layout are checked
    // without relying on the reader.
    const std::string bytes = readFile(path);
    std::size_t start = 0;
    for (const auto& name : names) {
        const std::size_t end = bytes.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = bytes.substr(start, end - start);
        EXPECT_EQ(line.size(), 21u) << name;
        EXPECT_EQ(line[12], '|') << name;
        EXPECT_EQ(line.substr(13), "    1,50") << name;
        // The first Cp1252Length(name) bytes, converted back, must give the name itself, which
        // shows the name was written as one byte per character.
        EXPECT_EQ(Cp1252ToUtf8(line.substr(0, Cp1252Length(name))), name);
        start = end + 2;
    }
    // start landing exactly on the byte count means the last line also ended with CRLF and nothing
    // follows it.
    EXPECT_EQ(start, bytes.size());

    const auto lines = readAll(path);
    ASSERT_EQ(lines.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(lines[i], PadRight(names[i], 12) + "|" + PadLeft("1,50", 8));
}

TEST(Cp1252File, ReaderTakesEveryLineEnd)
{
    // CRLF, a lone LF and a lone CR each end a line. "\n\r" gives two empty lines, so a CR after
    // an LF is not merged into one line end. A last line without an end is still returned, while a
    // trailing end adds no empty line.
    struct Case { std::string bytes; std::vector<std::string> lines; };
    const Case cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"x\r\n", {"x"}},
        {"\r\n\r\n", {"", ""}},
        {"\n\r", {"", ""}},
        {"", {}},
        {"Pre\xE7o;1\r\n", {"Preço;1"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeFile(dir.file("in.log"), c.bytes);
        EXPECT_EQ(readAll(dir.file("in.log")), c.lines) << c.bytes;
    }
}

TEST(Cp1252File, ReplaceEmptiesAndAppendAdds)
{
    TempDir dir;
    const std::string path = dir.file("config.ini");
    writeFile(path, "old\r\n");
    // The file content is checked after each writer is destroyed without an explicit Close, so
    // destruction must leave the line in the file.
    const auto writeOne = [&](Cp1252FileWriter::Mode mode, const char* line) {
        Cp1252FileWriter writer;
        ASSERT_TRUE(writer.Open(path, mode));
        ASSERT_TRUE(writer.WriteLine(line));
    };
    writeOne(Cp1252FileWriter::Mode::Append, "um");
    EXPECT_EQ(readFile(path), "old\r\num\r\n");
    writeOne(Cp1252FileWriter::Mode::Replace, "dois");
    EXPECT_EQ(readFile(path), "dois\r\n");
}

TEST(Cp1252File, FailuresCarryTheSystemText)
{
    TempDir dir;
    Cp1252FileReader reader;
    EXPECT_FALSE(reader.Open(dir.file("missing.log")));
    // errorText carries the system's message, so these expectations use the C library's error
    // texts.
    EXPECT_EQ(reader.errorText(), "No such file or directory");
    EXPECT_FALSE(reader.ReadLine());

    Cp1252FileWriter writer;
    EXPECT_FALSE(writer.Open(dir.file("no/such/folder.log"), Cp1252FileWriter::Mode::Replace));
    EXPECT_EQ(writer.errorText(), "No such file or directory");
    EXPECT_FALSE(writer.WriteLine("x"));

    // The result of WriteLine is not checked; the device-full error is only required to show up by
    // the time Close returns.
    Cp1252FileWriter full;
    ASSERT_TRUE(full.Open("/dev/full", Cp1252FileWriter::Mode::Append));
    full.WriteLine("x");
    EXPECT_FALSE(full.Close());
    EXPECT_EQ(full.errorText(), "No space left on device");
}
