#include "platform/files/replace_file.h"

#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using platform::files::ReplaceFile;
using platform::files::TemporaryPathFor;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

unsigned modeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(ReplaceFile, NewAndReplacedFilesHoldExactlyTheBytes)
{
    TempDir dir;
    const std::string path = dir.file("capture.hex");
    const std::string bytes("\x00\x01\xff(data)\r\n", 10);
    ASSERT_TRUE(ReplaceFile(path, bytes).ok());
    EXPECT_EQ(readFile(path), bytes);
    ASSERT_TRUE(ReplaceFile(path, "").ok());
    EXPECT_EQ(readFile(path), "");
    EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(path)));
}

TEST(ReplaceFile, AReplacedFileKeepsItsPermissions)
{
    TempDir dir;
    const std::string path = dir.file("user.reg");
    writeFile(path, "old");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(ReplaceFile(path, "new").ok());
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
    const auto renamed = ReplaceFile(folder, "x");
    EXPECT_FALSE(renamed.ok());
    EXPECT_NE(StatusText(renamed).find("cannot rename"), std::string::npos) << StatusText(renamed);
    EXPECT_FALSE(std::filesystem::exists(TemporaryPathFor(folder)));
}

}  // namespace
