#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "analyzer/plugins/filter_catalog.h"
#include "testing/scoped_env.h"

extern "C" int PluginHeaderBuildsAsC(void);

namespace trz::plugins {
namespace {

TEST(PluginHeader, BuildsAsCWithTheCallbacksInOrder) { EXPECT_TRUE(PluginHeaderBuildsAsC()); }

using Names = std::vector<std::string>;

TEST(ScanFilterPlugins, ListsDecodersAndInlineFiltersByNameWithNoneFirst)
{
    const auto catalog = ScanFilterPlugins(FAKE_PROGRAM_DIR);
    // Left out: version 5, no version export, no, an empty or an unterminated
    // name, a file
    // that is no library, a file that is no "*.so".
    EXPECT_EQ(catalog.decoderNames, (Names{"None", "Alpha", "Beta", "Failing", "Stepper", "Thrower", "Twin", "Twin"}));
    EXPECT_EQ(catalog.decoderPaths, (Names{"", "filters/upper.so", "filters/beta.so", "filters/failing.so",
                                           "filters/stepper.so", "filters/thrower.so", "filters/twin1.so",
                                           "filters/twin2.so"}));
    EXPECT_EQ(catalog.inlineNames, (Names{"None", "Inline"}));
    EXPECT_EQ(catalog.inlinePaths, (Names{"", "filters/inline.so"}));
}

// The folder beside the program is searched, whatever the current folder.
TEST(ScanFilterPlugins, IgnoresTheCurrentFolder)
{
    testing_support::TempDir elsewhere;
    std::filesystem::create_directories(elsewhere.file("filters"));
    std::filesystem::copy_file(std::string(FAKE_PROGRAM_DIR) + "/filters/upper.so", elsewhere.file("filters/upper.so"));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.path());
    testing_support::TempDir empty;
    const auto besideAnEmptyProgram = ScanFilterPlugins(empty.path());
    const auto withoutAProgramFolder = ScanFilterPlugins("");
    std::filesystem::current_path(previous);
    for (const auto& catalog : {besideAnEmptyProgram, withoutAProgramFolder}) {
        EXPECT_EQ(catalog.decoderNames, Names{"None"});
        EXPECT_EQ(catalog.inlineNames, Names{"None"});
    }
}

TEST(FilterPathFromName, FindsTheFirstOfEqualNamesAndNothingElse)
{
    const auto catalog = ScanFilterPlugins(FAKE_PROGRAM_DIR);
    struct {
        const char* name;
        const char* path;
    } cases[] = {{"Twin", "filters/twin1.so"}, {"Alpha", "filters/upper.so"}, {"None", ""},
                 {"Missing", ""},              {"Inline", ""},                {"alpha", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(FilterPathFromName(catalog, c.name), c.path) << c.name;
    EXPECT_EQ(InlineFilterPathFromName(catalog, "Inline"), "filters/inline.so");
    EXPECT_EQ(InlineFilterPathFromName(catalog, "Alpha"), "");
}

TEST(FilterPathFromName, ListsThatDoNotPairUpGiveNothing)
{
    FilterCatalog catalog;
    EXPECT_EQ(FilterPathFromName(catalog, "None"), "");
    catalog.decoderNames = {"None", "A"};
    catalog.decoderPaths = {""};
    EXPECT_EQ(FilterPathFromName(catalog, "A"), "");
}

TEST(FillFilterChoices, APlugInSitsInOneSlotOnly)
{
    FilterCatalog catalog;
    catalog.decoderNames = {"None", "A", "B", "C"};
    catalog.decoderPaths = {"", "a", "b", "c"};
    const std::array<std::string, kDecoderSlots> slots{"A", "None", "B", "None"};
    EXPECT_EQ(FillFilterChoices(catalog, 1, slots), (Names{"None", "A", "C"}));
    EXPECT_EQ(FillFilterChoices(catalog, 2, slots), (Names{"None", "C"}));
    EXPECT_EQ(FillFilterChoices(catalog, 3, slots), (Names{"None", "B", "C"}));
    catalog.inlineNames = {"None", "I"};
    EXPECT_EQ(FillInlineFilterChoices(catalog), (Names{"None", "I"}));
}

}  // namespace
}  // namespace trz::plugins
