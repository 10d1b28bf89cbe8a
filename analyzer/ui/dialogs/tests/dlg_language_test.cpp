/*
 * Checks the language dialog built from a list of file-and-name choices: which entry starts
 * selected for the file in the settings, which file the current entry gives back, and that its
 * title comes from the language module in use.
 */
#include "analyzer/ui/dialogs/dlg_language.h"

#include <gtest/gtest.h>

#include <QListWidget>

namespace analyzer {
namespace {

// Each choice pairs the file stored in the settings with the name the list shows, in list order.
const std::vector<LanguageChoice> kChoices = {{"EXE", "English"}, {"langde.so", "Deutsch"}, {"langpt.so", "Português"}};

TEST(LanguageDialog, ListsTheChoicesAndSelectsTheOneInTheSettings)
{
    const struct {
        const char* current;
        const char* selected;  // null: none
    } cases[] = {{"langde.so", "Deutsch"}, {"EXE", "English"}, {"langgone.so", nullptr}};
    for (const auto& c : cases) {
        CDlgLanguage dialog(nullptr, kChoices, c.current);
        ASSERT_EQ(dialog.List()->count(), 3) << c.current;
        EXPECT_EQ(dialog.List()->item(0)->text(), "English");
        QListWidgetItem* current = dialog.List()->currentItem();
        // A file that is not among the choices leaves nothing selected and ChosenFile empty.
        if (c.selected == nullptr) {
            EXPECT_TRUE(current == nullptr || !current->isSelected()) << c.current;
            EXPECT_EQ(dialog.ChosenFile(), "") << c.current;
        } else {
            ASSERT_NE(current, nullptr) << c.current;
            EXPECT_EQ(current->text(), c.selected) << c.current;
            EXPECT_EQ(dialog.ChosenFile(), c.current);
        }
    }
}

TEST(LanguageDialog, TheChosenEntryGivesItsFile)
{
    CDlgLanguage dialog(nullptr, kChoices, "EXE");
    dialog.List()->setCurrentRow(2);
    EXPECT_EQ(dialog.ChosenFile(), "langpt.so");
    dialog.List()->setCurrentRow(0);
    EXPECT_EQ(dialog.ChosenFile(), "EXE");
    EXPECT_EQ(dialog.windowTitle(), "Select language");
}

TEST(LanguageDialog, TextsOfTheLanguageInUse)
{
    LanguageModules modules(TRZ_PROGRAM_DIR);
    ASSERT_EQ(modules.Use("langde.so"), LanguageModules::Result::Ok);
    // The title is read when the dialog is built, so each dialog shows the language loaded just
    // before it; the Use calls must succeed for the titles to mean anything.
    const CDlgLanguage german(nullptr, kChoices, "langde.so");
    EXPECT_EQ(german.windowTitle(), "Sprache wählen");
    ASSERT_EQ(modules.Use("EXE"), LanguageModules::Result::Ok);
    const CDlgLanguage english(nullptr, kChoices, "EXE");
    EXPECT_EQ(english.windowTitle(), "Select language");
}

}  // namespace
}  // namespace analyzer
