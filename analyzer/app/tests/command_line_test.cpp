/*
 * Table tests for the command-line helpers. FindDriverWord looks only at arguments after the
 * program name and takes the first driver word among them, with at most one '/' or '-' prefix in
 * any letter case; a doubled or mixed prefix, or a longer word, matches nothing. ShellFileArgument
 * answers the first argument after the program name that is not a switch.
 */
#include "analyzer/app/command_line.h"

#include <gtest/gtest.h>

namespace analyzer {
namespace {

TEST(DriverWords, OnlyTheFirstWordActsWithOneOptionalPrefixAndAnyCase)
{
    const struct {
        std::vector<std::string> arguments;
        DriverWord word;
    } cases[] = {
        {{"TRZ", "/INSTALLDRIVERTRZMON"}, DriverWord::InstallTrzmon},
        {{"TRZ", "-installdrivertrzmon"}, DriverWord::InstallTrzmon},
        {{"TRZ", "InstallDriverTrqmon"}, DriverWord::InstallTrqmon},
        {{"TRZ", "/UnInstallDrivers"}, DriverWord::UninstallDrivers},
        {{"TRZ", "--installdrivertrzmon"}, DriverWord::None},
        {{"TRZ", "-/installdrivertrzmon"}, DriverWord::None},
        {{"TRZ", "installdrivertrzmonx"}, DriverWord::None},
        {{"TRZ", "capture.hex", "uninstalldrivers", "installdrivertrzmon"}, DriverWord::UninstallDrivers},
        {{"installdrivertrzmon"}, DriverWord::None},
        {{"TRZ"}, DriverWord::None},
    };
    // The rows carry no names, so the printed argument list identifies a failing row.
    for (const auto& c : cases)
        EXPECT_EQ(FindDriverWord(c.arguments), c.word) << ::testing::PrintToString(c.arguments);
}

TEST(ShellFile, TheFirstArgumentThatIsNoSwitch)
{
    EXPECT_EQ(ShellFileArgument({"TRZ", "-x", "a.hex", "b.hex"}), "a.hex");
    EXPECT_EQ(ShellFileArgument({"TRZ", "-x", "/tmp/c.hex"}), "/tmp/c.hex");
    // A lone switch leaves no file, which is answered as an empty string.
    EXPECT_EQ(ShellFileArgument({"TRZ", "-x"}), "");
}

}  // namespace
}  // namespace analyzer
