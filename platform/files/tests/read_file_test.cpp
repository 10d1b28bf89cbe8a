/*
 * Reads an empty file, five bytes that include a NUL and CR LF, a 200000-byte patterned file and a
 * /proc file back in full, and checks that a failed open or read carries its errno and names the
 * step.
 */
#include "platform/files/read_file.h"

#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::files::ReadFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

TEST(ReadFile, EveryByteOfFilesOfAnySize)
{
    TempDir dir;
    std::string large(200000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7);
    for (const std::string& bytes : {std::string(), std::string("a\0b\r\n", 5), large}) {
        writeFile(dir.file("f"), bytes);
        const auto read = ReadFile(dir.file("f"));
        ASSERT_TRUE(read.ok()) << platform::StatusText(read.status());
        EXPECT_EQ(read.value(), bytes);
    }
}

TEST(ReadFile, AFileThatGivesNoSizeIsReadToItsEnd)
{
    // /proc files report a size of 0, so ReadFile reserves nothing up front and reads on until
    // read returns 0.
    const auto read = ReadFile("/proc/self/status");
    ASSERT_TRUE(read.ok());
    EXPECT_NE(read.value().find("Name:"), std::string::npos);
}

TEST(ReadFile, WhatCannotBeReadNamesTheStepAndTheError)
{
    TempDir dir;
    const auto missing = ReadFile(dir.file("missing"));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.status().systemError(), ENOENT);
    EXPECT_NE(missing.status().message().find("cannot open " + dir.file("missing")), std::string::npos);

    // Opening a folder read-only succeeds, so the failure only comes from read, as EISDIR.
    const auto folder = ReadFile(dir.path());
    EXPECT_FALSE(folder.ok());
    EXPECT_EQ(folder.status().systemError(), EISDIR);
    EXPECT_NE(folder.status().message().find("cannot read"), std::string::npos);
}

}  // namespace
