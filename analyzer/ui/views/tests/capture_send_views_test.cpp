// The capture view and the send-data view in the program: terminal typing,
// the message the send-data view shows, the context menu, and drops.
#include "analyzer/common/resource_ids.h"
#include "analyzer/ui/views/clipboard_formats.h"
#include "analyzer/ui/views/data_view_context_menu.h"
#include "analyzer/ui/views/data_view_host.h"
#include "analyzer/ui/views/de_drop_target.h"
#include "analyzer/ui/views/trz_rec_view.h"
#include "analyzer/ui/views/trz_send_view.h"
#include "view_surroundings.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>

using namespace analyzer;
using Echo = CaptureEngine::TypedEcho;
using Position = CTrzView::Position;

namespace {

namespace mfc = platform::mfc;

// Test double for the view's host. It records every routed command id and every byte the view
// sends. UpdateCommand marks only the ids listed in `decided` as handled, enabling or disabling
// each by its mapped value, and leaves other ids unhandled. SendTypedByte returns `echo`, so a
// test chooses who shows a typed byte.
class FakeHost : public DataViewHost {
public:
    void RouteCommand(unsigned id) override { routed.push_back(id); }
    mfc::CCmdUI UpdateCommand(unsigned id) override
    {
        mfc::CCmdUI ui(id);
        if (const auto it = decided.find(id); it != decided.end()) {
            ui.markHandled();
            ui.Enable(it->second);
        }
        return ui;
    }
    // A single entry is enough; the menu test only checks that a submenu sits at the "Checksum
    // type" position.
    void BuildChecksumMenu(QMenu& menu) override { menu.addAction(QStringLiteral("SUM8")); }
    bool OffersRelativeTimeZero() const override { return timeZero; }
    DocumentFlags Flags() const override { return flags; }
    bool TerminalMode() const override { return terminal; }
    Echo SendTypedByte(std::uint8_t byte) override
    {
        sent.push_back(byte);
        return echo;
    }

    std::vector<unsigned> routed;
    std::map<unsigned, bool> decided;
    bool timeZero = false;
    DocumentFlags flags;
    bool terminal = false;
    Echo echo = Echo::View;
    std::vector<std::uint8_t> sent;
};

// Copies every byte of the store into a string, so the store's contents can be compared as text.
// If `attributes` is given, the per-byte attributes are returned there too.
std::string Bytes(const CCommData& store, std::vector<DataAttr>* attributes = nullptr)
{
    std::string bytes(static_cast<std::size_t>(store.GetCount()), '\0');
    std::vector<DataAttr> attrs(bytes.size());
    store.CopyDataAndAttrs(0, reinterpret_cast<std::uint8_t*>(bytes.data()), attrs.data(), store.GetCount());
    if (attributes)
        *attributes = attrs;
    return bytes;
}

// Fixture for the views. With 8 bytes per row and no breaks, a Position {row, column} is byte 8 ×
// row + column; for example, {1, 3} is byte 11. The fake host is installed in `shared` so every
// view built here talks to it.
class ViewsTest : public ::testing::Test, protected ViewSurroundings {
protected:
    ViewsTest()
    {
        shared.host = &host;
        options.SetValue(OPTION_DATA_FORMAT, FORMAT_HEX_ASCII);
        options.SetValue(OPTION_DISPLAY_WIDTH, 1);
        options.SetValueText(OPTION_NUMBER_OF_BYTES_ROW, "8");
        options.SetValue(OPTION_BREAK, BREAK_NO);
    }

    // Adds the bytes with zero timestamps and fails the test at once if the document refuses them.
    void Add(const std::string& bytes, DataAttr attribute = 0)
    {
        ASSERT_TRUE(doc.AddData(reinterpret_cast<const std::uint8_t*>(bytes.data()), attribute, 0, 0,
                                static_cast<std::int32_t>(bytes.size())));
    }
    // Sizes the view to eight rows and shows it. It then processes pending events so geometry is
    // settled, and pushes HINT_NEW_DATA so the view picks up what the document already holds.
    template <class View>
    View& Show(View& view)
    {
        view.resize(700, 8 * view.Cells().height);
        view.show();
        QApplication::processEvents();
        view.OnUpdate(nullptr, CTrzDoc::HINT_NEW_DATA);
        return view;
    }
    // The client point of the gap before byte column `column` of a row.
    QPoint HexPoint(const CTrzView& view, int row, int column) const
    {
        // Ten address cells plus three cells per byte column, one pixel into the gap and two
        // pixels into the row. For example, with 10-px cells, row 1 column 1 gives x = 131 and y =
        // height + 2.
        return {(10 + 3 * column) * view.Cells().width + 1, row * view.Cells().height + 2};
    }

    FakeHost host;
    platform::mfc::ManualTimers timers;
};

// --- Terminal typing ---------------------------------------------------

TEST_F(ViewsTest, TerminalTypingSendsTheCharacterAndShowsItWhereTheLineSays)
{
    // Only Echo::View makes the view append the typed byte to the document itself. In every other
    // case the document keeps just "xy".
    const struct {
        const char* name;
        Echo echo;
        std::string shown;
    } cases[] = {
        {"sent over TCP/UDP or nowhere: the view shows it", Echo::View, "xyA"},
        {"the serial writer shows it when it goes out", Echo::Line, "xy"},
        {"the inline filter shows what it sends itself", Echo::Filter, "xy"},
        {"the TCP/UDP link did not take it", Echo::NotSent, "xy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts from "xy" with the modified flag cleared, so IsModified shows whether
        // the view itself wrote.
        doc.GetData().RemoveAll();
        Add("xy");
        doc.SetModifiedFlag(false);
        host.terminal = true;
        host.echo = c.echo;
        host.sent.clear();
        CTrzRecView view(nullptr, doc, shared, &timers);
        Show(view);
        // The caret starts at the beginning; the expectations below show the typed byte still
        // lands at the end and the caret follows it there.
        view.GoToStart();
        QTest::keyClick(&view, 'A');
        EXPECT_EQ(host.sent, std::vector<std::uint8_t>{'A'});
        std::vector<DataAttr> attributes;
        EXPECT_EQ(Bytes(doc.GetData(), &attributes), c.shown);
        if (c.echo == Echo::View) {
            EXPECT_EQ(attributes.back(), ATTR_SENT);
            EXPECT_TRUE(doc.IsModified());
        }
        if (c.echo == Echo::View || c.echo == Echo::Line) {
            // With 8 bytes per row, everything stays on row 0. The caret ends after the last shown
            // byte: {0, 3} for "xyA" and {0, 2} for "xy".
            EXPECT_EQ(view.Caret(), (Position{0, static_cast<std::int32_t>(c.shown.size())}));
            EXPECT_EQ(view.Anchor(), view.Caret());
            EXPECT_TRUE(view.FollowsEnd());
        }
    }
}

TEST_F(ViewsTest, TerminalKeysSendTheirCharacterAndEditNothing)
{
    // With Echo::Line the view writes nothing. Keys that send a byte move the caret to the end of
    // "abcd", {0, 4}. Delete sends nothing and leaves the caret at {0, 1}, and Right only moves
    // it.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::uint8_t> sent;
        Position caret;
    } cases[] = {
        {"a letter", Qt::Key_B, Qt::NoModifier, {'b'}, {0, 4}},
        {"Backspace goes out as 0x08", Qt::Key_Backspace, Qt::NoModifier, {0x08}, {0, 4}},
        {"Enter goes out as CR", Qt::Key_Return, Qt::NoModifier, {0x0D}, {0, 4}},
        {"Delete sends nothing and deletes nothing", Qt::Key_Delete, Qt::NoModifier, {}, {0, 1}},
        {"a movement key moves the caret", Qt::Key_Right, Qt::NoModifier, {}, {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.GetData().RemoveAll();
        Add("abcd");
        host.terminal = true;
        host.echo = Echo::Line;
        host.sent.clear();
        CTrzRecView view(nullptr, doc, shared, &timers);
        Show(view);
        // Starting at byte 1 makes both a jump to the end and a single step visible.
        view.MoveCaret({0, 1}, false);
        QTest::keyClick(&view, c.key, c.modifiers);
        EXPECT_EQ(host.sent, c.sent);
        // Not even Delete removes a byte in terminal mode.
        EXPECT_EQ(Bytes(doc.GetData()), "abcd");
        EXPECT_EQ(view.Caret(), c.caret);
    }
}

TEST_F(ViewsTest, WithoutTerminalModeNothingGoesToTheLine)
{
    Add("abcd");
    CTrzRecView view(nullptr, doc, shared, &timers);
    Show(view);
    QTest::keyClick(&view, Qt::Key_A);
    // TypeToLine returns false without terminal mode, and again below when there is no host at
    // all.
    EXPECT_FALSE(view.TypeToLine('A'));
    EXPECT_TRUE(host.sent.empty());
    shared.host = nullptr;
    EXPECT_FALSE(view.TypeToLine('A'));
}

TEST_F(ViewsTest, AFullCaptureStillSendsTheTypedByteButDoesNotShowIt)
{
    // Four bytes already fill the document, so the typed byte must not be stored.
    app.maxDocumentSize = 4;
    Add("abcd");
    host.terminal = true;
    CTrzRecView view(nullptr, doc, shared, &timers);
    Show(view);
    // The byte still goes to the line even though the document keeps "abcd".
    EXPECT_TRUE(view.TypeToLine('e'));
    EXPECT_EQ(host.sent, std::vector<std::uint8_t>{'e'});
    EXPECT_EQ(Bytes(doc.GetData()), "abcd");
}

// --- The send-data view -------------------------------------------------

TEST_F(ViewsTest, TheSendViewShowsAndEditsTheSelectedMessage)
{
    CTrzSendView send(nullptr, shared, &timers);
    Show(send);
    // With no message shown, the send view reports no data.
    EXPECT_FALSE(send.HasData());

    CCommData message(false, storeOptions);
    const std::string bytes(20, 'm');
    ASSERT_TRUE(message.AddBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), ATTR_SENT, 20, 0, 0));
    // The caret is moved first, to show that ShowMessage itself puts it at {0, 0}.
    send.MoveCaret({0, 0}, false);
    send.ShowMessage(&message);
    EXPECT_TRUE(send.HasData());
    EXPECT_EQ(&send.GetData(), &message);
    EXPECT_EQ(send.Caret(), (Position{0, 0}));

    // What it edits is the message's own store.
    send.MoveCaret({1, 0}, false);
    const std::string dropped = "41 42 ";
    // The text "41 42 " is taken as hex and becomes "AB". It goes in at the caret {1, 0}, which is
    // byte 8, so the result is 8 'm', then "AB", then the remaining 12 'm'.
    ASSERT_TRUE(send.DropData(reinterpret_cast<const std::uint8_t*>(dropped.data()), dropped.size(), {},
                              QStringLiteral("text/plain")));
    EXPECT_EQ(Bytes(message), std::string(8, 'm') + "AB" + std::string(12, 'm'));

    // Without a message, GetData is an empty store. Drops and drag-overs are refused, and the
    // viewport is painted in the palette's Button colour.
    send.ShowMessage(nullptr);
    EXPECT_FALSE(send.HasData());
    EXPECT_EQ(send.GetData().GetCount(), 0);
    EXPECT_FALSE(send.DropData(reinterpret_cast<const std::uint8_t*>("x"), 1, {}, QStringLiteral("text/plain")));
    EXPECT_FALSE(send.DragOverPosition({5, 5}));
    const QImage image = send.viewport()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(5, 5)), send.palette().color(QPalette::Button));
}

// --- The context menu ---------------------------------------------------

struct Item {
    // One menu entry as compared by the tests: its text, with "-" for a separator, and whether it
    // is enabled.
    std::string text;
    bool enabled;
    bool operator==(const Item&) const = default;
};

// Lets gtest print an Item in failure messages; disabled entries are marked.
std::ostream& operator<<(std::ostream& os, const Item& item)
{
    return os << '"' << item.text << '"' << (item.enabled ? "" : " (disabled)");
}

std::vector<Item> Items(const QMenu& menu)
{
    std::vector<Item> items;
    for (const QAction* action : menu.actions())
        items.push_back({action->isSeparator() ? "-" : action->text().toStdString(), action->isEnabled()});
    return items;
}

TEST_F(ViewsTest, TheContextMenuOffersWhatTheViewMayDo)
{
    // The entries every capture-view menu ends with, after the clipboard items.
    const std::vector<Item> common = {
        {"-", true},
        {"C&lear", true},
        {"-", true},
        {"&Find...\tCtrl+F", true},
        {"Find &next\tF3", true},
        {"Find &previous\tShift+F3", true},
        {"-", true},
        {"&ASCII Table", true},
        {"-", true},
        {"Checksum type", true},
        {"Copy checksum to clipboard", true},
    };
    // Builds a full expected menu: the given clipboard items, then the common tail, then any extra
    // items.
    auto with = [&](std::vector<Item> front, std::vector<Item> back = {}) {
        std::vector<Item> all = std::move(front);
        all.insert(all.end(), common.begin(), common.end());
        all.insert(all.end(), back.begin(), back.end());
        return all;
    };
    const struct {
        const char* name;
        bool deleteAllowed;
        bool editAllowed;
        bool timeZero;
        std::vector<Item> items;
    } cases[] = {
        {"no editing", false, false, false, with({{"&Copy\tCtrl+C", true}})},
        {"delete allowed",
         true,
         false,
         false,
         with({{"Cu&t\tCtrl+X", true}, {"&Copy\tCtrl+C", true}, {"&Paste\tCtrl+V", true}})},
        {"edit allowed",
         false,
         true,
         false,
         with({{"Cu&t\tCtrl+X", true}, {"&Copy\tCtrl+C", true}, {"&Paste\tCtrl+V", true}})},
        {"timestamps from the replacement driver",
         false,
         false,
         true,
         with({{"&Copy\tCtrl+C", true}}, {{"-", true}, {"Set as rel. time 0", false}})},
    };
    Add("abc");
    CTrzRecView view(nullptr, doc, shared, &timers);
    Show(view);
    for (const auto& c : cases) {
        host.flags.deleteAllowed = c.deleteAllowed;
        host.flags.editAllowed = c.editAllowed;
        host.timeZero = c.timeZero;
        QMenu menu;
        // The last argument is false for the capture view and true for the send view below.
        FillDataViewContextMenu(menu, view, host, false);
        EXPECT_EQ(Items(menu), c.items) << c.name;
        // The checksum submenu is second from the end. It is fourth from the end when a separator
        // and "Set as rel. time 0" follow it.
        ASSERT_NE(menu.actions()[menu.actions().size() - (c.timeZero ? 4 : 2)]->menu(), nullptr) << c.name;
    }
}

TEST_F(ViewsTest, TheSendViewWithoutAMessageOffersNoDataToWorkOn)
{
    CTrzSendView send(nullptr, shared, &timers);
    Show(send);
    QMenu menu;
    FillDataViewContextMenu(menu, send, host, true);
    const std::vector<Item> items = Items(menu);
    // Index 3 is a separator and is not checked.
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0], (Item{"Cu&t\tCtrl+X", false}));
    EXPECT_EQ(items[1], (Item{"&Copy\tCtrl+C", false}));
    EXPECT_EQ(items[2], (Item{"&Paste\tCtrl+V", false}));
    EXPECT_EQ(items[4], (Item{"C&lear", false}));
}

TEST_F(ViewsTest, TheCommandChainSettlesAndRunsTheItems)
{
    Add("abc");
    CTrzRecView view(nullptr, doc, shared, &timers);
    Show(view);
    // The host's decisions override the view's own: Copy is forced off even though the view has
    // data, and ASCII Table is forced on.
    host.decided[mfc::ID_EDIT_COPY] = false;
    host.decided[ID_ASCII_TABLE] = true;
    QMenu menu;
    FillDataViewContextMenu(menu, view, host, false);
    EXPECT_FALSE(menu.actions()[0]->isEnabled()) << "the chain's answer wins";
    // Triggering an item has to route its command id to the host.
    for (QAction* action : menu.actions())
        if (action->text() == "&ASCII Table")
            action->trigger();
    EXPECT_EQ(host.routed, std::vector<unsigned>{ID_ASCII_TABLE});
}

TEST_F(ViewsTest, AMenuFromTheKeyboardShowsAtTheCaret)
{
    Add(std::string(30, 'a'));
    CTrzRecView view(nullptr, doc, shared, &timers);
    Show(view);
    view.MoveCaret({2, 3}, false);
    QPoint point;
    // A keyboard-invoked menu carries no real position, so the point has to come from the caret.
    const QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
    ASSERT_TRUE(ContextMenuPoint(view, keyboard, point));
    // Two pixels of slack on each side horizontally allow for where the point lands against a thin
    // caret.
    EXPECT_TRUE(view.CaretRect().adjusted(-2, 0, 2, 0).contains(point));
    // A mouse point left of the viewport yields no menu point.
    const QContextMenuEvent outside(QContextMenuEvent::Mouse, QPoint(-5, 10), QPoint(-5, 10));
    EXPECT_FALSE(ContextMenuPoint(view, outside, point));
}

// --- Drops -------------------------------------------------------------

QByteArray Block(std::uint32_t count, const std::string& bytes)
{
    // A 4-byte little-endian count followed by the payload. For example, Block(2, "AB") starts
    // with the bytes 02 00 00 00.
    QByteArray block;
    for (int i = 0; i < 4; ++i)
        block.append(static_cast<char>((count >> (8 * i)) & 0xFF));
    block.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return block;
}

TEST_F(ViewsTest, EachDropFormatIsTakenOrRefusedWhole)
{
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        bool bar;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"hex data: the count's bytes, not the attributes behind",
         [](QMimeData& m) { m.setData(clipboard::kHexData, Block(2, "AB\x01\x01")); }, false, "AB"},
        {"hex data before text",
         [](QMimeData& m) {
             m.setText("zz");
             m.setData(clipboard::kHexData, Block(1, "Q"));
         },
         false, "Q"},
        {"a count past the block's end", [](QMimeData& m) { m.setData(clipboard::kHexData, Block(3, "AB")); },
         false, std::nullopt},
        {"a negative count", [](QMimeData& m) { m.setData(clipboard::kHexData, Block(0xFFFFFFFE, "AB")); }, false,
         std::nullopt},
        {"a block shorter than its count",
         [](QMimeData& m) { m.setData(clipboard::kHexData, QByteArray("\x01\x00", 2)); }, false, std::nullopt},
        {"a malformed block does not fall back to the text",
         [](QMimeData& m) {
             m.setText("zz");
             m.setData(clipboard::kHexData, QByteArray("\x05", 1));
         },
         false, std::nullopt},
        {"group items on the bar", [](QMimeData& m) { m.setData(clipboard::kGroupItem, Block(3, "rec")); }, true,
         "rec"},
        {"group items are no bytes for a view", [](QMimeData& m) { m.setData(clipboard::kGroupItem, Block(3, "rec")); },
         false, std::nullopt},
        {"text up to its terminating zero",
         [](QMimeData& m) { m.setText(QString::fromLatin1("ab\0cd", 5)); }, false, "ab"},
        {"text in the program's code page", [](QMimeData& m) { m.setText(QStringLiteral("é€")); }, false,
         "\xE9\x80"},
        {"files dragged from a file manager",
         [](QMimeData& m) {
             m.setUrls({QUrl::fromLocalFile("/tmp/a.hex")});
             m.setText("/tmp/a.hex");
         },
         false, std::nullopt},
        {"nothing of ours", [](QMimeData& m) { m.setData("image/png", "x"); }, false, std::nullopt},
    };
    struct Bar : DropBar {
        QWidget* Window() override { return &window; }
        bool DragOver(QPoint) override { return true; }
        void Drop(const std::uint8_t*, std::size_t, QPoint, const QString&) override {}
        bool IsDragSource(QPoint) override { return false; }
        bool IsInDragSelection(QPoint) override { return false; }
        void ScrollLine(Qt::Edge) override {}
        QWidget window;
    } bar;
    CTrzRecView view(nullptr, doc, shared, &timers);
    CDEDropTarget barTarget;
    barTarget.RegisterBar(bar);
    for (const auto& c : cases) {
        QMimeData data;
        c.fill(data);
        // The bar target and the view's own target are asked about the same data, so a format can
        // be accepted by one and refused by the other.
        const auto payload = (c.bar ? barTarget : view.DropTarget()).TakePayload(data);
        // Only the payload's bytes are compared; a refusal must give nullopt.
        EXPECT_EQ(payload ? std::optional(payload->bytes) : std::nullopt, c.bytes) << c.name;
    }
}

// Sends a whole drag to a widget: enter, move, drop; the drop's answer.
bool DragAndDrop(QWidget* target, QPoint point, const QMimeData& data, Qt::KeyboardModifiers modifiers,
                 Qt::DropAction* effect = nullptr)
{
    // Both copy and move are offered, so the target's choice shows in the drop action.
    const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, possible, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(point, possible, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &move);
    // Reports the last move's drop action, or IgnoreAction if the move was refused.
    if (effect)
        *effect = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    // A drag whose last move was refused ends without a drop.
    if (!move.isAccepted() || move.dropAction() == Qt::IgnoreAction) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return false;
    }
    QDropEvent drop(point, possible, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

TEST_F(ViewsTest, TheCaptureViewTakesDropsAtItsCaretWhenEditingIsAllowed)
{
    Add("0123456789");
    CTrzRecView view(nullptr, doc, shared, &timers);
    Show(view);
    view.MoveCaret({0, 2}, false);
    QMimeData data;
    data.setText("41 42 ");

    // The preset to CopyAction shows that the call really wrote IgnoreAction.
    Qt::DropAction effect = Qt::CopyAction;
    // Without editAllowed the drag is refused and the document stays unchanged.
    EXPECT_FALSE(DragAndDrop(view.viewport(), HexPoint(view, 1, 1), data, Qt::NoModifier, &effect));
    EXPECT_EQ(effect, Qt::IgnoreAction) << "no effect without \"Edit allowed in document\"";
    EXPECT_EQ(Bytes(doc.GetData()), "0123456789");

    host.flags.editAllowed = true;
    doc.SetModifiedFlag(false);
    // The point is row 1 column 1, but the bytes go in at the caret {0, 2}. "AB" lands between '1'
    // and '2', both new bytes are marked ATTR_SENT, and the caret moves to {0, 4}.
    EXPECT_TRUE(DragAndDrop(view.viewport(), HexPoint(view, 1, 1), data, Qt::NoModifier, &effect));
    EXPECT_EQ(effect, Qt::MoveAction);
    std::vector<DataAttr> attributes;
    EXPECT_EQ(Bytes(doc.GetData(), &attributes), "01AB23456789");
    EXPECT_EQ(attributes[2], ATTR_SENT);
    EXPECT_EQ(attributes[3], ATTR_SENT);
    EXPECT_EQ(view.Caret(), (Position{0, 4})) << "behind the dropped bytes, not at the point";
    EXPECT_EQ(view.Anchor(), view.Caret());
    EXPECT_TRUE(doc.IsModified());

    // Without a modifier the drop moves, and Ctrl turns it into a copy.
    EXPECT_TRUE(DragAndDrop(view.viewport(), HexPoint(view, 0, 1), data, Qt::ControlModifier, &effect));
    EXPECT_EQ(effect, Qt::CopyAction) << "Ctrl copies";
}

TEST_F(ViewsTest, AViewsOwnSelectionIsNotDroppedIntoItself)
{
    Add("0123456789");
    host.flags.editAllowed = true;
    CTrzRecView view(nullptr, doc, shared, &timers);
    Show(view);
    view.MoveCaret({0, 2}, false);
    // Selects bytes 2 to 6, covering "2345".
    view.MoveCaret({0, 6}, true);
    QMimeData data;
    data.setData(clipboard::kHexData, Block(4, "2345"));
    CDEDropTarget& target = view.DropTarget();

    // Each OnDrop must follow its own OnDragEnter; the final check shows that a drop ends the
    // drag.
    target.OnDragEnter(Qt::NoModifier);
    // Column 4 lies inside the selection, and the source is this same viewport, so the drop is
    // refused.
    EXPECT_FALSE(target.OnDrop(data, HexPoint(view, 0, 4), view.viewport())) << "inside its own selection";
    target.OnDragEnter(Qt::NoModifier);
    // A null source counts as another window, so the same point is accepted.
    EXPECT_TRUE(target.OnDrop(data, HexPoint(view, 0, 4), nullptr)) << "the same place, from another window";
    view.MoveCaret({0, 0}, false);
    view.MoveCaret({0, 2}, true);
    target.OnDragEnter(Qt::NoModifier);
    // With the selection moved to bytes 0..2, a drop at row 1 is outside it. After the two
    // accepted drops the document holds two extra copies of "2345".
    EXPECT_TRUE(target.OnDrop(data, HexPoint(view, 1, 2), view.viewport())) << "elsewhere in the same view";
    EXPECT_EQ(Bytes(doc.GetData()), "012345234523456789");
    EXPECT_FALSE(target.OnDrop(data, HexPoint(view, 1, 2), nullptr)) << "no drop without entering";
}

// The workspace bar as the send tree's neighbour: it routes drags over the
// send-data view to it.
class SendBar : public DropBar {
public:
    // Stands in for the workspace bar. It forwards drag-over and drop to the send view, keeps no
    // drag state of its own, and records each edge it is asked to scroll.
    explicit SendBar(CTrzSendView& view) : view_(view) {}
    QWidget* Window() override { return view_.viewport(); }
    bool DragOver(QPoint point) override { return view_.DragOverPosition(point); }
    void Drop(const std::uint8_t* data, std::size_t length, QPoint point, const QString& format) override
    {
        view_.DropData(data, length, point, format);
    }
    bool IsDragSource(QPoint) override { return false; }
    bool IsInDragSelection(QPoint) override { return false; }
    void ScrollLine(Qt::Edge edge) override { scrolled.push_back(edge); }
    std::vector<Qt::Edge> scrolled;

private:
    CTrzSendView& view_;
};

TEST_F(ViewsTest, BytesDraggedIntoTheSendViewGoInAtThePointUnderTheMouse)
{
    CTrzSendView send(nullptr, shared, &timers);
    Show(send);
    SendBar bar(send);
    CDEDropTarget target;
    target.RegisterBar(bar);
    QMimeData data;
    data.setData(clipboard::kHexData, Block(2, "XY"));

    // With no message shown, DragOverPosition refuses, so the drag ends without a drop.
    EXPECT_FALSE(DragAndDrop(send.viewport(), HexPoint(send, 0, 1), data, Qt::NoModifier))
        << "no message selected";

    CCommData message(false, storeOptions);
    ASSERT_TRUE(message.AddBytes(reinterpret_cast<const std::uint8_t*>("abcdefghij"), ATTR_SENT, 10, 0, 0));
    send.ShowMessage(&message);
    // Unlike the capture view, the send view inserts at the point. Row 1 column 1 is byte 9, which
    // gives "abcdefghi" + "XY" + "j" and leaves the caret after "XY", at byte 11, {1, 3}.
    EXPECT_TRUE(DragAndDrop(send.viewport(), HexPoint(send, 1, 1), data, Qt::NoModifier));
    EXPECT_EQ(Bytes(message), "abcdefghiXYj");
    EXPECT_EQ(send.Caret(), (Position{1, 3}));
}

TEST_F(ViewsTest, ADragNearAnEdgeScrolls)
{
    // Forty rows of 8 bytes exceed the eight rows visible, so the view can scroll.
    Add(std::string(8 * 40, 'a'));
    host.flags.editAllowed = true;
    CTrzRecView view(nullptr, doc, shared, &timers);
    Show(view);
    view.GoToStart();
    const QRect client = view.viewport()->rect();
    CDEDropTarget& target = view.DropTarget();
    // The centre is away from every edge, so nothing scrolls.
    EXPECT_FALSE(target.OnDragScroll(client.center()));
    EXPECT_FALSE(target.OnDragScroll({client.center().x(), 2})) << "already at the top";
    // Near the bottom it scrolls down, and near the top it then scrolls back to 0.
    EXPECT_TRUE(target.OnDragScroll({client.center().x(), client.bottom() - 2}));
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(target.OnDragScroll({client.center().x(), 2}));
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);

    CTrzSendView send(nullptr, shared, &timers);
    Show(send);
    SendBar bar(send);
    CDEDropTarget barTarget;
    barTarget.RegisterBar(bar);
    const QRect sendClient = send.viewport()->rect();
    // Before OnDragEnter the bar target ignores edge positions.
    EXPECT_FALSE(barTarget.OnDragScroll({2, 2})) << "the bar scrolls only while a drag is inside";
    barTarget.OnDragEnter(Qt::NoModifier);
    // Each position near an edge produces one ScrollLine for that edge, in the order visited.
    barTarget.OnDragScroll({2, 2});
    barTarget.OnDragScroll({2, sendClient.center().y()});
    barTarget.OnDragScroll({sendClient.right() - 2, sendClient.center().y()});
    barTarget.OnDragScroll({sendClient.center().x(), sendClient.bottom() - 2});
    EXPECT_EQ(bar.scrolled, (std::vector<Qt::Edge>{Qt::TopEdge, Qt::LeftEdge, Qt::RightEdge, Qt::BottomEdge}));
}

TEST_F(ViewsTest, TheSendViewTakesItsKeysBeforeTheWindowsShortcuts)
{
    QWidget window;
    // The view is a child of the window so the window's shortcuts could reach it; the window owns
    // and deletes it.
    auto* send = new CTrzSendView(&window, shared, &timers);
    CCommData message(false, storeOptions);
    ASSERT_TRUE(message.AddBytes(reinterpret_cast<const std::uint8_t*>("abcdefghijklmnop"), ATTR_SENT, 16, 0, 0));
    send->ShowMessage(&message);
    window.resize(700, 200);
    send->resize(700, 200);
    window.show();
    QApplication::processEvents();
    send->setFocus();
    std::vector<std::string> fired;
    // Shortcuts for keys the view uses (Delete, Right, X) and for keys it does not (Ctrl+X, F3).
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_X),
                                   QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::Key_F3)}) {
        auto* action = new QAction(&window);
        action->setShortcut(key);
        window.addAction(action);
        QObject::connect(action, &QAction::triggered, [&fired, key] { fired.push_back(key.toString().toStdString()); });
    }
    QTest::keyClick(send, Qt::Key_Right);
    EXPECT_EQ(send->Caret(), (Position{0, 1})) << "the view moved its caret";
    QTest::keyClick(send, Qt::Key_Delete);
    QTest::keyClick(send, Qt::Key_X);
    QTest::keyClick(send, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(send, Qt::Key_F3);
    // The view consumed Delete, Right and plain X, so only Ctrl+X and F3 reached the window's
    // actions.
    EXPECT_EQ(fired, (std::vector<std::string>{"Ctrl+X", "F3"}));
}

}  // namespace
