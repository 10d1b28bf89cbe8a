// The main frame's menus and accelerators: menu 129 while a document is
// open, menu 128 without one, and the accelerator table, which works
// whichever menu shows. Menu items carry their key behind a tab, as the
// menus show it; the keys themselves are the accelerators'.
#include "analyzer/common/resource_ids.h"
#include "analyzer/common/string_table.h"
#include "analyzer/ui/frame/main_frame.h"
#include "platform/mfc/command.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>

#include <span>

namespace analyzer {

namespace mfc = platform::mfc;

namespace {

// One entry of a menu: a popup starts with its title and id 0, a separator
// is an entry without text, a popup ends at the next popup; kSubmenu stands
// for the checksum type popup.
constexpr unsigned kPopup = 0;
// Entry kinds are told apart by id before any command id is looked at, so no real command may use
// the values 0, 1 or 2, or build would make it a popup, a separator or the checksum submenu.
constexpr unsigned kSeparator = 1;
// The entry's text becomes the submenu title; its items come from BuildChecksumMenu, not from a
// table here.
constexpr unsigned kChecksumSubmenu = 2;

// Text is read as Latin-1, '&' marks the underlined letter, and text is null only for separators,
// whose text build never reads.
struct MenuEntry {
    unsigned id;
    const char* text;
};

// Strings 166, 167 and 302 to 311: the checksum types in menu order.
constexpr int kChecksumStrings[] = {166, 167, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311};

// Pieces that the menus with and without a document share.
constexpr MenuEntry kFileStart[] = {
    {kPopup, "&File"},
    {mfc::ID_FILE_NEW, "&New\tCtrl+N"},
    {mfc::ID_FILE_OPEN, "&Open...\tCtrl+O"},
};

// Goes only into the document set, between Open and the workspace items.
constexpr MenuEntry kFileDocument[] = {
    {mfc::ID_FILE_CLOSE, "&Close"},
    {mfc::ID_FILE_SAVE, "&Save\tCtrl+S"},
    {mfc::ID_FILE_SAVE_AS, "Save &As..."},
    {kSeparator, nullptr},
    {ID_EXPORT, "&Export..."},
};

// Starts and ends with a separator, so in either set it sits as its own group between the pieces
// around it.
constexpr MenuEntry kFileWorkspace[] = {
    {kSeparator, nullptr},
    {ID_WORKSPACE_NEW, "New Messages"},
    {ID_WORKSPACE_OPEN, "Open Messages..."},
    {ID_WORKSPACE_SAVE, "Save Messages"},
    {ID_WORKSPACE_SAVE_AS, "Save Messages As..."},
    {kSeparator, nullptr},
};

// Goes only into the document set; its print commands are enabled only while a capture view is
// active.
constexpr MenuEntry kFilePrint[] = {
    {mfc::ID_FILE_PRINT, "&Print...\tCtrl+P"},
    {mfc::ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
};

// "Recent File" is the placeholder FillRecentFiles renames and inserts the other recent files
// after; the separator below it ends that list.
constexpr MenuEntry kFileEnd[] = {
    {mfc::ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    {kSeparator, nullptr},
    {mfc::ID_FILE_MRU_FILE1, "Recent File"},
    {kSeparator, nullptr},
    {mfc::ID_APP_EXIT, "E&xit"},
};

// Only the document set has an Edit menu; its shown keys work through kAccelerators.
constexpr MenuEntry kEdit[] = {
    {kPopup, "&Edit"},
    {mfc::ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {kSeparator, nullptr},
    {mfc::ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {mfc::ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {mfc::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {kSeparator, nullptr},
    {ID_EDIT_MARK_ALL, "&Mark all\tCtrl-A"},
    {mfc::ID_EDIT_CLEAR_ALL, "C&lear document\tF8"},
    {kSeparator, nullptr},
    {mfc::ID_EDIT_FIND, "&Find...\tCtrl-F"},
    {ID_SET_TIME_ZERO, "Set cursor pos as rel. time 0"},
};

// The five bar toggles before the first separator are checkable through IsMarked.
constexpr MenuEntry kView[] = {
    {kPopup, "&View"},
    {mfc::ID_VIEW_TOOLBAR, "&Toolbar"},
    {mfc::ID_VIEW_STATUS_BAR, "&Status Bar"},
    {ID_VIEW_SERIAL_STATUS, "Stat&us Serial Port"},
    {ID_VIEW_WORKSPACE, "&Workspace"},
    {ID_VIEW_INFO_BAR, "&Info"},
    {kSeparator, nullptr},
    {ID_SHOW_SEND_TREE, "Send &Tree\tAlt+1"},
    {ID_SHOW_SEND_DATA, "Send &Data\tAlt+2"},
    {ID_SHOW_STATUS_TAB, "Status/&Error\tAlt+3"},
    {ID_SHOW_OPTIONS_TAB, "&Options\tAlt+4"},
    {ID_SHOW_CONTROL_TAB, "&Control\tAlt+5"},
    {ID_SHOW_DISPLAY_TAB, "Displa&y\tAlt+6"},
    {ID_SHOW_FILTER_TAB, "&Filter\tAlt+7"},
    {ID_SHOW_INFO_TAB, "&Info\tAlt+8"},
    {kSeparator, nullptr},
    {ID_LANGUAGE, "&Language..."},
};

// Connect, Send Repeatedly and Terminal mode are checkable through IsMarked.
constexpr MenuEntry kCommunication[] = {
    {kPopup, "&Communication"},
    {ID_CONNECT, "&Connect\tF4"},
    {ID_SEND, "&Send\tF5"},
    {ID_SEND_REPEATEDLY, "S&end Repeatedly"},
    {ID_TERMINAL_MODE, "Terminal &mode\tF7"},
};

// Opens Tools with the checksum items for the document set; kToolsEnd has no popup entry, so its
// items land in whichever Tools menu opened last.
constexpr MenuEntry kToolsDocument[] = {
    {kPopup, "&Tools"},
    {ID_RUN_THROUGH_FILTER, "&Run through filter\tF6"},
    {kSeparator, nullptr},
    {kChecksumSubmenu, "Checksum &type"},
    {ID_COPY_CHECKSUM, "Copy checksum to clip&board"},
    {kSeparator, nullptr},
};

// An empty Tools title for the set without a document, which kToolsEnd then fills.
constexpr MenuEntry kToolsNone[] = {
    {kPopup, "&Tools"},
};

constexpr MenuEntry kToolsEnd[] = {
    {ID_ASCII_TABLE, "&ASCII Table..."},
    {kSeparator, nullptr},
    {ID_TREE_NEW_GROUP, "New &Group"},
    {ID_TREE_NEW_MESSAGE, "New &Message"},
    {kSeparator, nullptr},
    {ID_OPTIONS, "&Options..."},
};

// Only in the document set; BuildMenus hooks FillWindowList to this popup, which appends the open
// windows below these four commands.
constexpr MenuEntry kWindow[] = {
    {kPopup, "&Window"},
    {mfc::ID_WINDOW_NEW, "&New Window"},
    {mfc::ID_WINDOW_CASCADE, "&Cascade"},
    {mfc::ID_WINDOW_TILE_HORZ, "&Tile"},
    {mfc::ID_WINDOW_ARRANGE, "&Arrange Icons"},
};

constexpr MenuEntry kHelp[] = {
    {kPopup, "&Help"},
    {ID_HELP_INDEX, "&Index\tF1"},
    {kSeparator, nullptr},
    {mfc::ID_APP_ABOUT, "&About TRZ..."},
};

// Commands whose items show a check or radio mark.
bool IsMarked(unsigned id)
{
    // Read only by AddMenuCommand; recent-file, window-list and checksum items set their own
    // checkability.
    switch (id) {
    case ID_CONNECT:
    case ID_SEND_REPEATEDLY:
    case ID_TERMINAL_MODE:
    case mfc::ID_VIEW_TOOLBAR:
    case mfc::ID_VIEW_STATUS_BAR:
    case ID_VIEW_SERIAL_STATUS:
    case ID_VIEW_WORKSPACE:
    case ID_VIEW_INFO_BAR:
        return true;
    default:
        // Inclusive at both ends of the checksum id range.
        return id >= ID_CHECKSUM_FIRST && id <= ID_CHECKSUM_LAST;
    }
}

// The accelerator table: a key may name a command that no menu shows.
struct Accelerator {
    // Built with the | operator on Qt modifier and key values, as the table below does.
    QKeyCombination key;
    unsigned id;
};

// Four commands have two keys each (Undo, Cut, Copy, Paste), and AddMenuCommand sets no shortcut
// on menu items, so these entries are the only way a key reaches a command.
const Accelerator kAccelerators[] = {
    {Qt::CTRL | Qt::Key_N, mfc::ID_FILE_NEW},
    {Qt::CTRL | Qt::Key_O, mfc::ID_FILE_OPEN},
    {Qt::CTRL | Qt::Key_S, mfc::ID_FILE_SAVE},
    {Qt::CTRL | Qt::Key_P, mfc::ID_FILE_PRINT},
    {Qt::CTRL | Qt::Key_Z, mfc::ID_EDIT_UNDO},
    {Qt::ALT | Qt::Key_Backspace, mfc::ID_EDIT_UNDO},
    {Qt::CTRL | Qt::Key_X, mfc::ID_EDIT_CUT},
    {Qt::SHIFT | Qt::Key_Delete, mfc::ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_C, mfc::ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_Insert, mfc::ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_V, mfc::ID_EDIT_PASTE},
    {Qt::SHIFT | Qt::Key_Insert, mfc::ID_EDIT_PASTE},
    {Qt::CTRL | Qt::Key_A, ID_EDIT_MARK_ALL},
    {Qt::Key_F8, mfc::ID_EDIT_CLEAR_ALL},
    {Qt::CTRL | Qt::Key_F, mfc::ID_EDIT_FIND},
    {Qt::Key_F3, ID_EDIT_FIND_NEXT},
    {Qt::SHIFT | Qt::Key_F3, ID_EDIT_FIND_PREVIOUS},
    {Qt::ALT | Qt::Key_1, ID_SHOW_SEND_TREE},
    {Qt::ALT | Qt::Key_2, ID_SHOW_SEND_DATA},
    {Qt::ALT | Qt::Key_3, ID_SHOW_STATUS_TAB},
    {Qt::ALT | Qt::Key_4, ID_SHOW_OPTIONS_TAB},
    {Qt::ALT | Qt::Key_5, ID_SHOW_CONTROL_TAB},
    {Qt::ALT | Qt::Key_6, ID_SHOW_DISPLAY_TAB},
    {Qt::ALT | Qt::Key_7, ID_SHOW_FILTER_TAB},
    {Qt::ALT | Qt::Key_8, ID_SHOW_INFO_TAB},
    {Qt::Key_Escape, ID_FOCUS_VIEW},
    {Qt::Key_F2, ID_TREE_RENAME},
    {Qt::Key_F4, ID_CONNECT},
    {Qt::Key_F5, ID_SEND},
    {Qt::Key_F6, ID_RUN_THROUGH_FILTER},
    {Qt::Key_F7, ID_TERMINAL_MODE},
    {Qt::Key_F1, ID_HELP_INDEX},
};

}  // namespace

// Returns the action so the caller can adjust it; the id is also stored as a property, which
// FillRecentFiles reads back to find recent-file items.
QAction* CMainFrame::AddMenuCommand(QMenu* menu, const QString& text, unsigned id)
{
    QAction* action = menu->addAction(text);
    action->setCheckable(IsMarked(id));
    action->setProperty(kCommandIdProperty, id);
    // The id is captured by value; with this as the context object, the connection ends when the
    // frame or the action is destroyed.
    connect(action, &QAction::triggered, this, [this, id] { app_.RouteCommand(id); });
    // The id shared by both sets (for example File > New) is registered once per action;
    // FillRecentFiles walks every entry of an id when it removes one.
    actions_.emplace(id, action);
    return action;
}

// Both sets go into one menu bar, and each popup's title action is recorded in menus128_ or
// menus129_ so the sets can be shown and hidden as wholes.
void CMainFrame::BuildMenus()
{
    // A piece that starts with a popup opens it; the others add to the last.
    QMenu* menu = nullptr;
    // menu is captured by reference so it outlives one piece: a piece without a popup entry
    // appends to the popup the previous piece opened.
    const auto build = [this, &menu](std::span<const MenuEntry> entries, std::vector<QAction*>& popups) {
        for (const MenuEntry& entry : entries) {
            if (entry.id == kPopup) {
                menu = menuBar()->addMenu(QString::fromLatin1(entry.text));
                // The title action is what ShowPopup hides and shows.
                popups.push_back(menu->menuAction());
            } else if (entry.id == kSeparator) {
                menu->addSeparator();
            } else if (entry.id == kChecksumSubmenu) {
                // Only kToolsDocument has this entry, so the checksum submenu exists once, in the
                // document set.
                QMenu* sub = menu->addMenu(QString::fromLatin1(entry.text));
                BuildChecksumMenu(sub);
                // The menu's own items follow the choice at idle time.
                unsigned id = ID_CHECKSUM_FIRST;
                // sub->actions() lists the items in the order BuildChecksumMenu added them, so
                // ID_CHECKSUM_FIRST + position matches the id each item's triggered handler
                // routes.
                for (QAction* action : sub->actions())
                    actions_.emplace(id++, action);
            } else {
                AddMenuCommand(menu, QString::fromLatin1(entry.text), entry.id);
            }
        }
    };
    using Piece = std::span<const MenuEntry>;
    // Each File menu lists the recent files when it opens.
    const auto fileMenuLists = [this](std::vector<QAction*>& popups) {
        // kFileStart is the first piece of each set, so front() is that set's File title.
        if (QMenu* file = popups.empty() ? nullptr : popups.front()->menu())
            connect(file, &QMenu::aboutToShow, this, [this, file] { FillRecentFiles(*file); });
    };
    // The set without a document: File, View, Communication, Tools and Help.
    for (const Piece piece : {Piece(kFileStart), Piece(kFileWorkspace), Piece(kFileEnd), Piece(kView),
                              Piece(kCommunication), Piece(kToolsNone), Piece(kToolsEnd), Piece(kHelp)})
        build(piece, menus128_);
    fileMenuLists(menus128_);
    // The set with a document adds Edit and Window and the document's File and Tools items.
    for (const Piece piece : {Piece(kFileStart), Piece(kFileDocument), Piece(kFileWorkspace), Piece(kFilePrint),
                              Piece(kFileEnd), Piece(kEdit), Piece(kView), Piece(kCommunication),
                              Piece(kToolsDocument), Piece(kToolsEnd), Piece(kWindow), Piece(kHelp)}) {
        build(piece, menus129_);
        // Comparing data() with the array picks out the Window piece; after build, menu is the
        // popup it opened. The window pointer is copied into the lambda because the Help piece
        // reassigns menu next.
        if (piece.data() == kWindow)
            connect(menu, &QMenu::aboutToShow, this, [this, window = menu] { FillWindowList(*window); });
    }
    fileMenuLists(menus129_);
    // Set to the opposite value so that ShowDocumentMenus(false) gets past its early return and
    // hides the document set; otherwise both sets would stay visible.
    documentMenus_ = true;
    ShowDocumentMenus(false);
}

// Runs each time a File menu opens, rebuilding the list from the application's current recent
// files.
void CMainFrame::FillRecentFiles(QMenu& menu)
{
    constexpr unsigned kFirst = mfc::ID_FILE_MRU_FILE1;
    // At most ten files show: the placeholder plus ids kFirst+1 to kFirst+9.
    constexpr std::size_t kShown = 10;
    QAction* first = nullptr;
    // actions() returns a copy of the list, so removing items inside the loop doesn't disturb it.
    for (QAction* action : menu.actions()) {
        const unsigned id = action->property(kCommandIdProperty).toUInt();
        if (id == kFirst) {
            first = action;
        } else if (id > kFirst && id < kFirst + kShown) {
            // Only this menu's action is erased; the same id's action in the other File menu stays
            // registered. The break comes before the erased iterator would be advanced.
            for (auto it = actions_.lower_bound(id); it != actions_.upper_bound(id); ++it)
                if (it->second == action) {
                    actions_.erase(it);
                    break;
                }
            menu.removeAction(action);
            // Deleted once control returns to the event loop rather than at once.
            action->deleteLater();
        }
    }
    // A menu without the placeholder gets only the cleanup.
    if (first == nullptr)
        return;
    const std::vector<std::string>& files = app_.RecentFiles();
    // With no files, the placeholder goes back to its table text and is disabled.
    if (files.empty()) {
        first->setText("Recent File");
        first->setEnabled(false);
        return;
    }
    const auto text = [&files](std::size_t i) {
        // Numbers start at 1 with an underlined digit: files[0] "a.trz" becomes "&1 a.trz".
        return QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[i]));
    };
    first->setText(text(0));
    first->setEnabled(true);
    const QList<QAction*> all = menu.actions();
    const qsizetype at = all.indexOf(first);
    // Each new item is inserted before the same item that followed the placeholder, so files keep
    // their order; with nothing after it, insertAction appends.
    QAction* after = at + 1 < all.size() ? all[at + 1] : nullptr;
    // With three files, i runs 1 and 2, giving "&2" and "&3" with ids kFirst+1 and kFirst+2, which
    // the cleanup range matches on the next opening.
    for (std::size_t i = 1; i < files.size() && i < kShown; ++i) {
        auto* action = new QAction(text(i), &menu);
        const unsigned id = kFirst + static_cast<unsigned>(i);
        action->setProperty(kCommandIdProperty, id);
        connect(action, &QAction::triggered, this, [this, id] { app_.RouteCommand(id); });
        menu.insertAction(after, action);
        actions_.emplace(id, action);
    }
}

namespace {

// Where a hidden menu title keeps its text with the underlined letter.
constexpr char kShownTitle[] = "trzShownTitle";

// The menu bar gives a title's Alt+letter to hidden titles too, and two
// titles of one letter then take turns: a hidden title keeps its letter
// aside until it shows again.
void ShowPopup(QAction* popup, bool shown)
{
    // Visibility is set first; the title text is handled after.
    popup->setVisible(shown);
    const QVariant title = popup->property(kShownTitle);
    // Restores only when a text was saved, so showing an already shown title changes nothing. For
    // example, hidden "&File" holds "&File" in the property and shows "File"; showing it again
    // gives back "&File" and clears the property.
    if (shown && title.isValid()) {
        popup->setText(title.toString());
        popup->setProperty(kShownTitle, QVariant());
    } else if (!shown && !title.isValid()) {
        popup->setProperty(kShownTitle, popup->text());
        popup->setText(QString(popup->text()).remove(QLatin1Char('&')));
    }
}

}  // namespace

// Nothing happens when the requested set already shows.
void CMainFrame::ShowDocumentMenus(bool document)
{
    if (documentMenus_ == document)
        return;
    documentMenus_ = document;
    ShowMenuSet();
}

// The two sets are exclusive: one set's titles show while the other's are hidden. A direct call
// reapplies this even without a change, for example after ShowAllMenuTitles.
void CMainFrame::ShowMenuSet()
{
    for (QAction* popup : menus128_)
        ShowPopup(popup, !documentMenus_);
    for (QAction* popup : menus129_)
        ShowPopup(popup, documentMenus_);
}

// Shows both sets at once, each title with its underlined letter back; ShowMenuSet returns to one
// set.
void CMainFrame::ShowAllMenuTitles()
{
    for (const auto* set : {&menus128_, &menus129_})
        for (QAction* popup : *set)
            ShowPopup(popup, true);
}

void CMainFrame::FillWindowList(QMenu& menu)
{
    // The framework's list of open document windows, after the commands.
    constexpr char kWindowItem[] = "trzWindowItem";
    // Drops the separator and window items added at the last opening, leaving the four commands.
    for (QAction* action : menu.actions())
        if (action->property(kWindowItem).toBool()) {
            menu.removeAction(action);
            action->deleteLater();
        }
    const QList<QMdiSubWindow*> windows = MdiClient()->subWindowList(QMdiArea::CreationOrder);
    // With no document windows, not even the separator is added.
    if (windows.isEmpty())
        return;
    QAction* separator = menu.addSeparator();
    separator->setProperty(kWindowItem, true);
    QMdiSubWindow* active = MdiClient()->currentSubWindow();
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        QString title = window->windowTitle();
        // A literal '&' in a title is doubled so it shows instead of underlining: "a&b" shows as
        // "a&b".
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Only windows 1 to 9 get an underlined digit; the tenth shows "10 title" with none.
        auto* action = menu.addAction(number <= 9 ? QString("&%1 %2").arg(number).arg(title)
                                                  : QString("%1 %2").arg(number).arg(title));
        action->setProperty(kWindowItem, true);
        action->setCheckable(true);
        // The items aren't in an action group; each is just checked or not, and only the active
        // window's item is checked.
        action->setChecked(window == active);
        // The guarded pointer turns null if the window closes while the menu is open, and the
        // trigger then does nothing.
        const QPointer<QMdiSubWindow> target(window);
        connect(action, &QAction::triggered, this, [this, target] {
            if (target)
                MdiClient()->setActiveSubWindow(target);
        });
    }
}

void CMainFrame::BuildChecksumMenu(QMenu* menu)
{
    // The group is parented to the menu and dies with it; being exclusive, checking one type
    // unchecks the others.
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (int i = 0; i < static_cast<int>(std::size(kChecksumStrings)); ++i) {
        // Ids follow the kChecksumStrings order: index 2 (string 302) gets ID_CHECKSUM_FIRST + 2.
        const unsigned id = ID_CHECKSUM_FIRST + static_cast<unsigned>(i);
        QAction* action = menu->addAction(QString::fromStdString(LoadResString(kChecksumStrings[i])));
        action->setCheckable(true);
        // checksumType_ is read as an index into kChecksumStrings, so type 2 checks the third
        // item.
        action->setChecked(i == checksumType_);
        group->addAction(action);
        // The items route directly, without RunCommand's enabled check.
        connect(action, &QAction::triggered, this, [this, id] { app_.RouteCommand(id); });
    }
}

void CMainFrame::AddAccelerators()
{
    // Each key gets its own action added to the frame, so the shortcut fires while the frame
    // window is active, with no menu involved.
    const auto add = [this](QKeyCombination key, unsigned id) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(key));
        // The frame's windows take the keys, the bars floating in windows of
        // their own too (AcceleratorsForBar); a dialog keeps its keys.
        action->setShortcutContext(Qt::WindowShortcut);
        // Kept so AcceleratorsForBar can hand the same actions to floating bars.
        accelerators_.push_back(action);
        // Unlike menu items, keys go through RunCommand, because a key can't be greyed out the way
        // a menu item is.
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        addAction(action);
    };
    for (const Accelerator& accelerator : kAccelerators)
        add(accelerator.key, accelerator.id);
    // Ctrl+F4 closes the active document window. The document windows take
    // it themselves where the window system's keys give it to them; where
    // not (X11 gives them Ctrl+W), the frame does, closing the document as
    // File > Close does.
    const QKeyCombination closeKey = Qt::CTRL | Qt::Key_F4;
    if (!QKeySequence::keyBindings(QKeySequence::Close).contains(QKeySequence(closeKey)))
        add(closeKey, mfc::ID_FILE_CLOSE);
}

// Adds the same action objects, not copies, so a key triggers the one action whichever window has
// it.
void CMainFrame::AcceleratorsForBar(QWidget* bar)
{
    // A null bar is ignored.
    if (bar)
        bar->addActions(QList<QAction*>(accelerators_.begin(), accelerators_.end()));
}

// Stands in for a menu's enabled state when a command comes from a key.
void CMainFrame::RunCommand(unsigned id)
{
    // As a menu would: a disabled command does nothing.
    const mfc::CCmdUI ui = app_.UpdateCommand(id);
    // enabled() being empty means no update handler decided, and the command runs; only an
    // explicit false stops it.
    if (ui.enabled() && !*ui.enabled())
        return;
    app_.RouteCommand(id);
}

}  // namespace analyzer
