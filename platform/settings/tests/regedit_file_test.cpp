/*
 * Tests how the store writes and reads its REGEDIT4 text files. It checks the exact layout
 * written, that hand edits are read, and that each broken line is reported with its line number.
 * It checks that sections that cannot be placed or nest too deeply are refused. It also checks
 * that a damaged or foreign file is kept as a .broken copy before the first write replaces it.
 * Each test uses user.reg in a temporary folder, through a store whose diagnostics handler
 * collects reports into a vector.
 */
#include "platform/settings/store.h"

#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform::settings;
using platform::Result;
using platform::Status;
using platform::StatusCode;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Members are built in declaration order, so dir exists before store is given its path.
class RegeditFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::vector<std::string> reports;
    Store store{dir.path()};

    void SetUp() override
    {
        store.SetDiagnostics([this](const std::string& m) { reports.push_back(m); });
    }

    std::string userFile() const { return dir.file("user.reg"); }

    // Opens instead of creating, so a test can check what was read from a file it wrote without
    // the store rewriting that file first.
    Result<Key> settings() { return store.Open(Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings"); }

    bool reported(const std::string& part) const
    {
        for (const auto& r : reports)
            if (r.find(part) != std::string::npos)
                return true;
        return false;
    }
};

}  // namespace

// Checks the written bytes exactly: every parent key gets its own section, sections are separated
// by a blank line, strings escape backslash and quote, and a dword is eight lower-case hex digits
// (10 gives 0000000a). Binary is comma-separated bytes, with an empty list written as a bare hex:,
// and the default value is written as @.
TEST_F(RegeditFileTest, WritesTheRegedit4Form)
{
    auto key = store.Create(Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings");
    ASSERT_TRUE(key.ok());
    ASSERT_TRUE(key->SetString("Font", "TRZ Large, 12").ok());
    // The raw string holds one backslash and two quotes, each written with a backslash in front.
    ASSERT_TRUE(key->SetString("Path", R"(c:\a "b")").ok());
    ASSERT_TRUE(key->SetDword("Autoscroll", 10).ok());
    ASSERT_TRUE(key->SetBinary("Placement", {0x01, 0xff}).ok());
    ASSERT_TRUE(key->SetBinary("Empty", {}).ok());
    ASSERT_TRUE(key->SetString("", "dflt").ok());
    // The subkey's section comes after all of its parent's values.
    ASSERT_TRUE(key->Create("Colors").ok());

    EXPECT_EQ(readFile(userFile()),
              "REGEDIT4\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\TRZ]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\TRZ\\TRZ]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\TRZ\\TRZ\\Settings]\n"
              "\"Font\"=\"TRZ Large, 12\"\n"
              "\"Path\"=\"c:\\\\a \\\"b\\\"\"\n"
              "\"Autoscroll\"=dword:0000000a\n"
              "\"Placement\"=hex:01,ff\n"
              "\"Empty\"=hex:\n"
              "@=\"dflt\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\TRZ\\TRZ\\Settings\\Colors]\n"
              "\n");
}

TEST_F(RegeditFileTest, ReadsHandEditedFiles)
{
    // Another editor's habits: CRLF line ends, a byte order mark, comments,
    // upper-case hex, spaces around "=", a hex list wrapped over lines.
    writeFile(userFile(),
              "\xEF\xBB\xBFREGEDIT4\r\n"
              "\r\n"
              "; hand edited\r\n"
              "[hkey_current_user\\Software\\TRZ\\TRZ\\Settings]\r\n"
              "\"TextSent\" = dword:00FF0000\r\n"
              "\"Bar\"=hex:01,02,\\\r\n"
              "  03,04\r\n"
              "\"Quote\"=\"say \\\"hi\\\"\"\r\n"
              "\"Short\"=dword:1\r\n");
    // Opening the key reads the file; none of these lines may cause a report.
    auto key = settings();
    ASSERT_TRUE(key.ok()) << StatusText(key.status());
    EXPECT_EQ(key->QueryDword("TextSent").value_or(0), 0xFF0000u);
    // The trailing comma and backslash carry the list on to the next line, giving four bytes in
    // all.
    EXPECT_EQ(key->QueryBinary("Bar").value_or({}), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(key->QueryString("Quote").value_or(""), "say \"hi\"");
    // Fewer than eight digits are accepted: dword:1 reads as 1.
    EXPECT_EQ(key->QueryDword("Short").value_or(0), 1u);
    // reports.front() is streamed only when the expectation fails, that is only when reports is
    // not empty.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(RegeditFileTest, BrokenLineIsSkippedAndReportedWithItsNumber)
{
    struct Case { const char* line; const char* why; };
    const Case cases[] = {
        {R"("Bad"=dword:xyz)", "dword not hex"},
        {R"("Bad"=dword:123456789)", "dword too long"},
        {R"("Bad"=hex:1,zz)", "bad byte"},
        {R"("Bad"=hex:01,)", "trailing comma"},
        {R"("Bad"=hex(2):41,00)", "unsupported type"},
        {R"("Bad"="c:\dir")", "lone backslash"},
        {R"("Bad"="open)", "no closing quote"},
        {R"("Bad"="a" b)", "text after the quote"},
        {R"("Bad" dword:1)", "no equals sign"},
        {R"("Bad"=-)", "deletion mark"},
        {R"(Bad=dword:1)", "unquoted name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        reports.clear();
        writeFile(userFile(), std::string("REGEDIT4\n"
                                          "\n"
                                          "[HKEY_CURRENT_USER\\Software\\TRZ\\TRZ\\Settings]\n"
                                          "\"Before\"=dword:00000001\n") +
                                  c.line + "\n\"After\"=\"2\"\n");
        // A fresh store, as a program starting on the edited file.
        Store fresh(dir.path());
        fresh.SetDiagnostics([this](const std::string& m) { reports.push_back(m); });
        auto key = fresh.Open(Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings");
        ASSERT_TRUE(key.ok());
        EXPECT_EQ(key->QueryDword("Before").value_or(0), 1u);
        EXPECT_EQ(key->QueryString("After").value_or(""), "2");
        // A skipped line leaves nothing behind, not even a partly parsed value.
        EXPECT_EQ(key->Query("Bad").status().code(), StatusCode::NotFound);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("line 5"), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find(c.line), std::string::npos) << reports[0];
    }
}

// A comment that ends in a comma and backslash must not be taken as a wrapped hex list; if it
// were, the "Next" line after it would be joined to the comment and lost.
TEST_F(RegeditFileTest, ACommentEndingInACommaAndBackslashDoesNotSwallowTheNextLine)
{
    struct Case { const char* comment; };
    const Case cases[] = {
        {"; bytes: 01,\\"},
        {"  ; indented: 01,\\"},
        {"\t; after a tab: 01,\\"},
        {"; with CR: 01,\\\r"},
        {"; spaces after it: 01,\\  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        reports.clear();
        writeFile(userFile(), std::string("REGEDIT4\n"
                                          "\n"
                                          "[HKEY_CURRENT_USER\\Software\\TRZ\\TRZ\\Settings]\n") +
                                  c.comment + "\n\"Next\"=\"1\"\n\"Bar\"=hex:01,\\\n  02\n");
        Store fresh(dir.path());
        fresh.SetDiagnostics([this](const std::string& m) { reports.push_back(m); });
        auto key = fresh.Open(Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings");
        ASSERT_TRUE(key.ok());
        EXPECT_EQ(key->QueryString("Next").value_or(""), "1");
        EXPECT_EQ(key->QueryBinary("Bar").value_or({}), (Bytes{1, 2}));
        // No case may cause a report, whatever space, tab or CR surrounds the comment.
        EXPECT_TRUE(reports.empty()) << reports.front();
    }
}

TEST_F(RegeditFileTest, LinesAfterAWrappedHexListAreReportedByTheirOwnNumbers)
{
    writeFile(userFile(),
              "REGEDIT4\n"                                     // 1
              "\n"                                             // 2
              "[HKEY_CURRENT_USER\\Software\\TRZ\\TRZ\\Settings]\n"  // 3
              "\"Placement\"=hex:2c,00,\\\n"                   // 4
              "  00,00,\\\n"                                   // 5
              "  02,00\n"                                      // 6
              "\"Bad1\"=dword:xyz\n"                           // 7
              "\"Bad2\"=hex:01,\\\n"                           // 8
              "  zz\n"                                         // 9
              "; note,\\\n"                                    // 10
              "\"Bad3\"=\"open\n"                              // 11
              "\"Good\"=\"1\"\n");                             // 12
    auto key = settings();
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(key->QueryBinary("Placement").value_or({}), (Bytes{0x2c, 0, 0, 0, 2, 0}));
    EXPECT_EQ(key->QueryString("Good").value_or(""), "1");
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_NE(reports[0].find("line 7 "), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("line 8 "), std::string::npos) << "a wrapped line counts from its first: " << reports[1];
    EXPECT_NE(reports[2].find("line 11 "), std::string::npos) << reports[2];
}

// Five lines are dropped, one report each: a value before any section (2), a section of the other
// hive (3) and its value (4), a section with an empty key name from the doubled backslash (5), and
// a section without a closing bracket (6).
TEST_F(RegeditFileTest, SectionsThatCannotBePlacedLoseTheirValuesAloud)
{
    writeFile(userFile(),
              "REGEDIT4\n"
              "\"Orphan\"=\"1\"\n"
              "[HKEY_LOCAL_MACHINE\\Software]\n"
              "\"Foreign\"=\"2\"\n"
              "[HKEY_CURRENT_USER\\Software\\\\TRZ]\n"
              "[HKEY_CURRENT_USER\\Software\n"
              "[HKEY_CURRENT_USER\\Software\\TRZ]\n"
              "\"Kept\"=\"3\"\n");
    auto key = store.Open(Hive::CurrentUser, "Software\\TRZ");
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(*key->ValueNames(), std::vector<std::string>{"Kept"});
    for (const char* part : {"line 2", "line 3", "line 4", "line 5", "line 6"})
        EXPECT_TRUE(reported(part)) << part;
    // Exactly five, so no line is reported twice.
    EXPECT_EQ(reports.size(), 5u);
}

TEST_F(RegeditFileTest, KeysNestedBeyondTheLimitAreNotRead)
{
    // The tree is walked recursively: a hand-edited file with keys nested
    // without end must be refused, not overflow the stack of every program.
    auto path = [](int depth) {
        std::string p = "HKEY_CURRENT_USER";
        for (int i = 0; i < depth; ++i)
            p += "\\k";
        return p;
    };
    writeFile(userFile(), "REGEDIT4\n[" + path(512) + "]\n\"Deepest\"=\"1\"\n[" + path(513) + "]\n[" +
                              path(200000) + "]\n");
    // substr(18) strips the 17-letter hive name and its backslash, leaving the 512-level path.
    auto deepest = store.Open(Hive::CurrentUser, path(512).substr(18));
    ASSERT_TRUE(deepest.ok()) << StatusText(deepest.status());
    EXPECT_EQ(deepest->QueryString("Deepest").value_or(""), "1");
    EXPECT_TRUE(deepest->SubKeyNames()->empty());
    EXPECT_TRUE(reported("line 4")) << "the 513th level";
    EXPECT_TRUE(reported("line 5"));
    EXPECT_TRUE(reported("more than 512 keys deep"));
}

// Reading reports the unsupported hex(7) line but leaves the file alone. The first write saves the
// original bytes as user.reg.broken and reports that copy. Later writes of the now clean file add
// neither a copy nor a report.
TEST_F(RegeditFileTest, DamagedFileIsKeptBeforeTheFirstWrite)
{
    const std::string original =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\TRZ\\TRZ\\Settings]\n\"Font\"=\"TRZ, 9\"\n\"Odd\"=hex(7):00\n";
    writeFile(userFile(), original);
    auto key = settings();
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(userFile() + ".broken")) << "reading alone keeps the file as it is";

    ASSERT_TRUE(key->SetDword("Autoscroll", 1).ok());
    EXPECT_EQ(readFile(userFile() + ".broken"), original);
    EXPECT_TRUE(reported(userFile() + ".broken"));
    ASSERT_TRUE(key->SetDword("Autoscroll", 0).ok());
    EXPECT_EQ(reports.size(), 2u) << "the copy is made and reported once";
    // The good lines of the damaged file survive the rewrite.
    EXPECT_EQ(key->QueryString("Font").value_or(""), "TRZ, 9");

    // A later damaged file does not replace the earlier copy.
    writeFile(userFile(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\ngarbage\n");
    ASSERT_TRUE(store.Create(Hive::CurrentUser, "Software\\More").ok());
    EXPECT_EQ(readFile(userFile() + ".broken"), original);
    // The second damaged file is kept under .broken.1.
    EXPECT_NE(readFile(userFile() + ".broken.1").find("garbage"), std::string::npos);
}

// A file whose first line is not REGEDIT4 reads as an empty hive with one report. The first write
// keeps it as .broken and puts a REGEDIT4 file in its place.
TEST_F(RegeditFileTest, FileInAnotherFormatIsKeptAndTheStoreStartsEmpty)
{
    const std::string original = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n";
    writeFile(userFile(), original);
    EXPECT_EQ(store.Open(Hive::CurrentUser, "Software").status().code(), StatusCode::NotFound);
    EXPECT_TRUE(reported("not a REGEDIT4 file"));

    ASSERT_TRUE(store.Create(Hive::CurrentUser, "Software\\TRZ").ok());
    EXPECT_EQ(readFile(userFile() + ".broken"), original);
    EXPECT_TRUE(readFile(userFile()).starts_with("REGEDIT4\n"));
}

// A zero-byte file is not damage: no report and no .broken copy, unlike a file in another format.
TEST_F(RegeditFileTest, EmptyFileIsAnEmptyHive)
{
    writeFile(userFile(), "");
    EXPECT_EQ(store.Open(Hive::CurrentUser, "Software").status().code(), StatusCode::NotFound);
    ASSERT_TRUE(store.Create(Hive::CurrentUser, "Software").ok());
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(std::filesystem::exists(userFile() + ".broken"));
}

// The handler writes to the store it reports on; this only works because Session calls the handler
// after releasing the mutex.
TEST_F(RegeditFileTest, ReportHandlerMayUseTheStore)
{
    writeFile(userFile(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\nbroken\n");
    // A program may note the damage in its own settings.
    store.SetDiagnostics([this](const std::string& m) {
        reports.push_back(m);
        auto software = store.Open(Hive::CurrentUser, "Software");
        ASSERT_TRUE(software.ok());
        EXPECT_TRUE(software->SetString("Last report", m).ok());
    });
    ASSERT_TRUE(store.Open(Hive::CurrentUser, "Software").ok());
    // The handler's write is the first write after the damage, so it keeps the .broken copy, and
    // that report reaches the handler again in a nested call.
    ASSERT_EQ(reports.size(), 2u) << "the line, then the copy kept by the handler's write";
    // The nested handler's write happens while the outer SetString is returning, so it lands last
    // and the stored text is the second report.
    EXPECT_EQ(store.Open(Hive::CurrentUser, "Software")->QueryString("Last report").value_or(""), reports[1]);
}
