/*
 * These tests check that ApplyMenuTexts replaces the texts of a Qt menu bar, built like the
 * frame's, with the texts of menu resource 129 from the language module in use. The Bar maps each
 * command id to the actions showing it, so one id can reach both a menu item and a toolbar button.
 * The test loads the German module, checks item texts, menu titles, an untranslated nested item
 * and the toolbar tip, and applies the texts a second time. It then switches back to the program's
 * own resources and expects the English texts again.
 */
#include "analyzer/ui/frame/menu_texts.h"

#include "analyzer/resources/language_library.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace analyzer {
namespace {

// A bar as a frame builds it, with one command also on a toolbar.
struct Bar {
    // The separator after Open takes index 2 of File, so Exit sits at index 3. The Checksum
    // submenu is action 0 of Tools and Options is action 1, which is what the index pairs in the
    // test rely on.
    Bar()
    {
        QMenu* file = bar.addMenu("&File");
        Add(file, "&New", 57600);
        Add(file, "&Open...", 57601);
        file->addSeparator();
        Add(file, "E&xit", 57665);
        QMenu* tools = bar.addMenu("Tools");
        QMenu* checksum = tools->addMenu("Checksum &type");
        Add(checksum, "SUM8", 32836);
        Add(tools, "&Options...", 32833);
        QMenu* help = bar.addMenu("&Help");
        Add(help, "&About TRZ...", 57664);
        // This is a second entry under 57600: the toolbar action shares its id with the New menu
        // item, but its text must not change.
        commands.emplace(57600, toolbar.addAction("New"));
    }
    void Add(QMenu* menu, const char* text, unsigned id) { commands.emplace(id, menu->addAction(text)); }
    QString Title(int index) const { return bar.actions().at(index)->text(); }
    QString Item(int menu, int index) const { return bar.actions().at(menu)->menu()->actions().at(index)->text(); }

    QMenuBar bar;
    QToolBar toolbar;
    // A multimap is used because one id can name several actions, here both the menu item and the
    // toolbar button for 57600.
    std::multimap<unsigned, QAction*> commands;
};

TEST(MenuTexts, LanguageRoundTripOfMenu129)
{
    Bar b;
    LanguageModules modules(TRZ_PROGRAM_DIR);
    // ASSERT stops the test if the German module fails to load, since every later expectation
    // depends on its texts.
    ASSERT_EQ(modules.Use("langde.so"), LanguageModules::Result::Ok);
    ApplyMenuTexts(b.bar, b.commands, LoadMenuResource(129));
    const struct {
        int menu, item;
        const char* german;
        const char* english;
    } items[] = {{0, 0, "&Neu\tStrg+N", "&New"}, {0, 1, "Ö&ffnen...\tStrg+O", "&Open..."},
                 {0, 3, "&Beenden", "E&xit"},      {1, 0, "Prüfsummen&typ", "Checksum &type"},
                 {1, 1, "&Optionen...", "&Options..."}, {2, 0, "&Info über TRZ...", "&About TRZ..."}};
    for (const auto& i : items)
        EXPECT_EQ(b.Item(i.menu, i.item), i.german);
    EXPECT_EQ(b.Title(0), "&Datei");
    EXPECT_EQ(b.Title(1), "E&xtras");
    EXPECT_EQ(b.Title(2), "&Hilfe");
    // "SUM8" is an item inside the nested Checksum submenu, and its text stays as built.
    EXPECT_EQ(b.bar.actions().at(1)->menu()->actions().at(0)->menu()->actions().at(0)->text(), "SUM8");
    EXPECT_EQ(b.toolbar.actions().at(0)->text(), "New") << "a toolbar button keeps its tip";

    // Once more in German changes nothing; the program's own texts come back.
    ApplyMenuTexts(b.bar, b.commands, LoadMenuResource(129));
    EXPECT_EQ(b.Title(0), "&Datei");
    // Selecting the program's own resources must restore the English texts on the same bar that
    // was translated before.
    ASSERT_EQ(modules.Use(kProgramResources), LanguageModules::Result::Ok);
    ApplyMenuTexts(b.bar, b.commands, LoadMenuResource(129));
    for (const auto& i : items)
        EXPECT_EQ(b.Item(i.menu, i.item), i.english);
    EXPECT_EQ(b.Title(0), "&File");
    EXPECT_EQ(b.Title(1), "Tools");
    EXPECT_EQ(b.Title(2), "&Help");
}

}  // namespace
}  // namespace analyzer
