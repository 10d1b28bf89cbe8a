#include "platform/paths/program_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::paths::ProgramDir;

TEST(ProgramDir, IsTheFolderOfTheRunningExecutable)
{
    auto dir = ProgramDir();
    ASSERT_TRUE(dir.ok()) << StatusText(dir.status());
    // CTest runs this from the component's build folder, not the binary's,
    // so a folder taken from the working directory would fail here.
    EXPECT_TRUE(std::filesystem::is_regular_file(*dir + "/trz_paths_tests")) << *dir;
    EXPECT_NE(std::filesystem::current_path(), std::filesystem::path(*dir));
    EXPECT_NE(dir->back(), '/');
}
