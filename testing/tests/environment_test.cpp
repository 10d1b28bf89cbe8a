// Every test must see the environment the build gives it, whoever runs ctest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(TestEnvironment, CtestSetsTheHeadlessPlatformAndFolders)
{
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    ASSERT_NE(qpa, nullptr);
    EXPECT_EQ(std::string(qpa), "offscreen");
    EXPECT_NE(std::getenv("TRZ_SOURCE_DIR"), nullptr);
    EXPECT_NE(std::getenv("TRZ_BINARY_DIR"), nullptr);
}
