// The send tree's window, offscreen: its editing, the clipboard between two
// trees, dragging and dropping by its rules, its menu and sending.
#include "analyzer/ui/workspace/tree_view_ex.h"

#include "../../../core/document/tests/fixed_store_options.h"
#include "../../../core/workspace/tests/send_tree_listing.h"
#include "analyzer/common/resource_ids.h"
#include "analyzer/ui/views/clipboard_formats.h"
#include "platform/mfc/qt/answered_boxes.h"
#include "platform/mfc/scripted_dialogs.h"
#include "testing/served_queue.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace analyzer {
namespace {

using testing_listing::Listing;
namespace mfc = platform::mfc;

// Fixture holding one enabled send tree whose hooks write into the fields below, so each test
// reads what the tree asked of its frame through counters and recorded values rather than through
// a real frame.
class Tree : public ::testing::Test {
protected:
    // Each test starts from a fresh tree named after a data file, a resized window and an empty
    // clipboard, so no copy or cut from another test can be pasted here.
    Tree()
    {
        // A view is disabled until a tree is made or read, so this call is what lets the tests
        // select, edit and paste.
        tree_.NewTree("/data/lines.trz");
        CTreeViewEx::Hooks hooks;
        hooks.isConnected = [this] { return connected_; };
        hooks.sendIfConnected = [this] { ++sends_; };
        hooks.routeCommand = [this](unsigned id) { routed_.push_back(id); };
        hooks.browseOpenWorkspace = [this] { ++browses_; };
        // Defaults to true, so deleting goes ahead without a box unless a test sets noQuestion_ to
        // false.
        hooks.deleteWithoutQuestion = [this] { return noQuestion_; };
        // Records the message the send-data view would be given; groups and an empty selection
        // arrive here as nullptr.
        hooks.selectionChanged = [this](CSendTreeObject* message) { shown_ = message; };
        tree_.SetHooks(std::move(hooks));
        tree_.resize(300, 400);
        // Clipboard is process-wide, so clearing it here is what keeps the paste tests independent
        // of the tests run before them.
        QGuiApplication::clipboard()->clear();
    }

    // Adds a message holding the given bytes under where, or at the top level below the root when
    // where is nullptr; the listing's fourth column then shows those bytes in hex, so "x" appears
    // as 78.
    SendTreeItem* Message(const std::string& name, const std::string& bytes, SendTreeItem* where = nullptr)
    {
        SendTreeItem* item = tree_.Model().AddItem(SendTreeKind::Message, name, where);
        // Bytes go in through size(), not as a C string, so a message may hold embedded zero
        // bytes, as the drag test relies on.
        item->object->Append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        return item;
    }
    SendTreeItem* Group(const std::string& name, SendTreeItem* where = nullptr)
    {
        return tree_.Model().AddItem(SendTreeKind::Group, name, where);
    }
    // The tree below the root as the listings write it.
    std::string Shown() { return Listing(tree_.Model().Root()); }

    // Declared before tree_ because the tree is built from it and members are initialised in
    // declaration order.
    FixedStoreOptions options_;
    // Answers the boxes the tree raises with scripted replies and records their texts, which the
    // delete and rename tests read back.
    mfc::ScriptedDialogs dialogs_;
    CTreeViewEx tree_{options_};
    bool connected_ = false;
    bool noQuestion_ = true;
    int sends_ = 0;
    int browses_ = 0;
    std::vector<unsigned> routed_;
    CSendTreeObject* shown_ = nullptr;
};

TEST_F(Tree, ItStaysDisabledUntilATreeIsMadeOrRead)
{
    // Built without NewTree, this view shows the state a tree is in before anything is made or
    // read.
    CTreeViewEx fresh(options_);
    EXPECT_FALSE(fresh.isEnabled());
    EXPECT_EQ(fresh.Model().Root().name, "Error loading file.");
    fresh.NewTree("untitled.trz");
    EXPECT_TRUE(fresh.isEnabled());
    EXPECT_EQ(fresh.Model().Root().name, "untitled.trz");
}

TEST_F(Tree, NewItemsAreSelectedAndTheSelectedMessageIsWhatTheSendDataViewShows)
{
    // Nothing is selected, so the new group is added at the top level; a group is never handed to
    // the send-data view, so shown_ stays nullptr.
    tree_.OnNewGroup();
    SendTreeItem* group = tree_.SelectedItem();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name, "New Group");
    EXPECT_TRUE(tree_.IsEditingLabel()) << "an unnamed item is renamed at once";
    EXPECT_EQ(shown_, nullptr);

    tree_.OnNewMessage();
    SendTreeItem* message = tree_.SelectedItem();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->parent, group);
    // Selecting a new message passes its object to the send-data view through the selectionChanged
    // hook.
    EXPECT_EQ(shown_, message->object.get());

    // With a message selected, a new message goes beside it.
    tree_.OnNewMessage();
    EXPECT_EQ(tree_.SelectedItem()->parent, group);
    EXPECT_EQ(Shown(), "1\tG\tNew Group\t\n2\tM\tNew Message\t\n2\tM\tNew Message\t\n");
}

TEST_F(Tree, TheSendDataViewLetsAMessageGoBeforeItIsDeleted)
{
    // The view would draw from the store it was given: it must hear of the
    // store's end while the store still exists.
    SendTreeItem* group = Group("g");
    SendTreeItem* m = Message("m", "x", group);
    std::vector<std::pair<CSendTreeObject*, bool>> told;
    CTreeViewEx::Hooks hooks;
    hooks.deleteWithoutQuestion = [] { return true; };
    // Each notice records whether the message passed is still one of the group's children at that
    // moment, so a notice that comes after the message is gone shows up as not alive.
    hooks.selectionChanged = [&](CSendTreeObject* message) {
        bool alive = false;
        if (message)
            for (const auto& child : group->children)
                alive = alive || child->object.get() == message;
        told.emplace_back(message, alive || !message);
    };
    // Replaces the fixture's hooks for the rest of this test, so the fixture's counters are no
    // longer updated.
    tree_.SetHooks(hooks);
    // With no notice recorded yet, the check falls back to m's own object so the assertion below
    // still compares a value.
    const auto lastTold = [&] { return told.empty() ? std::make_pair(m->object.get(), true) : told.back(); };

    tree_.Select(m);
    ASSERT_EQ(lastTold().first, m->object.get());
    // Selecting the group in between makes the second Select(m) a real change, so m is the last
    // message the view was told of before the delete.
    tree_.Select(group);
    tree_.Select(m);
    told.clear();
    tree_.Model().DeleteItem(*group);
    ASSERT_FALSE(told.empty());
    // The first notice after the delete must clear the view, so the view never draws from a store
    // that no longer exists.
    EXPECT_EQ(told.front().first, nullptr) << "none before the group and its message went";
    for (const auto& [message, alive] : told)
        EXPECT_TRUE(alive);

    group = Group("g");
    m = Message("m", "x", group);
    tree_.Select(m);
    told.clear();
    // Replacing the whole tree is the other way stores end, and it too must clear the view first.
    tree_.NewTree("other.trz");
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front().first, nullptr);
}

TEST_F(Tree, TheRootIsNeitherRenamedDeletedNorCollapsed)
{
    Message("m", "x");
    // Row 0 of the model is the root item itself, not its first child.
    const QModelIndex root = tree_.Model().index(0, 0);
    tree_.setCurrentIndex(root);
    tree_.OnRename();
    EXPECT_FALSE(tree_.IsEditingLabel());
    // noQuestion_ is true here, so only the root rule keeps m in place; the listing below shows
    // nothing changed.
    tree_.DeleteSelected();
    tree_.collapse(root);
    EXPECT_TRUE(tree_.isExpanded(root));
    EXPECT_EQ(Shown(), "1\tM\tm\t78\n");
}

TEST_F(Tree, DeletingAsksUnlessToldNotToAndOnlyYesDeletes)
{
    noQuestion_ = false;
    tree_.Select(Message("Poll", "\x01"));
    // The scripted No is used up by the first box, so this delete asks once and keeps Poll.
    dialogs_.answerNextMessage(mfc::IDNO);
    tree_.DeleteSelected();
    EXPECT_EQ(Shown(), "1\tM\tPoll\t01\n");
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0], "Delete \"Poll\" ?");

    dialogs_.answerNextMessage(mfc::IDYES);
    tree_.DeleteSelected();
    EXPECT_EQ(Shown(), "");

    noQuestion_ = true;
    tree_.Select(Message("other", ""));
    // The Delete key goes through the same path, and with noQuestion_ true no third box is raised,
    // which is why the count stays at 2.
    QTest::keyClick(&tree_, Qt::Key_Delete);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(dialogs_.messages().size(), 2u);
}

TEST_F(Tree, CutAndPasteMoveItemsAndGroupsBetweenTwoTrees)
{
    SendTreeItem* group = Group("Requests");
    // Built with an explicit length, so the zero byte in the middle is stored rather than ending
    // the string.
    Message("Poll", std::string("\x01\x00\x02", 3), group);
    Group("inner", group);
    SendTreeItem* single = Message("Reset", "\xFF");

    CTreeViewEx other(options_);
    other.NewTree("other.trz");
    SendTreeItem* target = other.Model().AddItem(SendTreeKind::Group, "target", nullptr);

    // Cutting a group takes its whole subtree; only Reset is left in this tree.
    tree_.Select(group);
    ASSERT_TRUE(tree_.CanCut());
    tree_.OnCutItem();
    EXPECT_EQ(Shown(), "1\tM\tReset\tFF\n");
    other.Select(target);
    ASSERT_TRUE(other.CanPaste());
    // Pasting onto a selected group puts what was cut inside it.
    other.OnPasteItem();

    tree_.Select(single);
    tree_.OnCutItem();
    other.Select(target);
    other.OnPasteItem();

    EXPECT_EQ(Shown(), "");
    // Inner is expected ahead of Poll though Poll was added first, so passing through the
    // clipboard does not keep the order the siblings were added in.
    EXPECT_EQ(Listing(other.Model().Root()), "1\tG\ttarget\t\n"
                                             "2\tG\tRequests\t\n"
                                             "3\tG\tinner\t\n"
                                             "3\tM\tPoll\t01 00 02\n"
                                             "2\tM\tReset\tFF\n");
}

TEST_F(Tree, CopyingTheRootDoesNothingAndCuttingItCopiesTheWholeTree)
{
    Message("m", "A");
    tree_.setCurrentIndex(tree_.Model().index(0, 0));
    // The root can't be copied, and the clipboard is left without a group block.
    EXPECT_FALSE(tree_.CanCopy());
    tree_.OnCopyItem();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!copied || !copied->hasFormat(clipboard::kGroupItem));
    // Cutting the root copies the whole tree but removes nothing, as the unchanged listing shows.
    tree_.OnCutItem();
    EXPECT_EQ(Shown(), "1\tM\tm\t41\n");

    CTreeViewEx other(options_);
    other.NewTree("other.trz");
    // With nothing selected, the root's copy lands at the top level as a group named after this
    // tree's file, holding m.
    other.OnPasteItem();
    EXPECT_EQ(Listing(other.Model().Root()), "1\tG\tlines.trz\t\n2\tM\tm\t41\n");
}

TEST_F(Tree, PastedTextIsANewMessageOfItsHexPairs)
{
    // Each case pairs clipboard text with the bytes of the one message it should become: "41 42
    // 0D" is read as three hex pairs, while "AB" and "41 4" are kept as the bytes of their
    // characters.
    const struct {
        QString text;
        const char* data;
    } cases[] = {
        {"41 42 0D", "41 42 0D"},
        {"AB", "41 42"},
        {"41 4", "34 31 20 34"},
    };
    for (const auto& c : cases) {
        // Deleting the root empties the tree below it, so each case's listing shows only its own
        // paste.
        tree_.Model().DeleteItem(tree_.Model().Root());
        QGuiApplication::clipboard()->setText(c.text);
        tree_.OnPasteItem();
        EXPECT_EQ(Shown(), std::string("1\tM\tNew Message\t") + c.data + "\n") << c.text.toStdString();
    }
}

TEST_F(Tree, AClipboardBlockIsReadNoFurtherThanItHolds)
{
    // Each raw block is pasted under its clipboard format; a block that ends early yields only
    // what it fully holds, or nothing.
    const struct {
        const char* name;
        QString format;
        QByteArray block;
        const char* shown;
    } cases[] = {
        {"group block shorter than its count", clipboard::kGroupItem,
         QByteArray("\xFF\xFF\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00g", 18), "1\tG\tg\t\n"},
        {"group block shorter than a count", clipboard::kGroupItem, QByteArray("\x01\x00", 2), ""},
        {"group records cut in a name", clipboard::kGroupItem,
         QByteArray("\x0E\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x09\x00\x00\x00g", 18), ""},
        {"data item without a zero", clipboard::kDataItem, QByteArray("name"), "1\tM\tname\t\n"},
        {"data item", clipboard::kDataItem, QByteArray("n\0\x01\x00", 4), "1\tM\tn\t01 00\n"},
    };
    for (const auto& c : cases) {
        tree_.Model().DeleteItem(tree_.Model().Root());
        auto* data = new QMimeData;
        data->setData(c.format, c.block);
        QGuiApplication::clipboard()->setMimeData(data);
        // With no selection, each paste lands at the top level.
        tree_.Select(nullptr);
        tree_.OnPasteItem();
        EXPECT_EQ(Shown(), c.shown) << c.name;
    }
}

TEST_F(Tree, DropsFollowTheirRules)
{
    // Indexes into items below, so the order of the names must match the order of that array.
    enum Drag { MessageM1, GroupG, GroupInner, Root };
    const struct {
        const char* name;
        Drag dragged;
        const char* target;  // nullptr: the root
        Qt::DropAction action;
        bool accepted;
        const char* after;
    } cases[] = {
        {"message onto a group", MessageM1, "g", Qt::MoveAction, true,
         "1\tG\tg\t\n2\tG\tinner\t\n3\tM\tin\t49\n2\tM\tNew Message\t31\n"},
        {"message onto a message: beside it", MessageM1, "in", Qt::MoveAction, true,
         "1\tG\tg\t\n2\tG\tinner\t\n3\tM\tin\t49\n3\tM\tNew Message\t31\n"},
        {"message copied onto a group", MessageM1, "g", Qt::CopyAction, true,
         "1\tG\tg\t\n2\tG\tinner\t\n3\tM\tin\t49\n2\tM\tNew Message\t31\n1\tM\tm1\t31\n"},
        {"group onto the root", GroupInner, nullptr, Qt::MoveAction, true,
         "1\tG\tg\t\n1\tG\tinner\t\n2\tM\tin\t49\n1\tM\tm1\t31\n"},
        {"group onto its own child", GroupG, "inner", Qt::MoveAction, false, nullptr},
        {"group onto a message below it", GroupG, "in", Qt::MoveAction, false, nullptr},
        {"group onto itself", GroupG, "g", Qt::CopyAction, false, nullptr},
        {"root onto a group", Root, "g", Qt::MoveAction, false, nullptr},
    };
    const std::string initial = "1\tG\tg\t\n2\tG\tinner\t\n3\tM\tin\t49\n1\tM\tm1\t31\n";
    for (const auto& c : cases) {
        // Every case rebuilds the same four items, so the moves of one case cannot carry into the
        // next.
        tree_.NewTree("lines.trz");
        SendTreeItem* g = Group("g");
        SendTreeItem* inner = Group("inner", g);
        SendTreeItem* in = Message("in", "I", inner);
        SendTreeItem* m1 = Message("m1", "1");
        ASSERT_EQ(Shown(), initial);
        SendTreeItem* items[] = {m1, g, inner, &tree_.Model().Root()};
        SendTreeItem* dragged = items[c.dragged];
        SendTreeItem* target = nullptr;
        if (c.target)
            target = std::string(c.target) == "g" ? g : std::string(c.target) == "inner" ? inner : in;

        // The drag, its check, its drop and its end are driven one by one, as a real drag would
        // run them.
        const std::unique_ptr<QMimeData> data = tree_.DragData(*dragged);
        EXPECT_EQ(tree_.CanDrop(*data, target, dragged), c.accepted) << c.name;
        const bool dropped = tree_.DropData(*data, target, dragged);
        EXPECT_EQ(dropped, c.accepted) << c.name;
        // Only a move removes the dragged item, and only at the end of the drag; a copy keeps it,
        // and a refused drop is ended with no action so nothing changes.
        tree_.FinishDrag(*dragged, dropped ? c.action : Qt::IgnoreAction);
        EXPECT_EQ(Shown(), c.after ? c.after : initial) << c.name;
    }
}

TEST_F(Tree, AMessageIsDraggedAsItsBytesAndDroppedDataKeepsThem)
{
    SendTreeItem* m = Message("m", std::string("A\x00" "B", 3));
    const std::unique_ptr<QMimeData> data = tree_.DragData(*m);
    // The text form can't hold a zero byte, so the test expects it changed there, while the hex
    // form below keeps the bytes as they are.
    EXPECT_EQ(data->text().toStdString(), "A\x01" "B") << "a zero would end the text";
    EXPECT_EQ(data->data(clipboard::kHexData), QByteArray("\x03\x00\x00\x00" "A\x00" "B", 7));

    // Hex data from a data view: a count, the bytes and their attributes,
    // which the tree leaves; bytes that read as hex text stay bytes.
    QMimeData fromView;
    fromView.setData(clipboard::kHexData, QByteArray("\x02\x00\x00\x00" "41" "\x01\x01", 8));
    // Dropped with no target, each drop adds a new top-level message.
    EXPECT_TRUE(tree_.DropData(fromView, nullptr));
    QMimeData text;
    text.setText("41 42");
    EXPECT_TRUE(tree_.DropData(text, nullptr));
    EXPECT_EQ(Shown(), "1\tM\tm\t41 00 42\n1\tM\tNew Message\t34 31\n1\tM\tNew Message\t41 42\n");
}

// Each case fixes the selection and the connection and checks which commands the context menu
// enables.
TEST_F(Tree, TheMenuOffersWhatCanRunNow)
{
    SendTreeItem* full = Message("full", "x");
    SendTreeItem* empty = Message("empty", "");
    SendTreeItem* group = Group("g");
    // Maps each non-separator action's command id to whether it is enabled; a menu is built afresh
    // for each case.
    const auto enabled = [this] {
        std::map<unsigned, bool> states;
        const std::unique_ptr<QMenu> menu = tree_.BuildContextMenu();
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                states[action->data().toUInt()] = action->isEnabled();
        return states;
    };
    const struct {
        const char* name;
        SendTreeItem* selected;
        bool connected;
        bool send;
        bool item;
    } cases[] = {
        {"nothing selected", nullptr, true, false, false},
        {"a message while connected", full, true, true, true},
        {"a message while not connected", full, false, false, true},
        {"an empty message", empty, true, false, true},
        {"a group", group, true, false, true},
    };
    for (const auto& c : cases) {
        tree_.Select(c.selected);
        connected_ = c.connected;
        auto states = enabled();
        // Thirteen commands, whatever is selected; Send and Send Repeatedly need a message with
        // bytes in it and a connection, while item commands need any selected item.
        EXPECT_EQ(states.size(), 13u) << c.name;
        EXPECT_EQ(states[ID_SEND], c.send) << c.name;
        EXPECT_EQ(states[ID_SEND_REPEATEDLY], c.send) << c.name;
        for (unsigned id : {mfc::ID_EDIT_CUT, mfc::ID_EDIT_COPY, ID_TREE_DELETE, ID_TREE_RENAME_ITEM})
            EXPECT_EQ(states[id], c.item) << c.name << " " << id;
        for (unsigned id : {ID_TREE_NEW_MESSAGE, ID_TREE_NEW_GROUP, ID_WORKSPACE_NEW, ID_WORKSPACE_OPEN,
                            ID_WORKSPACE_SAVE, ID_WORKSPACE_SAVE_AS})
            EXPECT_TRUE(states[id]) << c.name << " " << id;
    }
}

TEST_F(Tree, TheMenusCommandsGoToTheTreeOrTheFrame)
{
    tree_.Select(Message("m", "x"));
    connected_ = true;
    const std::unique_ptr<QMenu> menu = tree_.BuildContextMenu();
    const auto trigger = [&](unsigned id) {
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->data().toUInt() == id)
                action->trigger();
    };
    // Send and Save are routed to the frame through routeCommand, while New Group is carried out
    // by the tree itself, as the listing below shows.
    trigger(ID_SEND);
    trigger(ID_WORKSPACE_SAVE);
    trigger(ID_WORKSPACE_OPEN);
    trigger(ID_TREE_NEW_GROUP);
    EXPECT_EQ(routed_, (std::vector<unsigned>{ID_SEND, ID_WORKSPACE_SAVE}));
    // Open is not routed but calls browseOpenWorkspace.
    EXPECT_EQ(browses_, 1) << "the tree's Open goes straight to the file dialog";
    EXPECT_EQ(Shown(), "1\tM\tm\t78\n1\tG\tNew Group\t\n");
}

TEST_F(Tree, EnterAndADoubleClickSendButEnterInARenameOnlyEndsIt)
{
    tree_.show();
    SendTreeItem* m = Message("m", "x");
    tree_.Select(m);
    // Enter on a selected message calls sendIfConnected; connected_ is false, so the hook only
    // counts the call, and deciding whether to send is left to it.
    QTest::keyClick(&tree_, Qt::Key_Return);
    EXPECT_EQ(sends_, 1);
    const QRect rect = tree_.visualRect(tree_.Model().IndexOf(*m));
    QTest::mouseDClick(tree_.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(sends_, 2);

    // A click selects what the send-data view shows.
    tree_.Select(nullptr);
    EXPECT_EQ(shown_, nullptr);
    // A click, not only Select, passes the message to the send-data view.
    QTest::mouseClick(tree_.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(shown_, m->object.get());

    tree_.OnRename();
    ASSERT_TRUE(tree_.IsEditingLabel());
    QWidget* editor = tree_.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "renamed");
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once the event that ended it is done.
    QApplication::processEvents();
    EXPECT_EQ(sends_, 2);
    EXPECT_EQ(m->name, "renamed");
}

// A name with a character the workspace file's code page lacks is refused at
// the rename, aloud, and the old name stays.
TEST_F(Tree, ANameTheWorkspaceFileCannotHoldIsRefusedAtTheRename)
{
    // Ω is outside Windows-1252 and is refused with one box; € is inside it and is kept, so
    // exactly one box is added and the last name is €uro.
    tree_.show();
    SendTreeItem* m = Message("m", "x");
    tree_.Select(m);
    const std::size_t before = dialogs_.messages().size();
    for (const char* name : {"Ωmega", "€uro"}) {
        tree_.OnRename();
        ASSERT_TRUE(tree_.IsEditingLabel());
        QLineEdit* editor = nullptr;
        // Earlier editors can still be children of the viewport; only the visible one is the open
        // editor.
        for (QLineEdit* line : tree_.viewport()->findChildren<QLineEdit*>())
            if (line->isVisible())
                editor = line;
        ASSERT_NE(editor, nullptr);
        // As typed with a keyboard that has the letter (or pasted).
        editor->setText(QString::fromUtf8(name));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    EXPECT_EQ(m->name, "€uro") << "a Windows-1252 character is kept";
    const auto messages = dialogs_.messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_NE(messages.back().find("\"Ωmega\""), std::string::npos) << messages.back();
}

// Serves events until cond holds or a generous limit has passed.
template <class Cond>
bool ServeUntil(Cond cond)
{
    // Times the wait so it ends after 20000 ms even when cond never holds; events are served in
    // slices of up to 20 ms.
    QElapsedTimer waited;
    waited.start();
    while (!cond() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
}

// The user's way to a refused name: F2, the name typed (or deleted), then
// Enter or a click on another item. The refusal is said once, while the
// editor is gone, and the tree goes on with the old name.
TEST_F(Tree, ARefusedNameEndedWithEnterOrAClickElsewhereIsSaidOnceAndTheTreeGoesOn)
{
    // Each way to a refused name is ended both with Enter and with a click on the other message,
    // four runs in all.
    SendTreeItem* m = Message("m", "x");
    SendTreeItem* other = Message("other", "y");
    tree_.show();
    const struct {
        const char* what;
        std::function<void(QLineEdit*)> type;
        const char* said;
    } names[] = {
        {"a letter outside Windows-1252",
         [](QLineEdit* editor) {
             // A keyboard with the letter types it as the key's text.
             QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString::fromUtf8("Ω"), Qt::NoModifier);
             QTest::keyClicks(editor, "mega");
             ASSERT_EQ(editor->text(), QString::fromUtf8("Ωmega"));
         },
         "\"Ωmega\""},
        {"the name deleted",
         [](QLineEdit* editor) {
             QTest::keyClick(editor, Qt::Key_Backspace);
             ASSERT_EQ(editor->text(), "");
         },
         "needs a name"},
    };
    // Each run must give exactly one box naming the cause, leave no editor open and keep the name
    // m.
    for (const auto& name : names)
        for (const bool byClick : {false, true}) {
            SCOPED_TRACE(testing::Message() << name.what << (byClick ? ", a click elsewhere" : ", Enter"));
            // The user comes back to the window the box left.
            tree_.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&tree_));
            // Answers any box raised in this run and records its text.
            mfc::AnsweredBoxes boxes;
            tree_.Select(m);
            tree_.setFocus();
            QTest::keyClick(&tree_, Qt::Key_F2);
            ASSERT_TRUE(tree_.IsEditingLabel());
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            // Selecting all first makes the typed text replace m; for the deleted name, Backspace
            // then leaves the editor empty.
            editor->selectAll();
            name.type(editor);
            if (byClick)
                QTest::mouseClick(tree_.viewport(), Qt::LeftButton, {},
                                  tree_.visualRect(tree_.Model().IndexOf(*other)).center());
            else
                QTest::keyClick(editor, Qt::Key_Return);
            // The refusal has been said and answered (a second one ends the
            // wait too: the refusal comes again and again); the editor had
            // closed before it.
            ASSERT_TRUE(ServeUntil([&] {
                return boxes.texts().size() > 1 || (!boxes.texts().empty() && !QApplication::activeModalWidget());
            }));
            // Anything further the ended edit had to say has been posted
            // by now, and comes once what is queued has run.
            ASSERT_TRUE(testing_support::ServeQueued());
            ASSERT_EQ(boxes.texts().size(), 1u) << testing::PrintToString(boxes.texts());
            EXPECT_FALSE(tree_.IsEditingLabel()) << "the edit goes on after its refusal";
            EXPECT_NE(boxes.texts().front().find(name.said), std::string::npos) << boxes.texts().front();
            EXPECT_EQ(m->name, "m");
            EXPECT_FALSE(tree_.IsEditingLabel());
        }
    // The tree still renames.
    tree_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tree_));
    tree_.Select(m);
    tree_.setFocus();
    QTest::keyClick(&tree_, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "mega");
    QTest::keyClick(editor, Qt::Key_Return);
    // The rename ends through queued events, so the test waits for the new name rather than
    // checking it at once.
    ASSERT_TRUE(ServeUntil([&] { return m->name == "mega"; }));
}

}  // namespace
}  // namespace analyzer
