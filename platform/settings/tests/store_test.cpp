/*
 * Tests the Store and Key interface against files in a temporary folder. Typed values must survive
 * a reread and names must match without case. Keys must be created, listed and deleted as whole
 * branches, and values the file cannot hold must be refused. Several stores or threads on one
 * folder check that each call sees the others' writes and that writers running at once lose
 * nothing. Failure cases cover an unwritable temporary file, a hive path that is a folder or a
 * pipe, a symbolic link and a leftover temporary file, and the last tests check how ConfigFolder
 * and the default store follow the environment.
 */
#include "platform/settings/store.h"

#include "testing/ended_process.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace platform::settings;
using platform::Result;
using platform::Status;
using platform::StatusCode;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

// Each byte from 0 to 255 once, so a binary round trip covers zero, 0xff and every value between.
Bytes allByteValues()
{
    Bytes b;
    for (int i = 0; i < 256; ++i)
        b.push_back(static_cast<std::uint8_t>(i));
    return b;
}

// A store fixed to a temporary folder whose reports are collected, as in the regedit tests.
class StoreTest : public ::testing::Test {
protected:
    TempDir dir;
    std::vector<std::string> reports;
    Store store{dir.path()};

    void SetUp() override
    {
        store.SetDiagnostics([this](const std::string& m) { reports.push_back(m); });
    }

    // Creates the Settings key, four levels below the hive's top key, which most tests use.
    Key settingsKey()
    {
        auto key = store.Create(Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings");
        EXPECT_TRUE(key.ok()) << StatusText(key.status());
        return *key;
    }
};

}  // namespace

TEST_F(StoreTest, ValuesKeepTheirTypeAcrossAFreshRead)
{
    const Key key = settingsKey();
    struct Case { const char* name; Value value; };
    // The cases pair values that could be confused on a reread: 0xFFFFFFFF, the text "0" against
    // the number 0, empty text against no bytes, and text with backslashes and quotes that need
    // escaping.
    const Case cases[] = {
        {"minus one", Value(std::uint32_t(0xFFFFFFFF))},
        {"zero text", Value(std::string("0"))},
        {"zero", Value(std::uint32_t(0))},
        {"empty text", Value(std::string())},
        {"no bytes", Value(Bytes{})},
        {"one zero byte", Value(Bytes{0})},
        {"every byte", Value(allByteValues())},
        {"escapes", Value(std::string(R"(c:\dir\ "quoted" \\server\ end\)"))},
        {"utf-8", Value(std::string("Configuração ção €"))},
        {"", Value(std::string("the default value"))},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(key.Set(c.name, c.value).ok()) << c.name;

    // A second store knows only the file, so the checks prove what was written, not what the first
    // store held in memory.
    Store again(dir.path());
    auto reread = again.Open(Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings");
    ASSERT_TRUE(reread.ok()) << StatusText(reread.status());
    for (const auto& c : cases) {
        auto v = reread->Query(c.name);
        ASSERT_TRUE(v.ok()) << c.name << ": " << StatusText(v.status());
        EXPECT_EQ(TypeOf(*v), TypeOf(c.value)) << c.name;
        EXPECT_EQ(*v, c.value) << c.name;
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(StoreTest, TypedQueriesDoNotConvert)
{
    const Key key = settingsKey();
    ASSERT_TRUE(key.SetString("Repeat time", "1000").ok());
    ASSERT_TRUE(key.SetDword("First run", 1).ok());
    ASSERT_TRUE(key.SetBinary("Placement", {1, 2}).ok());

    // A string of digits is not read as a number; each typed query checks the stored type only.
    EXPECT_EQ(key.QueryDword("Repeat time").status().code(), StatusCode::TypeMismatch);
    EXPECT_EQ(key.QueryBinary("Repeat time").status().code(), StatusCode::TypeMismatch);
    EXPECT_EQ(key.QueryString("First run").status().code(), StatusCode::TypeMismatch);
    EXPECT_EQ(key.QueryString("Placement").status().code(), StatusCode::TypeMismatch);
    EXPECT_EQ(key.QueryString("Missing").status().code(), StatusCode::NotFound);

    // Writing another type replaces the value and its type together.
    ASSERT_TRUE(key.SetDword("Repeat time", 500).ok());
    EXPECT_EQ(key.QueryDword("Repeat time").value_or(0), 500u);
    EXPECT_EQ(key.QueryString("Repeat time").status().code(), StatusCode::TypeMismatch);
}

TEST_F(StoreTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling)
{
    const Key key = settingsKey();
    ASSERT_TRUE(key.SetDword("Autoscroll", 1).ok());
    // Updates the existing Autoscroll value, whose spelling stays as first written.
    ASSERT_TRUE(key.SetDword("AUTOSCROLL", 0).ok());
    EXPECT_EQ(key.QueryDword("autoScroll").value_or(7), 0u);
    EXPECT_EQ(*key.ValueNames(), std::vector<std::string>{"Autoscroll"});

    // The lower-case path reuses the existing keys and adds only New.
    auto lower = store.Create(Hive::CurrentUser, "software\\trz\\trz\\settings\\New");
    ASSERT_TRUE(lower.ok());
    auto software = store.Open(Hive::CurrentUser, "SOFTWARE");
    ASSERT_TRUE(software.ok());
    EXPECT_EQ(*store.Root(Hive::CurrentUser).SubKeyNames(), std::vector<std::string>{"Software"});
    EXPECT_EQ(*key.SubKeyNames(), std::vector<std::string>{"New"});

    // The file keeps the first spellings too, so they survive a reread.
    const std::string file = readFile(dir.file("user.reg"));
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\TRZ\\TRZ\\Settings\\New]"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Autoscroll\"=dword:00000000"), std::string::npos) << file;
}

TEST_F(StoreTest, KeysAreCreatedOpenedEnumeratedAndDeleted)
{
    const Key key = settingsKey();
    ASSERT_TRUE(key.Create("Colors").ok());
    // One Create makes all three missing levels.
    ASSERT_TRUE(key.Create("InlineFilters\\Comli slave\\Deep").ok());
    ASSERT_TRUE(key.SetString("Font", "TRZ Large, 12").ok());
    ASSERT_TRUE(key.SetString("Language_DLL", "EXE").ok());

    // Only direct children are listed, not the deeper keys under InlineFilters.
    EXPECT_EQ(*key.SubKeyNames(), (std::vector<std::string>{"Colors", "InlineFilters"}));
    EXPECT_EQ(*key.ValueNames(), (std::vector<std::string>{"Font", "Language_DLL"}));
    EXPECT_EQ(key.Open("Missing").status().code(), StatusCode::NotFound);
    // The machine hive is a separate tree, so the same path there is missing.
    EXPECT_EQ(store.Open(Hive::LocalMachine, "Software\\TRZ\\TRZ").status().code(), StatusCode::NotFound);

    ASSERT_TRUE(key.DeleteValue("font").ok());
    EXPECT_EQ(key.DeleteValue("Font").code(), StatusCode::NotFound);
    EXPECT_EQ(*key.ValueNames(), std::vector<std::string>{"Language_DLL"});

    // The whole branch goes, and a key held open meanwhile answers NotFound.
    auto deep = key.Open("InlineFilters\\Comli slave\\Deep");
    ASSERT_TRUE(deep.ok());
    ASSERT_TRUE(key.DeleteKey("inlinefilters").ok());
    EXPECT_EQ(key.Open("InlineFilters").status().code(), StatusCode::NotFound);
    EXPECT_EQ(deep->SetDword("x", 1).code(), StatusCode::NotFound);
    EXPECT_EQ(key.DeleteKey("InlineFilters").code(), StatusCode::NotFound);
    // An empty subPath on the root reaches the hive's top key, which cannot be deleted.
    EXPECT_EQ(store.Root(Hive::CurrentUser).DeleteKey("").code(), StatusCode::InvalidName);

    // A fresh store confirms that the deletion reached the file.
    Store again(dir.path());
    EXPECT_EQ(*again.Open(Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings")->SubKeyNames(),
              std::vector<std::string>{"Colors"});
}

TEST_F(StoreTest, RefusesWhatTheFileCannotHold)
{
    const Key key = settingsKey();
    // Settings lies four keys deep: this one would be the 513th.
    std::string deep = "k";
    // The loop makes 509 names (one, then 508 more), and with the four above them that is 513
    // levels.
    for (int i = 1; i < 509; ++i)
        deep += "\\k";
    struct Case { const char* what; Status status; StatusCode want; };
    // Each call runs while the array is built, and none may write, which the check after the loop
    // confirms.
    const Case cases[] = {
        {"empty key name", key.Create("a\\\\b").status(), StatusCode::InvalidName},
        {"trailing backslash", key.Create("a\\").status(), StatusCode::InvalidName},
        {"line break in key", key.Create("a\nb").status(), StatusCode::InvalidName},
        {"line break in string", key.SetString("x", "one\ntwo"), StatusCode::InvalidValue},
        {"NUL in string", key.SetString("x", std::string("a\0b", 3)), StatusCode::InvalidValue},
        {"line break in name", key.SetDword("x\r", 1), StatusCode::InvalidName},
        {"key nested too deep", key.Create(deep).status(), StatusCode::InvalidName},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.status.code(), c.want) << c.what;
    EXPECT_EQ(key.ValueNames()->size(), 0u);
}

TEST_F(StoreTest, HivesAreSeparateFiles)
{
    // Each hive goes to its own file, and a key in one hive is not visible in the other.
    ASSERT_TRUE(store.Create(Hive::LocalMachine, "Software\\TRZ\\ComMap")->SetString("COM3", "/dev/ttyUSB0").ok());
    ASSERT_TRUE(settingsKey().SetString("Font", "x").ok());
    EXPECT_EQ(store.Open(Hive::CurrentUser, "Software\\TRZ\\ComMap").status().code(), StatusCode::NotFound);
    EXPECT_NE(readFile(dir.file("machine.reg")).find("[HKEY_LOCAL_MACHINE\\Software\\TRZ\\ComMap]"),
              std::string::npos);
    EXPECT_EQ(readFile(dir.file("user.reg")).find("ComMap"), std::string::npos);
}

TEST_F(StoreTest, TwoStoresSeeEachOthersWritesAtTheNextCall)
{
    // Two stores on one folder stand for two programs.
    Store other(dir.path());
    const Key mine = settingsKey();
    ASSERT_TRUE(mine.SetDword("Value", 1).ok());
    auto theirs = other.Open(Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings");
    ASSERT_TRUE(theirs.ok());
    EXPECT_EQ(theirs->QueryDword("Value").value_or(0), 1u);

    // Same size, written at once: the new inode of the renamed file tells.
    ASSERT_TRUE(theirs->SetDword("Value", 2).ok());
    EXPECT_EQ(mine.QueryDword("Value").value_or(0), 2u);
    ASSERT_TRUE(mine.SetString("Mine", "a").ok());
    // Before answering, theirs rereads the file and sees both its own value and mine.
    EXPECT_EQ(theirs->QueryDword("Value").value_or(0), 2u);
    EXPECT_EQ(theirs->QueryString("Mine").value_or(""), "a");

    // A file removed on disk reads as empty.
    std::filesystem::remove(dir.file("user.reg"));
    // With the file gone the hive is empty, so even the key is missing and the query answers
    // NotFound.
    EXPECT_EQ(mine.QueryDword("Value").status().code(), StatusCode::NotFound);
}

TEST_F(StoreTest, TwoProgramsWritingAtOnceLoseNothing)
{
    // Each store stands for a program of its own; every write re-reads the hive
    // and replaces the file, so without the lock between them one program's
    // values would vanish under the other's rename.
    settingsKey();
    // 150 writes each, so the two writers' locked re-read, change and rename steps interleave many
    // times.
    constexpr int kEach = 150;
    auto writer = [&](const std::string& prefix) {
        Store program(dir.path());
        auto key = program.Open(Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings");
        ASSERT_TRUE(key.ok());
        for (int i = 0; i < kEach; ++i)
            ASSERT_TRUE(key->SetDword(prefix + std::to_string(i), static_cast<std::uint32_t>(i)).ok());
    };
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();

    // A fresh store checks that the file itself holds all 300 values.
    Store fresh(dir.path());
    auto key = fresh.Open(Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings");
    ASSERT_TRUE(key.ok());
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < kEach; ++i)
            EXPECT_TRUE(key->QueryDword(prefix + std::to_string(i)).ok()) << prefix << i;
}

// On a fresh account even the folder above the settings folder is missing:
// the first writes of two programs must be kept apart all the same.
TEST_F(StoreTest, TwoProgramsWritingFirstIntoAMissingFolderLoseNothing)
{
    // Each round uses a new folder below two missing ones, giving the race between the two first
    // writes twenty chances to show.
    for (int round = 0; round < 20; ++round) {
        const std::string folder = dir.file("home" + std::to_string(round) + "/.config/TRZ");
        auto writer = [&](const std::string& name) {
            Store program(folder);
            // The root's empty path writes straight into the hive's top key, so this one call both
            // makes the folders and writes.
            ASSERT_TRUE(program.Root(Hive::CurrentUser).SetDword(name, 1).ok());
        };
        std::thread a(writer, "A"), b(writer, "B");
        a.join();
        b.join();
        Store fresh(folder);
        const Key root = fresh.Root(Hive::CurrentUser);
        ASSERT_TRUE(root.QueryDword("A").ok() && root.QueryDword("B").ok()) << "round " << round;
    }
}

TEST_F(StoreTest, FailedWriteKeepsTheOldFileAndReportsTheSystemError)
{
    const Key key = settingsKey();
    ASSERT_TRUE(key.SetString("Workspace file", "old.trz").ok());
    const std::string before = readFile(dir.file("user.reg"));

    // Tests run as root, so a read-only folder would not stop the write; a
    // folder in the temporary file's place does.
    const std::string temp = dir.file("user.reg." + std::to_string(::getpid()) + ".tmp");
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    const Status failed = key.SetString("Workspace file", "new.trz");
    // The status keeps errno, and its text names the temporary path and strerror's message, as
    // Status::System builds it.
    EXPECT_EQ(failed.code(), StatusCode::SystemError);
    EXPECT_EQ(failed.systemError(), EISDIR);
    EXPECT_NE(StatusText(failed).find(temp), std::string::npos) << StatusText(failed);
    EXPECT_NE(StatusText(failed).find(std::strerror(EISDIR)), std::string::npos) << StatusText(failed);
    // Creating a missing key also writes, so it fails the same way.
    EXPECT_EQ(key.Create("New key").status().code(), StatusCode::SystemError);

    // Neither the file nor the tree in memory changed, because the edited copy is dropped when
    // commit fails.
    EXPECT_EQ(readFile(dir.file("user.reg")), before);
    EXPECT_EQ(key.QueryString("Workspace file").value_or(""), "old.trz");
    EXPECT_EQ(key.Open("New key").status().code(), StatusCode::NotFound);

    ASSERT_EQ(::rmdir(temp.c_str()), 0);
    // Once the folder is gone from the temporary file's place, the same write succeeds.
    EXPECT_TRUE(key.SetString("Workspace file", "new.trz").ok());
    EXPECT_EQ(Store(dir.path()).Open(Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings")->QueryString(
                  "Workspace file").value_or(""), "new.trz");
}

TEST_F(StoreTest, AHiveFileThatIsNotARegularFileFailsEveryCallAtOnce)
{
    ASSERT_TRUE(store.Create(Hive::LocalMachine, "Software\\TRZ\\ComMap").ok());
    const std::string path = dir.file("user.reg");
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string text;
    };
    // Expected texts: a folder fails with EISDIR, and a pipe fails with a store-made message.
    const Case cases[] = {
        {"folder", [&] { std::filesystem::create_directory(path); }, "cannot read " + path + ": " + std::strerror(EISDIR)},
        // A pipe with no writer: a plain open for reading would wait for one.
        {"pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "cannot read " + path + ": not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // A new store for each case, so nothing read before the file changed is reused.
        Store program(dir.path());
        // Runs the calls on another thread so that a call blocked on the pipe shows up as a
        // timeout instead of hanging the test.
        auto calls = std::async(std::launch::async, [&] {
            std::vector<Status> statuses;
            statuses.push_back(program.Open(Hive::CurrentUser, "Software").status());
            statuses.push_back(program.Create(Hive::CurrentUser, "Software\\TRZ").status());
            statuses.push_back(program.Root(Hive::CurrentUser).SetDword("x", 1));
            statuses.push_back(program.Root(Hive::CurrentUser).QueryDword("x").status());
            return statuses;
        });
        if (calls.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "a settings call waits on the " << c.what;
            // Lets each blocked open go on, so that the test ends with its failure.
            while (calls.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
                ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
        }
        // Each of the four calls, whether it reads or writes, fails with the same system error
        // text.
        for (const Status& status : calls.get()) {
            EXPECT_EQ(status.code(), StatusCode::SystemError);
            EXPECT_EQ(StatusText(status), c.text);
        }
        // The other hive is another file and goes on working.
        EXPECT_TRUE(program.Open(Hive::LocalMachine, "Software\\TRZ\\ComMap").ok());
        std::filesystem::remove(path);
        EXPECT_TRUE(program.Root(Hive::CurrentUser).SetDword("x", 1).ok()) << "works again once the file is gone";
        // Removes the user.reg just written, so the next case can put its folder or pipe in that
        // place.
        std::filesystem::remove(path);
    }
}

TEST_F(StoreTest, AHiveReachedThroughASymbolicLinkIsWrittenWhereTheLinkLeads)
{
    // A settings file kept elsewhere (a synchronised folder) and linked in.
    std::filesystem::create_directory(dir.file("synced"));
    const std::string target = dir.file("synced/user.reg");
    const std::string damaged = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"Kept\"=\"1\"\nbroken line\n";
    testing_support::writeFile(target, damaged);
    // A relative link target, resolved from the folder that holds the link.
    std::filesystem::create_symlink("synced/user.reg", dir.file("user.reg"));

    const Key software = *store.Open(Hive::CurrentUser, "Software");
    ASSERT_TRUE(software.SetDword("New", 2).ok());
    ASSERT_TRUE(software.SetDword("Newer", 3).ok());
    // The write replaced the file the link points to and left the link itself in place.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("user.reg")));
    EXPECT_NE(readFile(target).find("\"Newer\"=dword:00000003"), std::string::npos) << readFile(target);
    // The .broken copy lies next to the link's name, not next to the target.
    EXPECT_EQ(readFile(dir.file("user.reg.broken")), damaged) << "the damaged copy keeps the old bytes";

    Store fresh(dir.path());
    const Key reread = *fresh.Open(Hive::CurrentUser, "Software");
    EXPECT_EQ(reread.QueryString("Kept").value_or(""), "1");
    EXPECT_EQ(reread.QueryDword("New").value_or(0), 2u);
}

TEST_F(StoreTest, AWriteRemovesTheTemporaryFileOfAWriteKilledHalfWay)
{
    const Key key = settingsKey();
    // The leftover is named like the temporary file of a process that has ended, as a writer
    // killed half way would leave it.
    const std::string leftover = dir.file("user.reg." + std::to_string(testing_support::EndedProcessId()) + ".tmp");
    testing_support::writeFile(leftover, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Soft");
    ASSERT_TRUE(key.SetDword("Autoscroll", 1).ok());
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(key.QueryDword("Autoscroll").value_or(0), 1u);
}

TEST_F(StoreTest, FolderIsCreatedOnTheFirstWrite)
{
    Store nested(dir.path() + "/a/b/TRZ");
    EXPECT_EQ(nested.Open(Hive::CurrentUser, "Software").status().code(), StatusCode::NotFound);
    // Reading a store whose folder is missing creates nothing; only the first write makes the
    // folders.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/a"));
    ASSERT_TRUE(nested.Create(Hive::CurrentUser, "Software").ok());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() + "/a/b/TRZ/user.reg"));
}

TEST_F(StoreTest, ThreadsShareOneStore)
{
    // Four threads on one Store share its mutex, and all 40 values must reach the file.
    const Key key = settingsKey();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (std::uint32_t i = 0; i < 10; ++i)
                EXPECT_TRUE(key.SetDword("t" + std::to_string(t) + "v" + std::to_string(i), i).ok());
        });
    for (auto& th : threads)
        th.join();
    Store again(dir.path());
    auto reread = again.Open(Hive::CurrentUser, "Software\\TRZ\\TRZ\\Settings");
    ASSERT_TRUE(reread.ok());
    for (int t = 0; t < 4; ++t)
        for (std::uint32_t i = 0; i < 10; ++i)
            EXPECT_EQ(reread->QueryDword("t" + std::to_string(t) + "v" + std::to_string(i)).value_or(99), i);
}

// TRZ_CONFIG_DIR wins when it is set and not empty. Otherwise an absolute XDG_CONFIG_HOME is used
// with the program's folder name appended, and a relative one falls back to HOME/.config.
TEST(ConfigFolder, FollowsTheEnvironment)
{
    using testing_support::ScopedEnv;
    {
        ScopedEnv config("TRZ_CONFIG_DIR", "/tmp/trz-config");
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(ConfigFolder(), "/tmp/trz-config");
    }
    {
        ScopedEnv config("TRZ_CONFIG_DIR", "");
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(ConfigFolder(), "/xdg/TRZ");
    }
    {
        ScopedEnv config("TRZ_CONFIG_DIR", "");
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative");
        ScopedEnv home("HOME", "/home/op");
        EXPECT_EQ(ConfigFolder(), "/home/op/.config/TRZ");
    }
}

// Default() is one store, but its folder is looked up at each call. After the variable changes,
// the key made in the first folder is not found, while that folder's file remains.
TEST(DefaultStore, FollowsTheConfigFolderOfTheMoment)
{
    TempDir first, second;
    {
        testing_support::ScopedEnv env("TRZ_CONFIG_DIR", first.path());
        ASSERT_TRUE(Store::Default().Create(Hive::CurrentUser, "Software\\First").ok());
    }
    testing_support::ScopedEnv env("TRZ_CONFIG_DIR", second.path());
    EXPECT_EQ(Store::Default().Folder(), second.path());
    EXPECT_EQ(Store::Default().Open(Hive::CurrentUser, "Software\\First").status().code(), StatusCode::NotFound);
    EXPECT_TRUE(std::filesystem::exists(first.file("user.reg")));
}
