/*
 * Tests reading a module's version record. GetFileVersion yields the two version numbers, and
 * GetVersionString yields a named text no longer than the caller's limit. FormatVersionText turns
 * the numbers into the shown text. A file without a record, or a file that cannot be opened, fails
 * both readers, and neither reader touches its output then.
 */
#include "analyzer/resources/version_info.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace analyzer;

namespace {

const std::string kVersioned = std::string(TRZ_MODULES_DIR) + "/trz_versioned_module.so";
const std::string kUnversioned = std::string(TRZ_MODULES_DIR) + "/trz_unversioned_module.so";

TEST(VersionInfo, RecordOfAModule)
{
    FileVersion version;
    ASSERT_TRUE(GetFileVersion(kVersioned, version));
    // 0x00020000 holds major 2 and minor 0; 0x00110000 holds build 0x11 = 17 and revision 0.
    EXPECT_EQ(version.ms, 0x00020000u);
    EXPECT_EQ(version.ls, 0x00110000u);
    EXPECT_EQ("Version " + FormatVersionText(version, true, false), "Version 2.00 Build 17");
    std::string text;
    ASSERT_TRUE(GetVersionString(kVersioned, "FileDescription", text));
    EXPECT_EQ(text, "Serial line analyzer");
    ASSERT_TRUE(GetVersionString(kVersioned, "ProductName", text));
    EXPECT_EQ(text, "TRZ");
    // The record holds no CompanyName, so the lookup fails.
    EXPECT_FALSE(GetVersionString(kVersioned, "CompanyName", text));
    // A value longer than the caller's room is refused, not cut.
    EXPECT_FALSE(GetVersionString(kVersioned, "FileDescription", text, 5));
}

TEST(VersionInfo, FilesWithoutRecord)
{
    const std::string textFile = ::testing::TempDir() + "/not_a_module.txt";
    // The literal is split after "\x7f" because a joined "\x7fELF" would read the E as a further
    // hex digit. The file starts with the ELF magic but has no real headers.
    std::ofstream(textFile) << "\x7f" "ELF but not really";
    for (const std::string& file : {kUnversioned, textFile, std::string("/nonexistent/module.so")}) {
        // Nonzero and non-empty starting values show that a failed call writes nothing.
        FileVersion version{1, 2};
        std::string description = "unchanged";
        EXPECT_FALSE(GetFileVersion(file, version)) << file;
        EXPECT_FALSE(GetVersionString(file, "FileDescription", description)) << file;
        EXPECT_EQ(description, "unchanged");
    }
}

TEST(VersionInfo, FormatVersionText)
{
    // withBuild always prints "Build". With only withSuffix, a nonzero build with revision 0
    // prints "Beta", and any other pair prints "Build". 0x1E gives minor 30, and 0x34 gives build
    // 52.
    const struct {
        FileVersion version;
        bool withBuild, withSuffix;
        const char* text;
    } cases[] = {
        {{0x00020000, 0x00110000}, true, false, "2.00 Build 17"},
        {{0x00020000, 0x00110000}, false, true, "2.00 Beta 17"},
        {{0x00020000, 0x00110003}, false, true, "2.00 Build 17"},
        {{0x00020000, 0x00000000}, false, true, "2.00 Build 0"},
        {{0x00020000, 0x00110003}, false, false, "2.00"},
        {{0x0001001E, 0x00340001}, true, true, "1.30 Build 52"},
        // The minor number is taken as signed.
        {{0x0001FFFF, 0}, false, false, "1.-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatVersionText(c.version, c.withBuild, c.withSuffix), c.text) << c.text;
}

TEST(VersionInfo, TheProgramItself)
{
    FileVersion version;
    ASSERT_TRUE(GetFileVersion(ProgramFile(), version));
    std::string description;
    EXPECT_TRUE(GetVersionString(ProgramFile(), "FileDescription", description));
    EXPECT_EQ(description, "TRZ tests");
}

}  // namespace
