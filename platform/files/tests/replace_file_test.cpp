/*
 * Exercises ReplaceFile and SaveTarget on real temporary folders. The tests cover exact bytes,
 * kept permissions, failures that leave the old file and no temporary, saves through links and
 * chains of links, a circular link, and the removal of temporary files left by ended processes.
 * Each test checks its result by reading files back or by listing a folder's names.
 */
#include "platform/files/replace_file.h"

#include "testing/ended_process.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

using platform::files::ReplaceFile;
using platform::files::SaveTarget;
using platform::files::TemporaryPathFor;
using testing_support::EndedProcessId;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// A failed stat leaves st zeroed, so a missing path reads as mode 0.
unsigned modeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The names are sorted, so the comparisons do not depend on the order in which the folder lists
// its entries.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplaceFile, NewAndReplacedFilesHoldExactlyTheBytes)
{
    TempDir dir;
    const std::string path = dir.file("capture.hex");
    // Ten bytes, starting with a NUL, so the comparison also catches a write that stops at the
    // first NUL.
    const std::string bytes("\x00\x01\xff(data)\r\n", 10);
    ASSERT_TRUE(ReplaceFile(path, bytes).ok());
    EXPECT_EQ(readFile(path), bytes);
    ASSERT_TRUE(ReplaceFile(path, "").ok());
    EXPECT_EQ(readFile(path), "");
    // TemporaryPathFor depends only on the path and this process's id, so this is the very name
    // the saves used; its absence shows it was renamed away.
    EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(path)));
}

TEST(ReplaceFile, AReplacedFileKeepsItsPermissions)
{
    TempDir dir;
    const std::string path = dir.file("user.reg");
    writeFile(path, "old");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(ReplaceFile(path, "new").ok());
    // The new file is created with 0666 less the umask, and fchmod with the old st_mode & 07777 is
    // what brings back 0640.
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(readFile(path), "new");
}

TEST(ReplaceFile, AFailedReplacementLeavesTheOldFileAndNoTemporary)
{
    TempDir dir;
    const std::string path = dir.file("capture.hex");
    writeFile(path, "old bytes");
    // The temporary file's name is taken by a folder: nothing can be written.
    std::filesystem::create_directory(TemporaryPathFor(path));
    const auto result = ReplaceFile(path, "new bytes");
    EXPECT_FALSE(result.ok());
    EXPECT_NE(StatusText(result).find("cannot create " + TemporaryPathFor(path) + ": "), std::string::npos)
        << StatusText(result);
    EXPECT_EQ(readFile(path), "old bytes");

    // A target that is a folder: the rename fails and the temporary goes.
    std::filesystem::remove(TemporaryPathFor(path));
    const std::string folder = dir.file("folder");
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(folder + "/inside");
    // The target is a folder, so the mode copy is skipped, the write and flush succeed, and only
    // renaming a regular file over the folder fails.
    const auto renamed = ReplaceFile(folder, "x");
    EXPECT_FALSE(renamed.ok());
    EXPECT_NE(StatusText(renamed).find("cannot rename"), std::string::npos) << StatusText(renamed);
    EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(folder)));
}

}  // namespace

TEST(ReplaceFile, SavingThroughASymbolicLinkWritesWhereItLeadsAndKeepsTheLink)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    std::filesystem::create_directory(dir.file("links"));
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
        std::string saved;                                       // the name the program saves under
        std::string target;                                      // where the bytes must land
        bool targetExists;
    };
    const Case cases[] = {
        {"absolute link", {{"links/a.reg", dir.file("real/a.reg")}}, "links/a.reg", "real/a.reg", true},
        {"relative link into another folder", {{"links/b.hex", "../real/b.hex"}}, "links/b.hex", "real/b.hex", true},
        {"link beside its target", {{"real/c-link", "c.hex"}}, "real/c-link", "real/c.hex", true},
        {"chain of links", {{"links/d2", "../real/d.hex"}, {"links/d1", "d2"}}, "links/d1", "real/d.hex", true},
        {"link to a file not there yet", {{"links/e.hex", "../real/e.hex"}}, "links/e.hex", "real/e.hex", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = dir.file(c.target);
        // Only existing targets get mode 0600; e.hex is created by the save itself, so its mode is
        // not checked.
        if (c.targetExists) {
            writeFile(target, "old");
            ::chmod(target.c_str(), 0600);
        }
        for (const auto& [link, to] : c.links)
            std::filesystem::create_symlink(to, dir.file(link));
        const std::string saved = dir.file(c.saved);
        // SaveTarget keeps the folder of each link plus its relative content: for b.hex it gives
        // dir/links/../real/b.hex, so the paths are compared after weakly_canonical.
        ASSERT_TRUE(SaveTarget(saved).ok());
        EXPECT_EQ(std::filesystem::weakly_canonical(*SaveTarget(saved)), std::filesystem::weakly_canonical(target));

        ASSERT_TRUE(ReplaceFile(saved, "new bytes").ok());
        EXPECT_EQ(readFile(target), "new bytes");
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(std::filesystem::is_symlink(dir.file(link))) << link;
            EXPECT_EQ(std::filesystem::read_symlink(dir.file(link)).string(), to) << link;
        }
        if (c.targetExists) {
            EXPECT_EQ(modeOf(target), 0600u) << "the target keeps its permissions";
        }
    }
    // The c-link link lives in real beside its target, so its name is expected here; no name
    // ending in .tmp may remain.
    EXPECT_EQ(namesIn(dir.file("real")),
              (std::vector<std::string>{"a.reg", "b.hex", "c-link", "c.hex", "d.hex", "e.hex"}))
        << "no temporary file is left";
    EXPECT_EQ(namesIn(dir.file("links")), (std::vector<std::string>{"a.reg", "b.hex", "d1", "d2", "e.hex"}));
}

TEST(ReplaceFile, ALinkThatLeadsRoundInACircleIsRefusedAndNothingIsWritten)
{
    TempDir dir;
    std::filesystem::create_symlink("b", dir.file("a"));
    std::filesystem::create_symlink("a", dir.file("b"));
    // a and b lead to each other, so SaveTarget fails with ELOOP after 40 links and no temporary
    // file is ever opened.
    const auto result = ReplaceFile(dir.file("a"), "bytes");
    EXPECT_EQ(result.systemError(), ELOOP) << StatusText(result);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a", "b"}));
}

TEST(ReplaceFile, TheNextSaveRemovesTemporaryFilesOfSavesKilledHalfWay)
{
    TempDir dir;
    const std::string path = dir.file("user.reg");
    writeFile(path, "old");
    const std::string ended = std::to_string(EndedProcessId());
    struct Case {
        std::string name;
        bool removed;
    };
    // Apart from the ended process's name, each case fails a different check. .tmp~ and .TMP do
    // not end in .tmp, a leading 0 or a + is refused, and x and "broken." are not digits. "..tmp"
    // and ".tmp" leave nothing between the dot and the suffix, 99999999999 exceeds INT_MAX, and
    // xuser.reg and machine.reg do not start with the base name. For process 1, kill gives an
    // error other than ESRCH, so it counts as still running.
    const Case cases[] = {
        {"user.reg." + ended + ".tmp", true},
        // Process 1 never ends: its save may still be going on.
        {"user.reg.1.tmp", false},
        // Only the exact name pattern is ours.
        {"user.reg." + ended + ".tmp~", false},
        {"user.reg." + ended + ".TMP", false},
        {"user.reg.0" + ended + ".tmp", false},
        {"user.reg.+" + ended + ".tmp", false},
        {"user.reg." + ended + "x.tmp", false},
        {"user.reg..tmp", false},
        {"user.reg.tmp", false},
        {"user.reg.99999999999.tmp", false},
        {"xuser.reg." + ended + ".tmp", false},
        {"machine.reg." + ended + ".tmp", false},
        {"user.reg.broken." + ended + ".tmp", false},
    };
    for (const auto& c : cases)
        writeFile(dir.file(c.name), "half");
    // A folder with the pattern's name is not a file we wrote.
    const std::string folder = "user.reg." + std::to_string(EndedProcessId()) + ".tmp";
    // fstatat with AT_SYMLINK_NOFOLLOW shows a folder, not a regular file, so removeLeftovers
    // keeps it.
    std::filesystem::create_directory(dir.file(folder));

    ASSERT_TRUE(ReplaceFile(path, "new").ok());
    EXPECT_EQ(readFile(path), "new");
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir.file(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(folder)));
}

TEST(ReplaceFile, LeftoversBesideTheTargetOfALinkGoToo)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    writeFile(dir.file("real/capture.hex"), "old");
    // The leftover sits beside the link's target, not beside the link: removeLeftovers scans the
    // folder of the resolved target.
    std::filesystem::create_symlink("real/capture.hex", dir.file("capture.hex"));
    const std::string leftover = dir.file("real/capture.hex." + std::to_string(EndedProcessId()) + ".tmp");
    writeFile(leftover, "half");
    ASSERT_TRUE(ReplaceFile(dir.file("capture.hex"), "new").ok());
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(namesIn(dir.file("real")), std::vector<std::string>{"capture.hex"});
}
