/*
 * Tests the language libraries end to end. FindLanguageLibraries lists the program's own texts
 * first as "EXE=English", then each library in a folder whose version fits the program.
 * IsLanguageFileName accepts only a bare name shaped like "langde.so". LanguageModules::Use
 * chooses which texts LoadResString, LoadMenuResource and LoadDialogString return. A failed switch
 * falls back to the program's own texts and leaves a reason. The shipped library's string table is
 * checked directly for sorted, known ids.
 */
#include "analyzer/resources/language_library.h"

#include "analyzer/common/resource_module.h"
#include "analyzer/common/string_table.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace analyzer;

namespace {

// Joins each choice as "file=language", in the order given, so a whole list is checked with one
// EXPECT_EQ.
std::vector<std::string> Names(const std::vector<LanguageChoice>& choices)
{
    std::vector<std::string> names;
    for (const LanguageChoice& c : choices)
        names.push_back(c.fileName + "=" + c.languageName);
    return names;
}

TEST(LanguageLibraries, OfferedByBuildAndRevisionOnly)
{
    // langnewer differs from the program in major and minor only; langold
    // in its build; langempty carries no texts.
    EXPECT_EQ(Names(FindLanguageLibraries(TRZ_TEST_LANGUAGES, ProgramFile())),
              (std::vector<std::string>{"EXE=English", "langnewer.so=Deutsch"}));
    // This folder holds no library that fits, so only the program's own entry is offered.
    EXPECT_EQ(Names(FindLanguageLibraries(TRZ_MODULES_DIR, ProgramFile())),
              (std::vector<std::string>{"EXE=English"}));
    // The shipped library fits the program it ships with.
    EXPECT_EQ(Names(FindLanguageLibraries(TRZ_PROGRAM_DIR, ProgramFile())),
              (std::vector<std::string>{"EXE=English", "langde.so=Deutsch"}));
}

TEST(LanguageLibraries, FileNames)
{
    // Only "langde.so" passes. Nothing between "lang" and ".so", a trailing version, a folder
    // part, another prefix or another extension each makes the name fail.
    const std::pair<const char*, bool> cases[] = {{"langde.so", true},    {"lang.so", false},
                                                  {"langx.so.1", false},  {"../langde.so", false},
                                                  {"sub/langde.so", false}, {"libde.so", false},
                                                  {"langde.dll", false}};
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(IsLanguageFileName(name), valid) << name;
}

// Switches to the shipped library, back to the program's texts, then to the library again, reading
// the texts after each step.
TEST(LanguageLibraries, SwitchRoundTrip)
{
    LanguageModules modules(TRZ_PROGRAM_DIR);
    ASSERT_EQ(modules.Use("langde.so"), LanguageModules::Result::Ok) << modules.Reason();
    EXPECT_EQ(modules.Current(), "langde.so");
    // String 107 is the language's own name, the same text FindLanguageLibraries lists for the
    // file.
    EXPECT_EQ(LoadResString(107), "Deutsch");
    EXPECT_EQ(LoadResString(331), "Prozessor");
    // The number 3 is written into string 217's text.
    EXPECT_EQ(LoadResStringWithNumber(217, 3), "Adapter 3: Beschreibung");
    // What the library leaves out keeps the program's text.
    EXPECT_EQ(LoadResString(221), "None");
    // LoadProgramString reads the program's table whatever library is current.
    EXPECT_EQ(LoadProgramString(107), "English");
    const auto menu = LoadMenuResource(129);
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(menu->front().text, "&Datei");
    // Menus come only from the library. A menu it lacks gives nothing, and after the switch back
    // even 129 gives nothing.
    EXPECT_FALSE(LoadMenuResource(128).has_value());
    EXPECT_EQ(LoadDialogString(169, 0, "Select language"), "Sprache wählen");
    // Control 1055 of dialog 169 has no translation, so the text passed in comes back unchanged.
    EXPECT_EQ(LoadDialogString(169, 1055, "list"), "list");

    // kProgramResources selects the program's own texts instead of a library.
    ASSERT_EQ(modules.Use(kProgramResources), LanguageModules::Result::Ok);
    EXPECT_EQ(LoadResString(107), "English");
    EXPECT_FALSE(LoadMenuResource(129).has_value());
    EXPECT_EQ(LoadDialogString(169, 0, "Select language"), "Select language");

    // The same library again, after the switch back.
    ASSERT_EQ(modules.Use("langde.so"), LanguageModules::Result::Ok);
    EXPECT_EQ(LoadResString(107), "Deutsch");
}

// Each failure is preceded by a working library. A failed Use does not keep that library; it drops
// to the program's own texts.
TEST(LanguageLibraries, FailuresLeaveTheProgramsOwnTexts)
{
    LanguageModules modules(TRZ_TEST_LANGUAGES);
    ASSERT_EQ(modules.Use("langnewer.so"), LanguageModules::Result::Ok);
    // Covers a missing file, a name with a folder part (refused like a missing file), and a
    // library that loads but carries no texts.
    const struct {
        const char* file;
        LanguageModules::Result result;
    } cases[] = {{"langgone.so", LanguageModules::Result::NotLoaded},
                 {"../languages/langnewer.so", LanguageModules::Result::NotLoaded},
                 {"langempty.so", LanguageModules::Result::Unusable}};
    for (const auto& c : cases) {
        EXPECT_EQ(modules.Use(c.file), c.result) << c.file;
        EXPECT_EQ(modules.Current(), kProgramResources) << c.file;
        EXPECT_EQ(LoadResString(107), "English") << c.file;
        EXPECT_FALSE(modules.Reason().empty()) << c.file;
    }
}

TEST(LanguageLibraries, ShippedStringsAreSortedAndKnown)
{
    // RTLD_NOW resolves every symbol at load, and RTLD_LOCAL keeps the library's symbols out of
    // the global scope.
    void* library = dlopen(TRZ_PROGRAM_DIR "/langde.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto* resources = static_cast<const TrzLanguageResources*>(dlsym(library, TRZ_LANGUAGE_SYMBOL));
    ASSERT_NE(resources, nullptr);
    for (std::uint32_t i = 0; i < resources->stringCount; ++i) {
        if (i > 0) {
            // Strictly less, so a repeated id fails as well as an out-of-order one.
            EXPECT_LT(resources->strings[i - 1].id, resources->strings[i].id) << "entry " << i;
        }
        // Every translated string stands for one the program has.
        EXPECT_FALSE(LoadProgramString(resources->strings[i].id).empty()) << resources->strings[i].id;
    }
    dlclose(library);
}

}  // namespace
