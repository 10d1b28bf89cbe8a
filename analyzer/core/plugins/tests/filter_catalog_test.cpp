#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "analyzer/plugins/filter_catalog.h"
#include "analyzer/plugins/filter_library.h"
#include "testing/scoped_env.h"

// This is defined in the C source that includes the plug-in header, so linking it shows that the
// header builds as C.
extern "C" int PluginHeaderBuildsAsC(void);

namespace trz::plugins {
namespace {

TEST(PluginHeader, BuildsAsCWithTheCallbacksInOrder) { EXPECT_TRUE(PluginHeaderBuildsAsC()); }

using Names = std::vector<std::string>;

TEST(ScanFilterPlugins, ListsDecodersAndInlineFiltersByNameWithNoneFirst)
{
    // Decoders are sorted by their UI name, not by file: Alpha comes from upper.so, and both
    // "Twin" libraries are kept in file order. Paths are relative to the program folder, and
    // None's path is empty.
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

TEST(ScanFilterPlugins, KeepsWhyEachLeftOutLibraryWasRefused)
{
    const auto catalog = ScanFilterPlugins(FAKE_PROGRAM_DIR);
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"filters/broken.so", nullptr},  // the loader's own words
        {"filters/emptyname.so", "empty name"},
        {"filters/five.so", "interface version 0x00000005, not 4"},
        {"filters/noname.so", "no GetUIName"},
        {"filters/noversion.so", "no GetInterfaceVersion"},
        {"filters/unterminated.so", "name without a terminating zero"},
    };
    // Rejections come in path order, the same order as the cases.
    ASSERT_EQ(catalog.rejected.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& rejected = catalog.rejected[i];
        EXPECT_EQ(rejected.path, cases[i].path);
        if (cases[i].reason != nullptr) {
            EXPECT_EQ(rejected.reason, cases[i].reason) << rejected.path;
        } else {
            // dlerror() names the file and what is wrong with it.
            const std::string file = std::string(FAKE_PROGRAM_DIR) + "/filters/broken.so";
            // rfind at position 0 is a prefix test: the reason must start with the absolute path
            // followed by ": ".
            EXPECT_EQ(rejected.reason.rfind(file + ": ", 0), 0u) << rejected.reason;
            // Something must also follow that prefix.
            EXPECT_GT(rejected.reason.size(), file.size() + 2) << rejected.reason;
        }
    }
    // Element 2 is five.so in path order; the expected text shows the fixed prefix of a refusal
    // report.
    EXPECT_EQ(RejectedFilterText(catalog.rejected[2]),
              "Error    -   Filter filters/five.so not loaded: interface version 0x00000005, not 4");
}

TEST(FilterLibrary, SaysWhyItDidNotLoad)
{
    // A relative path is refused with its own message.
    const FilterLibrary relative("filters/upper.so");
    EXPECT_FALSE(relative.loaded());
    EXPECT_EQ(relative.error(), "not an absolute path: filters/upper.so");
    const std::string missing = std::string(FAKE_PROGRAM_DIR) + "/filters/absent.so";
    const FilterLibrary absent(missing);
    EXPECT_FALSE(absent.loaded());
    // The loader's message is checked only for containing the file name.
    EXPECT_NE(absent.error().find("absent.so"), std::string::npos) << absent.error();
    const FilterLibrary upper(std::string(FAKE_PROGRAM_DIR) + "/filters/upper.so");
    EXPECT_TRUE(upper.loaded());
    EXPECT_EQ(upper.error(), "");
}

// The folder beside the program is searched, whatever the current folder.
TEST(ScanFilterPlugins, IgnoresTheCurrentFolder)
{
    testing_support::TempDir elsewhere;
    std::filesystem::create_directories(elsewhere.file("filters"));
    std::filesystem::copy_file(std::string(FAKE_PROGRAM_DIR) + "/filters/upper.so", elsewhere.file("filters/upper.so"));
    const auto previous = std::filesystem::current_path();
    // A copy of upper.so in the current folder must show up in neither scan.
    std::filesystem::current_path(elsewhere.path());
    testing_support::TempDir empty;
    const auto besideAnEmptyProgram = ScanFilterPlugins(empty.path());
    // An empty program folder must not fall back to the current folder.
    const auto withoutAProgramFolder = ScanFilterPlugins("");
    // The folder is restored before the checks, so the rest of the suite runs in the original
    // folder.
    std::filesystem::current_path(previous);
    for (const auto& catalog : {besideAnEmptyProgram, withoutAProgramFolder}) {
        EXPECT_EQ(catalog.decoderNames, Names{"None"});
        EXPECT_EQ(catalog.inlineNames, Names{"None"});
        EXPECT_TRUE(catalog.rejected.empty());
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
    // Inline names have a lookup of their own, which in turn ignores decoders.
    EXPECT_EQ(InlineFilterPathFromName(catalog, "Inline"), "filters/inline.so");
    EXPECT_EQ(InlineFilterPathFromName(catalog, "Alpha"), "");
}

TEST(FilterPathFromName, ListsThatDoNotPairUpGiveNothing)
{
    FilterCatalog catalog;
    EXPECT_EQ(FilterPathFromName(catalog, "None"), "");
    catalog.decoderNames = {"None", "A"};
    // Two names but one path: lists of unequal length give an empty path even for a listed name.
    catalog.decoderPaths = {""};
    EXPECT_EQ(FilterPathFromName(catalog, "A"), "");
}

TEST(FillFilterChoices, APlugInSitsInOneSlotOnly)
{
    FilterCatalog catalog;
    catalog.decoderNames = {"None", "A", "B", "C"};
    catalog.decoderPaths = {"", "a", "b", "c"};
    const std::array<std::string, kDecoderSlots> slots{"A", "None", "B", "None"};
    // Slots are numbered from 1. Slot 1 holds A, so it keeps A but loses B, which slot 3 holds;
    // slot 2 holds None and loses both A and B; slot 3 keeps B and loses A.
    EXPECT_EQ(FillFilterChoices(catalog, 1, slots), (Names{"None", "A", "C"}));
    EXPECT_EQ(FillFilterChoices(catalog, 2, slots), (Names{"None", "C"}));
    EXPECT_EQ(FillFilterChoices(catalog, 3, slots), (Names{"None", "B", "C"}));
    catalog.inlineNames = {"None", "I"};
    // Inline choices come back exactly as listed, with no slot exclusion.
    EXPECT_EQ(FillInlineFilterChoices(catalog), (Names{"None", "I"}));
}

}  // namespace
}  // namespace trz::plugins
