/*
 * Tests the mapping of c: paths into the drive folder, the refusal of anything that could leave
 * it, and the order of sources for the folder itself. The fixture points TRZ_DRIVE_C at a "c"
 * folder inside a temporary folder and sets TRZ_CONFIG_DIR there too. Expected results can then be
 * built from dir.file("c").
 */
#include "platform/paths/drive_path.h"

#include "platform/settings/store.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

using namespace platform::paths;
using platform::settings::Hive;
using platform::StatusCode;
using platform::settings::Store;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace {

// Settings and the drive folder in a temporary place, the rest cleared.
class DrivePathTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir exists before config and drive name paths
    // inside it.
    TempDir dir;
    ScopedEnv config{"TRZ_CONFIG_DIR", dir.file("config")};
    ScopedEnv drive{"TRZ_DRIVE_C", dir.file("c")};
};

}  // namespace

TEST_F(DrivePathTest, MapsPathsOnDriveCIntoTheDriveFolder)
{
    const std::string c = dir.file("c");
    struct Case { const char* windows; std::string want; };
    // Covers both separators, doubled separators, a "." part, a bare root and names whose case is
    // kept.
    const Case cases[] = {
        {"c:\\dvqwi.ini", c + "/dvqwi.ini"},
        {"C:\\config.ini", c + "/config.ini"},
        {"c:\\Logs\\Historico\\dia 1.log", c + "/Logs/Historico/dia 1.log"},
        {"c:/Logs/a.log", c + "/Logs/a.log"},
        {"c:\\Logs\\\\.\\a.log", c + "/Logs/a.log"},
        {"c:\\", c},
        {"c:\\Config.INI", c + "/Config.INI"},
    };
    for (const auto& tc : cases) {
        auto mapped = MapDrivePath(tc.windows);
        ASSERT_TRUE(mapped.ok()) << tc.windows << ": " << StatusText(mapped.status());
        EXPECT_EQ(*mapped, tc.want) << tc.windows;
    }
}

TEST_F(DrivePathTest, RefusesWhatWouldLeaveTheDriveFolder)
{
    // Refused paths include ".." anywhere, even where it would stay inside, another drive, no
    // separator after the colon, a UNC path, a bare "c:" and relative or rooted paths with no
    // drive.
    const char* refused[] = {
        "c:\\..\\etc\\passwd", "c:\\Logs\\..\\..\\x", "c:\\Logs\\..\\a.log", "c:/../x", "d:\\x.ini",
        "/etc/passwd", "dvqwi.ini", "c:dvqwi.ini", "\\\\server\\share\\x", "c:", "", "\\dvqwi.ini",
    };
    for (const char* path : refused) {
        auto mapped = MapDrivePath(path);
        EXPECT_FALSE(mapped.ok()) << path << " gave " << mapped.value_or("");
        EXPECT_EQ(mapped.status().code(), StatusCode::InvalidName) << path;
        EXPECT_NE(StatusText(mapped.status()).find(std::string("\"") + path + "\""), std::string::npos)
            << StatusText(mapped.status());
    }
    // The explicit length of 6 passes the embedded NUL through; a plain C string would stop at it.
    EXPECT_FALSE(MapDrivePath(std::string_view("c:\\a\0b", 6)).ok());
}

TEST_F(DrivePathTest, DriveFolderComesFromEnvironmentThenSettingsThenDataHome)
{
    ScopedEnv dataHome("XDG_DATA_HOME", dir.file("data"));
    // The environment wins even when XDG_DATA_HOME is set.
    EXPECT_EQ(DriveFolder(), dir.file("c"));

    // An empty TRZ_DRIVE_C counts as unset. With no settings value yet, the data home is used.
    ScopedEnv noDrive("TRZ_DRIVE_C", "");
    EXPECT_EQ(DriveFolder(), dir.file("data") + "/TRZ/c");

    auto paths = Store::Default().Create(Hive::LocalMachine, "Software\\TRZ\\Paths");
    ASSERT_TRUE(paths.ok()) << StatusText(paths.status());
    // Written as "drivec" but read as "DriveC", so this relies on value names matching regardless
    // of case. A settings value beats the data home.
    ASSERT_TRUE(paths->SetString("drivec", "/srv/station/c").ok());
    EXPECT_EQ(DriveFolder(), "/srv/station/c");
    EXPECT_EQ(MapDrivePath("c:\\dvqwi.ini").value_or(""), "/srv/station/c/dvqwi.ini");

    ScopedEnv noDataHome("XDG_DATA_HOME", "");
    ScopedEnv home("HOME", "/home/op");
    // With the value deleted and XDG_DATA_HOME empty, the folder falls back to HOME's
    // .local/share.
    ASSERT_TRUE(paths->DeleteValue("DriveC").ok());
    EXPECT_EQ(DriveFolder(), "/home/op/.local/share/TRZ/c");
}
