// Editing the bytes of a data view: typing, deleting, the clipboard, the
// search, and the edit commands' rules.
#include "analyzer/common/resource_ids.h"
#include "analyzer/ui/dialogs/find_dialog.h"
#include "analyzer/ui/views/clipboard_formats.h"
#include "analyzer/ui/views/trz_rec_view.h"
#include "analyzer/ui/views/trz_send_view.h"
#include "platform/mfc/qt/win_app.h"
#include "platform/mfc/scripted_dialogs.h"
#include "testing/scoped_env.h"
#include "view_surroundings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace analyzer;

namespace {

// Short names for the case tables. A received byte carries no flag; sent and event bytes carry
// their attribute bits.
constexpr DataAttr R = 0;
constexpr DataAttr S = ATTR_SENT;
constexpr DataAttr E = ATTR_EVENT_BYTE;

// Takes ints so the tables can hold zero and high bytes without escapes. Each value is cut to a
// char.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// A capture view whose terminal mode the test switches.
class TestRecView : public CTrzRecView {
public:
    using CTrzRecView::CTrzRecView;
    // Reads the `terminal` field. Tests set that field after Open, because Open builds a new view
    // each time.
    bool IsTerminalMode() const override { return terminal; }
    // The drag itself needs a window system's pointer; what it would
    // offer is recorded instead.
    void StartDrag(QPoint point) override
    {
        std::int32_t first = 0, end = 0;
        GetSelection(first, end);
        drags.push_back({point, first, end});
    }
    struct Drag {
        QPoint from;
        std::int32_t first, end;
    };
    std::vector<Drag> drags;
    bool terminal = false;
};

// A send-data view showing a message store.
class TestSendView : public CTrzSendView {
public:
    using CTrzSendView::CTrzSendView;
    // The plain send view refuses insertion without this: the last part of the ASCII table test
    // shows an unmodified CTrzSendView turning down an insert.
    bool HasData() const override { return true; }
};

// Every test starts from the hex-and-ASCII format, four bytes per row and no breaks, so row
// boundaries depend only on byte counts. Editing is allowed.
class EditTest : public ::testing::Test, protected ViewSurroundings {
protected:
    EditTest()
    {
        winApp.SetRegistryKey("TRZ");
        options.SetValue(OPTION_DATA_FORMAT, FORMAT_HEX_ASCII);
        options.SetValue(OPTION_DISPLAY_WIDTH, 1);
        options.SetValueText(OPTION_NUMBER_OF_BYTES_ROW, "4");
        options.SetValue(OPTION_BREAK, BREAK_NO);
        flags.editAllowed = true;
        // The view asks `shared` for its Find dialog through this callback. Returning `find` lets
        // Search fill in the same dialog the view reads its pattern from.
        shared.SetFindDialogSource([this] { return &find; });
    }
    // Clears the clipboard so one test's clipboard contents never reach the next.
    ~EditTest() override { QGuiApplication::clipboard()->clear(); }

    // Bytes of one attribute each, as blocks of their own.
    void Add(const std::string& bytes, const std::vector<DataAttr>& attributes)
    {
        // Each byte becomes its own block. Byte i takes attributes[i], or the last attribute once
        // the list runs out, so Add("ABCD", {R}) gives four received bytes.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            ASSERT_TRUE(doc.AddData(reinterpret_cast<const std::uint8_t*>(&bytes[i]),
                                    attributes[std::min(i, attributes.size() - 1)], 0, 0, 1));
    }
    // Each call replaces the previous view, so references from an earlier Open must not be used
    // afterwards. Events are processed so the show and the resize take effect before the update
    // lays out the rows.
    CTrzView& Open()
    {
        view = std::make_unique<TestRecView>(nullptr, doc, shared, &timers);
        view->resize(900, 10 * view->Cells().height);
        view->show();
        QApplication::processEvents();
        view->OnUpdate(nullptr, CTrzDoc::HINT_NEW_DATA);
        return *view;
    }
    // Maps an index through the store's current row layout. An index on a row boundary comes back
    // as column 0 of the later row.
    CTrzView::Position At(CTrzView& v, std::int32_t index)
    {
        CTrzView::Position p;
        v.GetData().FindRow(index, p.row, p.column);
        return p;
    }
    void Caret(CTrzView& v, std::int32_t index) { v.MoveCaret(At(v, index), false); }
    // The caret goes to `first`, then is extended to `end`. The selection is the half-open range
    // [first, end), so equal values leave just a caret.
    void Select(CTrzView& v, std::int32_t first, std::int32_t end)
    {
        v.MoveCaret(At(v, first), false);
        v.MoveCaret(At(v, end), true);
    }
    // The caret into the ASCII half (or back).
    void AsciiHalf(CTrzView& v, bool ascii)
    {
        // Tab toggles between the halves, so it is pressed only when the caret is not already in
        // the wanted half.
        if (v.CaretInAsciiHalf() != ascii)
            v.KeyDown(Qt::Key_Tab, {});
    }
    std::string Stored(const CTrzView& v) const
    {
        const CCommData& data = v.GetData();
        std::string bytes(static_cast<std::size_t>(data.GetCount()), '\0');
        data.CopyData(0, reinterpret_cast<std::uint8_t*>(bytes.data()), data.GetCount());
        return bytes;
    }
    std::vector<DataAttr> Attributes(const CTrzView& v) const
    {
        std::vector<DataAttr> attributes;
        for (std::int32_t i = 0; i < v.GetData().GetCount(); ++i) {
            std::uint8_t b = 0;
            DataAttr a = 0;
            v.GetData().GetByte(i, b, a);
            attributes.push_back(a);
        }
        return attributes;
    }
    std::pair<std::int32_t, std::int32_t> Selection(const CTrzView& v) const
    {
        // Starting from -1 means a call that writes nothing shows up as (-1, -1).
        std::int32_t first = -1, end = -1;
        v.GetSelection(first, end);
        return {first, end};
    }
    // `~` is never typed. It stands for the nibble timer firing: the timer must be running with
    // kNibblePeriod, and because the timers are manual, OnTimer is called directly. Every other
    // character goes through CharTyped.
    void Type(CTrzView& v, const std::string& keys)
    {
        for (char c : keys) {
            if (c == '~') {
                // A second without a key: the half-typed byte ends.
                ASSERT_TRUE(timers.isRunning(CTrzView::kNibbleTimer));
                EXPECT_EQ(timers.period(CTrzView::kNibbleTimer), CTrzView::kNibblePeriod);
                v.OnTimer(CTrzView::kNibbleTimer);
                continue;
            }
            v.CharTyped(static_cast<unsigned char>(c));
        }
    }
    // The clipboard takes ownership of `mime`. An empty format leaves out the hex block, and a
    // null `text` leaves out the text.
    void Clip(const QString& format, const std::string& block, const char* text = nullptr)
    {
        auto* mime = new QMimeData;
        if (!format.isEmpty())
            mime->setData(format, QByteArray(block.data(), static_cast<qsizetype>(block.size())));
        if (text)
            mime->setText(QString::fromUtf8(text));
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    std::string ClipText() { return QGuiApplication::clipboard()->text().toStdString(); }
    std::string ClipHexData()
    {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        const QByteArray data = mime ? mime->data(clipboard::kHexData) : QByteArray();
        return std::string(data.constData(), static_cast<std::size_t>(data.size()));
    }

    // Searches as the user would: the Find dialog accepted with the text,
    // its format and data direction, then a search from the caret.
    bool Search(CTrzView& v, const std::string& text, bool ascii, int dataDirection, bool down)
    {
        // Resets the dialog's controls. Each control is then found by the object name made from
        // its ID number.
        find.OnInitDialog();
        find.findChild<QComboBox*>(QString::number(CFind::IDC_HISTORY))->setEditText(QString::fromLatin1(text.c_str()));
        Click(ascii ? CFind::IDC_FORMAT_ASCII : CFind::IDC_FORMAT_HEX);
        // Direction 0 selects sent bytes only, 1 received only and 2 both.
        Click(dataDirection == 0 ? CFind::IDC_OUT : dataDirection == 1 ? CFind::IDC_IN : CFind::IDC_BOTH);
        Click(down ? CFind::IDC_DOWN : CFind::IDC_UP);
        // OnOK parses the text into the pattern bytes. FindPattern then searches from the caret in
        // the chosen direction.
        EXPECT_TRUE(find.OnOK()) << text;
        return v.FindPattern(down);
    }
    // Sets the button's checked state directly rather than sending a click.
    void Click(int id) { find.findChild<QAbstractButton*>(QString::number(id))->setChecked(true); }

    // Declared before `configDir`, so the temporary directory exists before TRZ_CONFIG_DIR points
    // at it. The variable is restored before the directory goes.
    testing_support::TempDir config;
    testing_support::ScopedEnv configDir{"TRZ_CONFIG_DIR", config.path()};
    platform::mfc::ScriptedDialogs dialogs;
    platform::mfc::CWinApp winApp{"TRZ"};
    CFind find{nullptr, winApp};
    // These timers never fire on their own; only explicit OnTimer calls make them count.
    platform::mfc::ManualTimers timers;
    std::unique_ptr<TestRecView> view;
};

}  // namespace

// Typing into a capture "AB" received, "C" sent and an event byte 0x05.
TEST_F(EditTest, TypingInsertsInTheHalfOfTheCaret)
{
    struct Case {
        const char* what;
        bool ascii;
        std::int32_t first, end;  // the selection; equal: the caret alone
        const char* keys;
        std::string bytes;
        std::vector<DataAttr> attributes;
        std::int32_t caret;
    };
    // The cases show the inserted byte copying the attribute of the byte before it. At index 0 it
    // copies the byte after. Behind an event byte it becomes ATTR_INFO, and in a store emptied by
    // the selection it is sent. Two digits fill one byte: "de" at 0 gives 0xDE with the caret at
    // 1. In "d~e" the timer ends 0x0D, so 'e' starts 0x0E. A non-digit or a control character
    // inserts nothing and leaves the caret where it was.
    const Case cases[] = {
        {"two digits at the start", false, 0, 0, "de", Bytes({0xDE, 'A', 'B', 'C', 5}), {R, R, R, S, E}, 1},
        {"a digit, a second, a digit", false, 2, 2, "d~e", Bytes({'A', 'B', 0x0D, 0x0E, 'C', 5}), {R, R, R, R, S, E}, 4},
        {"upper-case digits in the middle", false, 1, 1, "4F", Bytes({'A', 0x4F, 'B', 'C', 5}), {R, R, R, S, E}, 2},
        {"before the event byte", false, 3, 3, "00", Bytes({'A', 'B', 'C', 0, 5}), {R, R, S, S, E}, 4},
        {"behind the event byte", false, 4, 4, "41", Bytes({'A', 'B', 'C', 5, 0x41}), {R, R, S, E, ATTR_INFO}, 5},
        {"not a digit", false, 1, 1, "g", Bytes({'A', 'B', 'C', 5}), {R, R, S, E}, 1},
        {"over the selection", false, 1, 3, "ff", Bytes({'A', 0xFF, 5}), {R, R, E}, 2},
        {"text in the middle", true, 2, 2, "xy", Bytes({'A', 'B', 'x', 'y', 'C', 5}), {R, R, R, R, S, E}, 4},
        {"text at the start", true, 0, 0, "z", Bytes({'z', 'A', 'B', 'C', 5}), {R, R, R, S, E}, 1},
        {"text at the end", true, 4, 4, "-", Bytes({'A', 'B', 'C', 5, '-'}), {R, R, S, E, ATTR_INFO}, 5},
        {"a control character", true, 1, 1, "\a", Bytes({'A', 'B', 'C', 5}), {R, R, S, E}, 1},
        {"text over the selection", true, 0, 4, "q", Bytes({'q'}), {S}, 1},
    };
    // Each case rebuilds the store and the view, so no earlier edit or caret state carries over.
    for (const Case& c : cases) {
        doc.GetData().RemoveAll();
        Add("ABC\x05", {R, R, S, E});
        CTrzView& v = Open();
        AsciiHalf(v, c.ascii);
        Select(v, c.first, c.end);
        Type(v, c.keys);
        EXPECT_EQ(Stored(v), c.bytes) << c.what;
        EXPECT_EQ(Attributes(v), c.attributes) << c.what;
        EXPECT_EQ(v.CaretIndex(), c.caret) << c.what;
        EXPECT_EQ(Selection(v), std::make_pair(c.caret, c.caret)) << c.what;
    }
}

TEST_F(EditTest, AHalfTypedByteEndsWhenTheCaretMoves)
{
    Add("ABCD", {R});
    CTrzView& v = Open();
    Caret(v, 1);
    // A single digit already stores a byte (0x01 here) but leaves it open for a second digit.
    Type(v, "1");
    EXPECT_FALSE(v.NibbleComplete());
    // Moving the caret closes the byte and stops the timer. The '2' typed after B is therefore a
    // new byte 0x02 rather than turning 0x01 into 0x12.
    v.KeyDown(Qt::Key_Right, {});
    EXPECT_TRUE(v.NibbleComplete());
    EXPECT_FALSE(timers.isRunning(CTrzView::kNibbleTimer));
    Type(v, "2");
    EXPECT_EQ(Stored(v), Bytes({'A', 1, 'B', 2, 'C', 'D'}));

    // Backspace too: the half-typed 2 goes, and the next digit is a new
    // byte rather than a change of the B before it.
    EXPECT_FALSE(v.NibbleComplete());
    v.KeyDown(Qt::Key_Backspace, {});
    Type(v, "4");
    EXPECT_EQ(Stored(v), Bytes({'A', 1, 'B', 4, 'C', 'D'}));
}

TEST_F(EditTest, TheSendViewTypesSentBytesAndAnEmptyStoreTakesSentToo)
{
    // With no document behind it, this view still stores the typed bytes, all of them sent: "41"
    // in the hex half is 'A', and 'b' in the ASCII half is 'b'.
    TestSendView send(nullptr, shared, &timers);
    Type(send, "41");
    AsciiHalf(send, true);
    Type(send, "b");
    EXPECT_EQ(Stored(send), "Ab");
    EXPECT_EQ(Attributes(send), (std::vector<DataAttr>{S, S}));

    // The fixture's document is still empty here, so the capture view's first typed byte takes the
    // sent attribute.
    Open();
    Type(*view, "7");
    EXPECT_EQ(Attributes(*view), (std::vector<DataAttr>{S}));
}

TEST_F(EditTest, TheDocumentSettingsAndTheTerminalModeDecideWhatTheCaptureViewEdits)
{
    struct Case {
        bool deleteAllowed, editAllowed, terminal;
        bool typing, deleting, editing;
    };
    // Read from the table: deleting needs delete or edit permission, cutting needs edit
    // permission, and typing needs either permission outside terminal mode.
    const Case cases[] = {
        {false, false, false, false, false, false},
        {true, false, false, true, true, false},
        {false, true, false, true, true, true},
        {true, true, true, false, true, true},
        {false, false, true, false, false, false},
    };
    Add("ABCD", {R});
    for (const Case& c : cases) {
        flags.deleteAllowed = c.deleteAllowed;
        flags.editAllowed = c.editAllowed;
        CTrzView& v = Open();
        // Set after Open because Open constructs a fresh view.
        view->terminal = c.terminal;
        SCOPED_TRACE(testing::Message() << "delete " << c.deleteAllowed << " edit " << c.editAllowed << " terminal "
                                        << c.terminal);
        EXPECT_EQ(v.TypingAllowed(), c.typing);
        EXPECT_EQ(v.DeleteAllowed(), c.deleting);
        EXPECT_EQ(v.EditAllowed(), c.editing);
        EXPECT_EQ(v.EnableCut(), c.editing);
        Caret(v, 2);
        Type(v, "9");
        EXPECT_EQ(Stored(v), c.typing ? "AB" + Bytes({9}) + "CD" : "ABCD");
        // Four bytes are expected after Backspace in every case. It takes back a typed 9 where
        // typing is allowed, and removes nothing where typing is not allowed, even in the terminal
        // case where DeleteSelection still deletes.
        v.KeyDown(Qt::Key_Backspace, {});
        EXPECT_EQ(Stored(v), "ABCD");
        Select(v, 1, 3);
        EXPECT_EQ(v.DeleteSelection(), c.deleting);
        EXPECT_EQ(Stored(v), c.deleting ? "AD" : "ABCD");
        // The store is restored because DeleteSelection may have left only "AD".
        doc.GetData().RemoveAll();
        Add("ABCD", {R});
    }
}

// Rows of four: "abcd" "efgh".
TEST_F(EditTest, BackspaceAndDeleteAtTheBoundaries)
{
    struct Case {
        const char* what;
        int key;
        std::int32_t first, end;
        // Index 4 or 8 lies on a row boundary, so it has two caret positions: column 0 of the next
        // row, or column 4 of the row above.
        bool atRowStart;  // the caret at column 0 of the row of `end`
        std::string bytes;
        std::int32_t caret;
        CTrzView::Position position;
    };
    const Case cases[] = {
        {"backspace at the start", Qt::Key_Backspace, 0, 0, true, "abcdefgh", 0, {0, 0}},
        {"backspace at column 0 takes the last byte of the row above", Qt::Key_Backspace, 4, 4, true, "abcefgh", 3,
         {0, 3}},
        {"backspace inside a row", Qt::Key_Backspace, 2, 2, false, "acdefgh", 1, {0, 1}},
        {"backspace at the end", Qt::Key_Backspace, 8, 8, false, "abcdefg", 7, {1, 3}},
        {"backspace deletes the selection only", Qt::Key_Backspace, 2, 5, false, "abfgh", 2, {0, 2}},
        {"delete at the end", Qt::Key_Delete, 8, 8, false, "abcdefgh", 8, {1, 4}},
        {"delete at the start", Qt::Key_Delete, 0, 0, true, "bcdefgh", 0, {0, 0}},
        {"delete at the end of a row", Qt::Key_Delete, 3, 3, false, "abcefgh", 3, {0, 3}},
        {"delete deletes the selection only", Qt::Key_Delete, 1, 7, false, "ah", 1, {0, 1}},
    };
    for (const Case& c : cases) {
        doc.GetData().RemoveAll();
        Add("abcdefgh", {R});
        CTrzView& v = Open();
        Select(v, c.first, c.end);
        // Picks the end-of-row form of a boundary index. The selection is kept by extending when
        // the case has one.
        if (!c.atRowStart && v.Caret().column == 0)
            v.MoveCaret({v.Caret().row - 1, 4}, c.first != c.end);
        v.KeyDown(c.key, {});
        EXPECT_EQ(Stored(v), c.bytes) << c.what;
        EXPECT_EQ(v.CaretIndex(), c.caret) << c.what;
        EXPECT_EQ(v.Caret(), c.position) << c.what;
        EXPECT_EQ(Selection(v), std::make_pair(c.caret, c.caret)) << c.what;
    }
}

// Rows broken where the direction changes: "ab" received, "cd" sent, "ef"
// received. Deleting the sent bytes joins the rows around them.
TEST_F(EditTest, DeletingTheSelectionPlacesTheCaretOnTheJoinedRow)
{
    // Breaking on direction changes gives three rows of two bytes each.
    options.SetValue(OPTION_BREAK, BREAK_DIRECTION_CHANGE);
    Add("abcdef", {R, R, S, S, R, R});
    CTrzView& v = Open();
    ASSERT_EQ(v.GetData().GetRowCount(), 3);
    Select(v, 2, 4);
    // Removing indices 2 to 4 leaves "abef", all received, so the break disappears. The caret
    // lands at index 2, which is now column 2 of row 0.
    ASSERT_TRUE(v.DeleteSelection());
    EXPECT_EQ(Stored(v), "abef");
    EXPECT_EQ(v.GetData().GetRowCount(), 1);
    EXPECT_EQ(v.CaretIndex(), 2);
    EXPECT_EQ(v.Caret(), (CTrzView::Position{0, 2}));
}

TEST_F(EditTest, EditsMarkTheDocumentModified)
{
    Add("ab", {R});
    doc.SetModifiedFlag(false);
    CTrzView& v = Open();
    Caret(v, 0);
    v.KeyDown(Qt::Key_Delete, {});
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(EditTest, CopyPutsHexDataAndTheTextOfTheHalfOfTheCaret)
{
    Add(Bytes({0x00, 0x41, 0x42}), {S, R, R});
    CTrzView& v = Open();
    Select(v, 0, 2);
    v.CopySelection();
    // The block is a four-byte little-endian count, then the bytes, then one attribute per byte.
    // Here that is 2, 0, 0, 0, then 0x00 and 0x41, then S and R.
    EXPECT_EQ(ClipHexData(), Bytes({2, 0, 0, 0, 0x00, 0x41, S, R}));
    EXPECT_EQ(ClipText(), "00 41 \n");

    AsciiHalf(v, true);
    v.CopySelection();
    // In the ASCII half the text holds one byte per stored byte followed by a line end. The zero
    // byte is expected as 0x01.
    EXPECT_EQ(ClipText(), Bytes({0x01, 0x41, 0x0A}));

    // Nothing selected: the whole store.
    Caret(v, 1);
    v.CopySelection();
    EXPECT_EQ(ClipHexData(), Bytes({3, 0, 0, 0, 0x00, 0x41, 0x42, S, R, R}));

    options.SetValue(OPTION_DATA_FORMAT, FORMAT_HEX);
    v.OnUpdate(nullptr, CTrzDoc::HINT_FORMAT);
    // In hexadecimal-only format all three bytes, each as two digits and a space, end in one line
    // end.
    v.CopySelection();
    EXPECT_EQ(ClipText(), "00 41 42 \n");
}

TEST_F(EditTest, AnEmptyStorePutsNothingOnTheClipboard)
{
    // The clipboard already holds text. Copying from an empty store must leave that text
    // untouched.
    Clip({}, {}, "before");
    CTrzView& v = Open();
    v.CopySelection();
    EXPECT_EQ(ClipText(), "before");
    EXPECT_FALSE(v.EnableCopy());
    EXPECT_FALSE(v.EnableCut());
}

TEST_F(EditTest, CutAndPasteMoveBytesWithTheirAttributes)
{
    Add("abcdef", {R, R, S, S, R, R});
    CTrzView& v = Open();
    Select(v, 2, 4);
    // Cutting indices 2 to 4 takes "cd" out; pasting at index 4 appends it. The hex block carries
    // the pasted bytes' sent attributes back with them, and the caret ends after them at 6.
    v.CutSelection();
    EXPECT_EQ(Stored(v), "abef");
    Caret(v, 4);
    v.PasteAtCaret();
    EXPECT_EQ(Stored(v), "abefcd");
    EXPECT_EQ(Attributes(v), (std::vector<DataAttr>{R, R, R, R, S, S}));
    EXPECT_EQ(v.CaretIndex(), 6);

    // The send-data view makes them sent bytes whatever they were.
    Select(v, 0, 2);
    v.CopySelection();
    TestSendView send(nullptr, shared, &timers);
    send.PasteAtCaret();
    EXPECT_EQ(Stored(send), "ab");
    EXPECT_EQ(Attributes(send), (std::vector<DataAttr>{S, S}));
}

TEST_F(EditTest, PastedTextIsHexPairsOrTakenAsItIs)
{
    struct Case {
        const char* text;
        std::string inserted;
    };
    // Text made only of complete hex pairs becomes bytes, so "41 42 43" inserts ABC. One
    // incomplete pair makes the whole text go in as its own characters. Unlike the hex block,
    // pasted text is stored as sent bytes.
    const Case cases[] = {
        {"41 42 43", "ABC"},
        {"41 42 4", "41 42 4"},
        {"hello", "hello"},
        // In the views' code page: what they show as "€" is the byte 0x80.
        {"€“x”é", "\x80\x93x\x94\xE9"},
    };
    for (const Case& c : cases) {
        doc.GetData().RemoveAll();
        Add("[]", {R});
        CTrzView& v = Open();
        Caret(v, 1);
        Clip({}, {}, c.text);
        EXPECT_TRUE(v.EnablePaste());
        v.PasteAtCaret();
        EXPECT_EQ(Stored(v), "[" + c.inserted + "]") << c.text;
        EXPECT_EQ(Attributes(v)[1], S) << c.text;
        EXPECT_EQ(v.CaretIndex(), 1 + static_cast<std::int32_t>(c.inserted.size())) << c.text;
    }
}

// A block that does not hold what its count says is refused whole: the
// selection stays and nothing is inserted.
TEST_F(EditTest, MalformedHexDataIsRefusedWhole)
{
    struct Case {
        const char* what;
        std::string block;
        bool inserted;
        std::string bytes;
    };
    // 0xFF four times is a count of -1. {1, 0} is shorter than the four-byte count. A well-formed
    // block without attributes replaces the selected "bc" with sent "xy".
    const Case cases[] = {
        {"count larger than the block", Bytes({5, 0, 0, 0, 'x', 'y'}), false, "abcd"},
        {"negative count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'x'}), false, "abcd"},
        {"shorter than its header", Bytes({1, 0}), false, "abcd"},
        {"without attributes: sent bytes", Bytes({2, 0, 0, 0, 'x', 'y'}), true, "axyd"},
    };
    for (const Case& c : cases) {
        doc.GetData().RemoveAll();
        Add("abcd", {R});
        CTrzView& v = Open();
        Select(v, 1, 3);
        Clip(clipboard::kHexData, c.block);
        v.PasteAtCaret();
        EXPECT_EQ(Stored(v), c.bytes) << c.what;
        if (c.inserted) {
            EXPECT_EQ(Attributes(v), (std::vector<DataAttr>{R, S, S, R})) << c.what;
        } else {
            EXPECT_EQ(Selection(v), std::make_pair(1, 3)) << c.what;
        }
    }
}

TEST_F(EditTest, SelectAllSelectsEveryByteAndKeepsTheCaret)
{
    Add("abcdefghij", {R});
    CTrzView& v = Open();
    Caret(v, 5);
    // The selection covers [0, 10) while the caret stays at index 5.
    v.SelectAll();
    EXPECT_EQ(Selection(v), std::make_pair(0, 10));
    EXPECT_EQ(v.CaretIndex(), 5);
}

// "xABxxAB" with the first "AB" sent and the second received.
TEST_F(EditTest, FindsPatternsFromTheCaretWithWrapAround)
{
    struct Case {
        const char* what;
        std::string text;
        bool ascii;
        int dataDirection;
        bool down;
        std::int32_t caret;
        std::int32_t found;  // -1: not found
    };
    // The store is x0 A1 B2 x3 x4 A5 B6 FF7. A match selects [found, found + length) and puts the
    // caret at its end. Up from 3 skips the match 1..3 that ends at the caret and wraps to 5.
    // Sent-only down from 2 wraps round to 1. "78 41 42" at 0 includes a received x, and every
    // byte of a match must have the chosen direction.
    const Case cases[] = {
        {"hex down from the start", "41 42", false, 2, true, 0, 1},
        {"text down after the first", "AB", true, 2, true, 2, 5},
        {"down past the last wraps to the first", "AB", true, 2, true, 6, 1},
        {"up finds the one before", "AB", true, 2, false, 8, 5},
        {"up skips the match that ends at the caret", "AB", true, 2, false, 3, 5},
        {"up to a match at index 0", "78", false, 2, false, 2, 0},
        {"the whole store", "xABxxAB", true, 2, true, 3, 0},
        {"a 0xFF byte", "FF", false, 2, true, 0, 7},
        {"only sent bytes", "AB", true, 0, true, 2, 1},
        {"only received bytes", "41 42", false, 1, true, 0, 5},
        {"a match with a received byte is not sent", "78 41 42", false, 0, true, 0, -1},
        {"not there", "zz", true, 2, true, 0, -1},
        {"longer than the store", "xABxxABxx", true, 2, true, 0, -1},
    };
    for (const Case& c : cases) {
        doc.GetData().RemoveAll();
        Add(std::string("xABxxAB") + '\xFF', {R, S, S, R, R, R, R, R});
        CTrzView& v = Open();
        Caret(v, c.caret);
        // Counts the messages before searching, so only this search's "Can not find" message is
        // counted.
        const std::size_t messages = dialogs.messages().size();
        EXPECT_EQ(Search(v, c.text, c.ascii, c.dataDirection, c.down), c.found >= 0) << c.what;
        if (c.found >= 0) {
            // The length comes from the parsed pattern: "41 42" is two bytes, not five characters.
            const auto length = static_cast<std::int32_t>(find.GetPatternBytes().size());
            EXPECT_EQ(Selection(v), std::make_pair(c.found, c.found + length)) << c.what;
            EXPECT_EQ(v.CaretIndex(), c.found + length) << c.what;
            EXPECT_EQ(v.CaretInAsciiHalf(), c.ascii) << c.what;
            EXPECT_EQ(dialogs.messages().size(), messages) << c.what;
        } else {
            EXPECT_EQ(v.CaretIndex(), c.caret) << c.what;
            ASSERT_EQ(dialogs.messages().size(), messages + 1) << c.what;
            EXPECT_EQ(dialogs.messages().back(), "Can not find \"" + c.text + "\"") << c.what;
        }
    }
}

// A pattern as long as the whole store is found, whichever way.
TEST_F(EditTest, APatternAsLongAsTheStoreIsFound)
{
    // The whole store matches both from the start going down and from the end going up.
    for (const bool down : {true, false}) {
        doc.GetData().RemoveAll();
        Add("AB", {R, R});
        CTrzView& v = Open();
        Caret(v, down ? 0 : 2);
        EXPECT_TRUE(Search(v, "41 42", false, 2, down)) << (down ? "down" : "up");
        EXPECT_EQ(Selection(v), std::make_pair(0, 2)) << (down ? "down" : "up");
    }
}

TEST_F(EditTest, FindNextAndPreviousRepeatTheLastSearch)
{
    Add("ab.ab.ab", {R});
    CTrzView& v = Open();
    ASSERT_TRUE(Search(v, "ab", true, 2, true));
    EXPECT_EQ(Selection(v), std::make_pair(0, 2));
    // Each repeat starts from the caret at the end of the last match. Going up from 8,
    // FindPrevious skips the 6..8 match, which ends at the caret, and selects 3..5.
    v.FindNext();
    EXPECT_EQ(Selection(v), std::make_pair(3, 5));
    v.FindNext();
    EXPECT_EQ(Selection(v), std::make_pair(6, 8));
    v.FindPrevious();
    EXPECT_EQ(Selection(v), std::make_pair(3, 5));
}

TEST_F(EditTest, FindWithTheDialogOffersTheSelectionAndSearchesFromTheCaret)
{
    Add("ab.ab.ab", {R});
    CTrzView& v = Open();
    Select(v, 0, 2);
    // Runs once the modal dialog's event loop has started. The dialog is expected to offer the
    // selection as the hex text "61 62 " before the button named "1" is clicked.
    QTimer::singleShot(0, &find, [this] {
        EXPECT_EQ(find.GetText(), "61 62 ");
        find.findChild<QAbstractButton*>(QStringLiteral("1"))->click();
    });
    v.FindWithDialog();
    // The search starts from the caret at 2, past the selected match, so it selects 3..5.
    EXPECT_EQ(Selection(v), std::make_pair(3, 5));
    EXPECT_EQ(find.GetPatternBytes(), "ab");
}

TEST_F(EditTest, TheEditCommandsAreRoutedToTheViewWithTheirRules)
{
    using platform::mfc::CCmdUI;
    // Each command must be handled by OnUpdateCmdUI, and an enabled state that was never set
    // counts as disabled.
    const auto enabled = [](CTrzView& v, unsigned id) {
        CCmdUI ui(id);
        EXPECT_TRUE(v.OnUpdateCmdUI(ui)) << id;
        return ui.enabled().value_or(false);
    };
    CTrzView& empty = Open();
    for (unsigned id : {platform::mfc::ID_EDIT_CUT, platform::mfc::ID_EDIT_COPY, ID_EDIT_MARK_ALL,
                        platform::mfc::ID_EDIT_FIND, ID_EDIT_FIND_NEXT, ID_EDIT_FIND_PREVIOUS})
        EXPECT_FALSE(enabled(empty, id)) << id;

    Add("abc", {R});
    CTrzView& v = Open();
    for (unsigned id : {platform::mfc::ID_EDIT_CUT, platform::mfc::ID_EDIT_COPY, ID_EDIT_MARK_ALL,
                        platform::mfc::ID_EDIT_FIND, ID_EDIT_FIND_NEXT, ID_EDIT_FIND_PREVIOUS})
        EXPECT_TRUE(enabled(v, id)) << id;
    // Paste is enabled only while the clipboard holds something, so it is cleared first and then
    // given text.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(enabled(v, platform::mfc::ID_EDIT_PASTE));
    Clip({}, {}, "x");
    EXPECT_TRUE(enabled(v, platform::mfc::ID_EDIT_PASTE));

    // Set time zero: the replacement driver with timestamps only.
    EXPECT_FALSE(enabled(v, ID_SET_TIME_ZERO));
    // Only the three settings together enable Set time zero.
    app.trqmonOpen = true;
    options.SetValue(OPTION_TYPE, 3);
    options.SetValue(OPTION_TIMESTAMPS, 1);
    EXPECT_TRUE(enabled(v, ID_SET_TIME_ZERO));

    ASSERT_TRUE(v.OnCmdMsg(ID_EDIT_MARK_ALL));
    EXPECT_EQ(Selection(v), std::make_pair(0, 3));
    ASSERT_TRUE(v.OnCmdMsg(platform::mfc::ID_EDIT_CUT));
    EXPECT_EQ(Stored(v), "");
    // Paste brings back "abc", because the cut replaced the earlier "x" text with the cut bytes.
    ASSERT_TRUE(v.OnCmdMsg(platform::mfc::ID_EDIT_PASTE));
    EXPECT_EQ(Stored(v), "abc");
}

TEST_F(EditTest, TheByteAtTheCaretBecomesTheTimeZero)
{
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    // Bytes are timestamped 1000, 2000 and 3000. With zero at index 1 (2000), byte 2 is 3000 -
    // 2000 = 1000.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc.AddData(bytes + i, R, static_cast<std::uint32_t>(1000 * (i + 1)), 0, 1));
    CTrzView& v = Open();
    Caret(v, 1);
    v.SetRelTimeZero();
    Timestamp relative = 0;
    ASSERT_TRUE(doc.GetData().GetRelativeTime(2, relative));
    EXPECT_EQ(relative, 1000);
}

TEST_F(EditTest, APressInsideTheSelectionDragsItOrPlacesTheCaretOnRelease)
{
    Add("abcdefgh", {R});
    Open();
    Select(*view, 1, 3);
    // Columns start 8 cells in, and each byte takes 3 cells. The point is half a cell past the
    // cell at 8 + 3 * column + 2, in the middle of row 0.
    const auto pointOf = [this](std::int32_t column) {
        // The middle of a byte's hexadecimal cell in row 0.
        return QPoint((8 + 3 * column + 2) * view->Cells().width + view->Cells().width / 2, view->Cells().height / 2);
    };
    QWidget* surface = view->viewport();
    const QPoint inside = pointOf(1);
    ASSERT_TRUE(view->IsInSelection(inside));

    QTest::mousePress(surface, Qt::LeftButton, {}, inside);
    EXPECT_EQ(Selection(*view), std::make_pair(1, 3)) << "the press keeps the selection";
    QTest::mouseMove(surface, inside + QPoint(1, 0));
    EXPECT_TRUE(view->drags.empty()) << "inside the dead zone";
    // Only a move beyond the platform's drag distance starts a drag, which StartDrag records with
    // the selection 1..3.
    QTest::mouseMove(surface, inside + QPoint(QApplication::startDragDistance() + 2, 0));
    ASSERT_EQ(view->drags.size(), 1u);
    EXPECT_EQ(view->drags[0].first, 1);
    EXPECT_EQ(view->drags[0].end, 3);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, inside + QPoint(20, 0));
    EXPECT_EQ(Selection(*view), std::make_pair(1, 3)) << "a drag leaves the selection";
    EXPECT_EQ(Stored(*view), "abcdefgh") << "the source keeps its bytes";

    // A press and release without a move starts no second drag and collapses the selection to a
    // caret.
    QTest::mousePress(surface, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, inside);
    EXPECT_EQ(view->drags.size(), 1u);
    EXPECT_EQ(Selection(*view).first, Selection(*view).second) << "a click without a drag places the caret";
}

TEST_F(EditTest, ADragOffersTheSameBlocksAsTheClipboard)
{
    Add(Bytes({0x00, 0x41}), {S, R});
    CTrzView& v = Open();
    // The last argument chooses the half: true gives the hexadecimal text, false the ASCII text.
    // The block is the same either way.
    const std::unique_ptr<QMimeData> hex = v.MimeDataFor(0, 2, true);
    ASSERT_TRUE(hex);
    const QByteArray block = hex->data(clipboard::kHexData);
    EXPECT_EQ(std::string(block.constData(), static_cast<std::size_t>(block.size())),
              Bytes({2, 0, 0, 0, 0x00, 0x41, S, R}));
    EXPECT_EQ(hex->text(), "00 41 \n");
    EXPECT_EQ(v.MimeDataFor(0, 2, false)->text().toLatin1().toStdString(), Bytes({0x01, 0x41, 0x0A}));
    // Building drag data starts no drag.
    EXPECT_FALSE(v.DragActive());

    // What a drop hands over goes in as the paste would take it.
    Caret(v, 2);
    // A dropped hex block keeps each byte's attribute, as a paste of that block would.
    ASSERT_TRUE(v.InsertMimeData(*hex, true));
    EXPECT_EQ(Stored(v), Bytes({0x00, 0x41, 0x00, 0x41}));
    EXPECT_EQ(Attributes(v), (std::vector<DataAttr>{S, R, S, R}));
}

TEST_F(EditTest, TheAsciiTableInsertsASentByteWhereTheViewAllowsIt)
{
    struct Case {
        const char* what;
        bool editAllowed, deleteAllowed, terminal;
        bool inserted;
    };
    // In contrast to typing, terminal mode allows a table insert while delete permission alone
    // does not.
    const Case cases[] = {
        {"edit allowed", true, false, false, true},
        {"terminal mode", false, false, true, true},
        {"delete allowed only", false, true, false, false},
        {"nothing allowed", false, false, false, false},
    };
    for (const Case& c : cases) {
        doc.GetData().RemoveAll();
        Add("ab", {R});
        flags.editAllowed = c.editAllowed;
        flags.deleteAllowed = c.deleteAllowed;
        CTrzView& v = Open();
        view->terminal = c.terminal;
        Caret(v, 1);
        EXPECT_EQ(v.AsciiTableInsertAllowed(), c.inserted) << c.what;
        EXPECT_EQ(v.InsertFromAsciiTable(0x07), c.inserted) << c.what;
        EXPECT_EQ(Stored(v), c.inserted ? "a\x07" "b" : "ab") << c.what;
        if (c.inserted) {
            // The inserted 0x07 lands at index 1 as a sent byte, and the caret moves past it to 2.
            EXPECT_EQ(Attributes(v), (std::vector<DataAttr>{R, S, R})) << c.what;
            EXPECT_EQ(v.CaretIndex(), 2) << c.what;
        }
    }
    TestSendView send(nullptr, shared, &timers);
    EXPECT_TRUE(send.InsertFromAsciiTable(0xFF));
    EXPECT_EQ(Stored(send), "\xFF");
    CTrzSendView empty(nullptr, shared, &timers);
    EXPECT_FALSE(empty.InsertFromAsciiTable(0xFF)) << "no message shown";
}

TEST_F(EditTest, KeysFromTheKeyboardReachTheTyping)
{
    Add("ab", {R});
    CTrzView& v = Open();
    Caret(v, 1);
    // Real key events: '4' then 'f' in the hex half make 0x4F, stored as 'O'.
    QTest::keyClicks(&v, "4f");
    EXPECT_EQ(Stored(v), "aOb");
    QTest::keyClick(&v, Qt::Key_Tab);
    QTest::keyClicks(&v, "Zz");
    EXPECT_EQ(Stored(v), "aOZzb");
    // Backspace takes the 'z', Left puts the caret before 'Z', and Delete removes 'Z'.
    QTest::keyClick(&v, Qt::Key_Backspace);
    QTest::keyClick(&v, Qt::Key_Left);
    QTest::keyClick(&v, Qt::Key_Delete);
    EXPECT_EQ(Stored(v), "aOb");
    // A shortcut with Ctrl types nothing.
    QTest::keyClick(&v, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Stored(v), "aOb");
}
