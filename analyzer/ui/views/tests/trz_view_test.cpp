/*
 * Drives the capture view and the send-data view as real Qt widgets and checks caret movement,
 * selection, scrolling, colouring, row layout and exports against a document filled byte by byte.
 * ViewTest holds one capture view at a time and takes the document, options, colours and shared
 * state from ViewSurroundings. Each test sets options, adds data with Add, then calls Open, which
 * builds a fresh view that reads those settings and is told of the new data. Painted results are
 * checked by grabbing the viewport and counting pixels that are one of the three text colours
 * blended onto white, so antialiasing does not decide a result.
 */
#include "analyzer/ui/views/trz_rec_view.h"
#include "analyzer/ui/views/trz_send_view.h"
#include "testing/scoped_env.h"
#include "view_surroundings.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace analyzer;
using Position = CTrzView::Position;

namespace {

// The values keep red in the low byte, green in the next and blue in the third, as Colour unpacks
// them. The three must differ so CountInk can tell sent, received and info text apart.
constexpr std::uint32_t kSent = 0x0000FF;      // red
constexpr std::uint32_t kReceived = 0xFF0000;  // blue
constexpr std::uint32_t kInfo = 0x00A000;      // green

QColor Colour(std::uint32_t ref)
{
    // Unpacks a value laid out as 0x00BBGGRR. For example, kInfo 0x00A000 gives red 0, green 160
    // and blue 0.
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

// Whether a pixel is the ink blended into a white background (the edges of
// antialiased glyphs), not merely close to another colour.
bool IsInkOnWhite(QRgb pixel, const QColor& ink)
{
    // Pure white is background and is never ink, whatever the ink colour.
    if (pixel == qRgb(255, 255, 255))
        return false;
    const int channels[3][2] = {{qRed(pixel), ink.red()}, {qGreen(pixel), ink.green()}, {qBlue(pixel), ink.blue()}};
    // Coverage is how far the pixel has moved from white toward the ink, measured on the first
    // channel where the ink is not 255. An ink with all channels at 255 leaves it at -1 and never
    // matches. Example: red ink (255, 0, 0) and pixel (255, 128, 128) use green, giving (255 -
    // 128) / 255 ≈ 0.50.
    double coverage = -1;
    for (const auto& c : channels)
        if (c[1] != 255) {
            coverage = double(255 - c[0]) / (255 - c[1]);
            break;
        }
    // Faint edge pixels, at 15% coverage or less, are too close to white to belong to one colour,
    // so they do not count.
    if (coverage <= 0.15)
        return false;
    // Each channel must sit where that coverage puts it, within 6 levels. In the example, red
    // predicts 255 - 0.5 * 0 = 255 and blue predicts 255 - 0.5 * 255 ≈ 128, so the pixel counts as
    // red ink. A grey pixel of the same brightness fails on red.
    for (const auto& c : channels)
        if (std::abs(255 - coverage * (255 - c[1]) - c[0]) > 6)
            return false;
    return true;
}

int CountInk(const QImage& image, const QRect& area, const QColor& ink)
{
    // The loop treats the area's right and bottom edges as inclusive, as QRect reports them. It
    // skips points outside the image, so an area may run past the image's edge.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && IsInkOnWhite(image.pixel(x, y), ink))
                ++count;
    return count;
}

// Fixture holding at most one capture view. Open replaces it, so a test can reopen after changing
// options or data.
class ViewTest : public ::testing::Test, protected ViewSurroundings {
protected:
    ViewTest()
    {
        // Distinct, known text colours make the pixel counts depend only on which kind of byte was
        // drawn.
        colours.textSent = kSent;
        colours.textRecived = kReceived;
        colours.textInfo = kInfo;
        // The defaults are both halves shown, fixed rows of 16 bytes and no breaks. Tests change
        // these before Open, or send the view a hint afterwards.
        SetFormat(FORMAT_HEX_ASCII);
        SetFixedWidth(16);
        SetBreak(BREAK_NO);
    }

    void SetFormat(int format) { options.SetValue(OPTION_DATA_FORMAT, format); }
    void SetFixedWidth(int bytes)
    {
        // A display width of 1 selects the fixed byte count given as text. A width of 0 selects
        // automatic width, as the later tests do.
        options.SetValue(OPTION_DISPLAY_WIDTH, 1);
        options.SetValueText(OPTION_NUMBER_OF_BYTES_ROW, std::to_string(bytes));
    }
    void SetBreak(int mode, int character = 13)
    {
        options.SetValue(OPTION_BREAK, mode);
        options.SetValue(OPTION_CHARACTER, character);
    }
    void Add(const std::string& bytes, DataAttr attribute = 0)
    {
        // Adds the bytes as one block with one attribute. The store's rows exist as soon as this
        // returns, as TheStoreHasTheRowsTheTableAssumes checks before any view is open. Break
        // options must therefore be set before calling Add.
        ASSERT_TRUE(doc.AddData(reinterpret_cast<const std::uint8_t*>(bytes.data()), attribute, 0, 0,
                                static_cast<std::int32_t>(bytes.size())));
    }
    // A view with room for `lines` rows.
    CTrzRecView& Open(int lines, int width = 900)
    {
        // Any previous view is destroyed here. The new view's height is a whole number of cell
        // rows.
        view = std::make_unique<CTrzRecView>(nullptr, doc, shared, &timers);
        view->resize(width, lines * view->Cells().height);
        view->show();
        // Handles the pending show and resize events before the view is told of the data, so the
        // view lays out against its real size.
        QApplication::processEvents();
        view->OnUpdate(nullptr, CTrzDoc::HINT_NEW_DATA);
        return *view;
    }
    QImage Grab()
    {
        // Lets pending paints run first. The RGB32 conversion gives every grab one pixel format,
        // so exact comparisons work.
        QApplication::processEvents();
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    int W() const { return view->Cells().width; }
    int H() const { return view->Cells().height; }
    std::pair<std::int32_t, std::int32_t> Selection() const
    {
        // The -1 values mark anything GetSelection left unset. The pair is (first, end) in byte
        // indexes, and the two are equal when nothing is selected.
        std::int32_t first = -1, end = -1;
        view->GetSelection(first, end);
        return {first, end};
    }

    // The view's timers live here. The tests drive ticks themselves with OnTimer and query
    // isRunning and period.
    platform::mfc::ManualTimers timers;
    std::unique_ptr<CTrzRecView> view;
};

// Rows of 16, then a row "AB\r" of 3 bytes, then 40 rows of 16: 43 rows.
class CaretTest : public ViewTest {
protected:
    // Worked layout: 32 'a' bytes fill rows 0 and 1 (bytes 0-31). "AB\r" is row 2 (bytes 32-34),
    // broken after the CR. The 640 'b' bytes fill rows 3 to 42, so row 3 starts at byte 35 and the
    // store ends at byte 675.
    CaretTest()
    {
        SetBreak(BREAK_AFTER_CHARACTER, 13);
        Add(std::string(32, 'a'));
        Add("AB\r");
        Add(std::string(16 * 40, 'b'));
    }
};

}  // namespace

// Guards the other CaretTest tables. If row breaking changed, their expected positions would
// describe different rows.
TEST_F(CaretTest, TheStoreHasTheRowsTheTableAssumes)
{
    ASSERT_EQ(doc.GetData().GetRowCount(), 43);
    EXPECT_EQ(doc.GetData().GetRowLength(2), 3);
    EXPECT_EQ(doc.GetData().GetRowLength(42), 16);
}

// Each case opens a view of `lines` rows, places the caret without selecting, presses one key and
// checks where the caret lands. Column 16 of a full row and column 0 of the next row name the same
// byte, as do {2,3} and {3,0}, and the table fixes which form each key yields. Page keys move
// lines - 1 rows (19 in 20 lines), but one row when only one line fits.
TEST_F(CaretTest, KeysMoveTheCaretAndNormaliseIt)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const struct {
        const char* what; Position from; int key; Qt::KeyboardModifiers mods; int lines; Position to;
    } cases[] = {
        {"Right at the end of a full row", {0, 16}, Qt::Key_Right, none, 20, {1, 0}},
        {"Right inside a row", {1, 4}, Qt::Key_Right, none, 20, {1, 5}},
        {"Right at the end of the data", {42, 16}, Qt::Key_Right, none, 20, {42, 16}},
        {"Left at (0, 0)", {0, 0}, Qt::Key_Left, none, 20, {0, 0}},
        {"Left at column 0 of row 3", {3, 0}, Qt::Key_Left, none, 20, {2, 3}},
        {"Left behind a short row", {2, 3}, Qt::Key_Left, none, 20, {2, 2}},
        {"Up onto a short row", {3, 10}, Qt::Key_Up, none, 20, {3, 0}},
        {"Up onto a row long enough", {4, 10}, Qt::Key_Up, none, 20, {3, 10}},
        {"Down from the last row", {42, 5}, Qt::Key_Down, none, 20, {42, 16}},
        {"Page Down in 20 lines", {0, 5}, Qt::Key_PageDown, none, 20, {19, 5}},
        {"Page Down in 1 line", {0, 5}, Qt::Key_PageDown, none, 1, {1, 5}},
        {"Page Down past the end", {40, 5}, Qt::Key_PageDown, none, 20, {42, 16}},
        {"Page Up in 20 lines", {25, 5}, Qt::Key_PageUp, none, 20, {6, 5}},
        {"Home", {5, 7}, Qt::Key_Home, none, 20, {5, 0}},
        {"End", {5, 7}, Qt::Key_End, none, 20, {5, 16}},
        {"End of a short row", {2, 1}, Qt::Key_End, none, 20, {2, 3}},
        {"Ctrl+Home", {30, 7}, Qt::Key_Home, Qt::ControlModifier, 20, {0, 0}},
        {"Ctrl+End", {3, 7}, Qt::Key_End, Qt::ControlModifier, 20, {42, 16}},
    };
    // Opening inside the loop gives every case a fresh view with that case's height.
    for (const auto& c : cases) {
        Open(c.lines);
        view->MoveCaret(c.from, false);
        ASSERT_EQ(view->Caret(), c.from) << c.what;
        EXPECT_TRUE(view->KeyDown(c.key, c.mods)) << c.what;
        EXPECT_EQ(view->Caret(), c.to) << c.what << ": " << view->Caret().row << ',' << view->Caret().column;
        // Plain keys leave no selection.
        EXPECT_EQ(Selection().first, Selection().second) << c.what;
        // The caret is in sight after every key.
        EXPECT_GE(std::int64_t{view->Caret().row} * H(), view->ScrollY()) << c.what;
        EXPECT_LE(std::int64_t{view->Caret().row + 1} * H(), view->ScrollY() + view->viewport()->height()) << c.what;
    }
}

// From {3,0} (byte 35), the first Left only changes the form to {2,3}, which is still byte 35,
// after the CR. The second Left reaches byte 34.
TEST_F(CaretTest, ASecondLeftPassesTheLastByteOfThePreviousRow)
{
    Open(20);
    view->MoveCaret({3, 0}, false);
    std::int32_t before = 0, after = 0;
    view->KeyDown(Qt::Key_Left, Qt::NoModifier);
    view->RowColToIndex(view->Caret().row, view->Caret().column, after);
    view->RowColToIndex(3, 0, before);
    EXPECT_EQ(after, before);
    view->KeyDown(Qt::Key_Left, Qt::NoModifier);
    view->RowColToIndex(view->Caret().row, view->Caret().column, after);
    EXPECT_EQ(after, before - 1);
}

// Four Shift+Right presses from {1,14} (byte 30) pass {1,15}, {1,16} and {2,0} to reach {2,1}.
// Since {1,16} and {2,0} both name byte 32, the caret ends on byte 33 and the selection is (30,
// 33). Ctrl+Shift+Home keeps the anchor, giving (0, 30). A plain Right then drops the selection
// and moves the caret from byte 0 to byte 1.
TEST_F(CaretTest, ShiftExtendsTheSelectionFromTheAnchor)
{
    Open(20);
    view->MoveCaret({1, 14}, false);
    for (int i = 0; i < 4; ++i)
        view->KeyDown(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view->Anchor(), (Position{1, 14}));
    EXPECT_EQ(view->Caret(), (Position{2, 1}));
    EXPECT_EQ(Selection(), std::make_pair(30, 33));
    view->KeyDown(Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Selection(), std::make_pair(0, 30));
    view->KeyDown(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(Selection(), std::make_pair(1, 1));
}

// Points are in cell units, with 2 extra pixels to land inside a row. With both halves shown, a
// click on row 5's address gives {4, 16}, the end of the row above, in the ASCII half. With
// hexadecimal alone it gives {5, 0}. A click right of the 3-byte row 2 gives {3, 0}, the byte
// after that row.
TEST_F(CaretTest, ClicksPlaceTheCaretInTheHalfTheyHit)
{
    Open(20);
    const int w = W(), h = H();
    // Here x = (9 + 3 * 3 + 1) * w is 19 cells in, and x = (59 + 3) * w + 1 is one pixel into cell
    // 62. A y of h + 2 falls in row 1.
    const struct {
        const char* what; int format; QPoint point; Position caret; bool ascii;
    } cases[] = {
        {"the address of row 5, both halves", FORMAT_HEX_ASCII, {2 * w, 5 * h + 2}, {4, 16}, true},
        {"a digit of byte 3 of row 1", FORMAT_HEX_ASCII, {(9 + 3 * 3 + 1) * w, h + 2}, {1, 3}, false},
        {"the glyph of byte 3 of row 1", FORMAT_HEX_ASCII, {(59 + 3) * w + 1, h + 2}, {1, 3}, true},
        {"right of the short row", FORMAT_HEX, {40 * w, 2 * h + 2}, {3, 0}, false},
        {"the address in hexadecimal", FORMAT_HEX, {2 * w, 5 * h + 2}, {5, 0}, false},
        {"below the last row", FORMAT_ASCII, {12 * w, 60 * h}, {42, 16}, true},
    };
    for (const auto& c : cases) {
        SetFormat(c.format);
        // The format option reaches the view through this hint.
        view->OnUpdate(nullptr, CTrzDoc::HINT_FORMAT);
        // Each click is measured from the top of the data, whatever scrolling the previous case
        // left behind.
        view->GoToStart();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, c.point);
        EXPECT_EQ(view->Caret(), c.caret) << c.what << ": " << view->Caret().row << ',' << view->Caret().column;
        EXPECT_EQ(view->CaretInAsciiHalf(), c.ascii) << c.what;
    }
}

// The test presses on byte 2 of row 0, drags to byte 6 of row 1 (16 + 6 = 22) and releases, which
// selects 2 to 22. A later click on byte 8, inside that selection, collapses the selection to (8,
// 8) and places the caret there.
TEST_F(CaretTest, DraggingSelectsAndAClickInsideTheSelectionPlacesTheCaret)
{
    SetFormat(FORMAT_HEX);
    Open(20);
    view->GoToStart();
    const int w = W(), h = H();
    // With hexadecimal alone, (10 + 3 * c) * w is used as a point on byte c's digits, and y = 2
    // lies in row 0.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, {(10 + 3 * 2) * w, 2});
    QTest::mouseMove(view->viewport(), {(10 + 3 * 6) * w, h + 2});
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, {(10 + 3 * 6) * w, h + 2});
    EXPECT_EQ(Selection(), std::make_pair(2, 22));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, {(10 + 3 * 8) * w, 2});
    EXPECT_EQ(Selection(), std::make_pair(8, 8));
    EXPECT_EQ(view->Caret(), (Position{0, 8}));
}

// KeyDown's result reports whether the view handled the key. The view opens with the caret in the
// hex half. keyClick delivers the key through Qt's event system rather than calling KeyDown
// directly, and it toggles the half back.
TEST_F(CaretTest, TabMovesTheCaretBetweenTheHalvesOfTheBothFormatOnly)
{
    Open(20);
    EXPECT_FALSE(view->CaretInAsciiHalf());
    EXPECT_TRUE(view->KeyDown(Qt::Key_Tab, Qt::NoModifier));
    EXPECT_TRUE(view->CaretInAsciiHalf());
    // A Tab typed into the view stays there instead of moving the focus.
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_FALSE(view->CaretInAsciiHalf());
    SetFormat(FORMAT_HEX);
    view->OnUpdate(nullptr, CTrzDoc::HINT_FORMAT);
    // With only one half there is nothing to switch to, so neither Tab nor a letter key is
    // handled.
    EXPECT_FALSE(view->KeyDown(Qt::Key_Tab, Qt::NoModifier));
    EXPECT_FALSE(view->KeyDown(Qt::Key_A, Qt::NoModifier));
}

// The view opens on 5 rows and follows the end: 30 more rows move the caret to the last row's end
// and scroll that row to the viewport's bottom. Leaving the last row stops following, and new data
// then leaves the caret alone; Ctrl+End resumes following. With autoscroll off, the caret stays
// put while FollowsEnd still reports true. GoToStart ends following and scrolls to 0.
TEST_F(ViewTest, NewDataIsFollowedOnlyWhileTheCaretIsOnTheLastRow)
{
    Add(std::string(16 * 5, 'x'));
    Open(10);
    const auto more = [&] {
        Add(std::string(16 * 30, 'y'));
        view->OnUpdate(nullptr, CTrzDoc::HINT_NEW_DATA);
    };
    more();
    const std::int32_t last = doc.GetData().GetRowCount() - 1;
    EXPECT_EQ(view->Caret(), (Position{last, 16}));
    // The view is bottom-aligned: the scroll offset is the height of all rows minus the viewport's
    // height.
    EXPECT_EQ(view->ScrollY(), std::int64_t{last + 1} * H() - view->viewport()->height());

    view->KeyDown(Qt::Key_Up, Qt::NoModifier);
    EXPECT_FALSE(view->FollowsEnd());
    const Position held = view->Caret();
    more();
    EXPECT_EQ(view->Caret(), held);

    view->KeyDown(Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(view->FollowsEnd());
    more();
    EXPECT_EQ(view->Caret().row, doc.GetData().GetRowCount() - 1);

    options.SetValue(OPTION_AUTOSCROLL, 0);
    const Position stays = view->Caret();
    more();
    EXPECT_EQ(view->Caret(), stays);
    EXPECT_TRUE(view->FollowsEnd());

    view->GoToStart();
    EXPECT_FALSE(view->FollowsEnd());
    EXPECT_EQ(view->Caret(), (Position{0, 0}));
    EXPECT_EQ(view->ScrollY(), 0);
}

// Each store gets the same checks on a fresh view. RowColToIndex clamps rows past the end and
// negative columns into 0..count and reports success. It rejects a negative row and leaves index
// untouched.
TEST_F(ViewTest, PositionsOutsideTheStoreAreLimited)
{
    const struct {
        const char* what; std::string bytes; int breakMode;
    } stores[] = {
        {"empty", "", BREAK_NO},
        {"one byte", "Z", BREAK_NO},
        // A CR at the end leaves an empty last row behind it.
        {"ending in an empty row", "AB\r", BREAK_AFTER_CHARACTER},
    };
    for (const auto& s : stores) {
        SetBreak(s.breakMode, 13);
        // The fixture's document is reused, so it is emptied first. The empty store gets no Add.
        doc.GetData().RemoveAll();
        if (!s.bytes.empty())
            Add(s.bytes);
        Open(5);
        const std::int32_t count = doc.GetData().GetCount();
        const std::int32_t last = doc.GetData().GetRowCount() - 1;
        std::int32_t index = -7;
        EXPECT_TRUE(view->RowColToIndex(last + 5, 99, index)) << s.what;
        EXPECT_EQ(index, count) << s.what;
        EXPECT_TRUE(view->RowColToIndex(0, -3, index)) << s.what;
        EXPECT_EQ(index, 0) << s.what;
        index = -7;
        EXPECT_FALSE(view->RowColToIndex(-1, 0, index)) << s.what;
        EXPECT_EQ(index, -7) << s.what;

        // Each navigation key is pressed with Ctrl and then plain, and both must leave the caret
        // at the end of the last row, even on a one-byte or empty store.
        for (int key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End}) {
            view->KeyDown(key, Qt::ControlModifier);
            view->KeyDown(key, Qt::NoModifier);
            EXPECT_EQ(view->Caret(), (Position{last, doc.GetData().GetRowLength(last)})) << s.what << ' ' << key;
        }
        // Even a far-off position, with the selection extended, clamps to the end. The selection
        // covers nothing because the anchor was already there.
        view->MoveCaret({1000, 1000}, true);
        EXPECT_EQ(view->Caret(), (Position{last, doc.GetData().GetRowLength(last)})) << s.what;
        EXPECT_EQ(Selection(), std::make_pair(count, count)) << s.what;
        view->KeyDown(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(Selection(), std::make_pair(0, count)) << s.what;

        // A click on an empty store does nothing; elsewhere it lands inside.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, {700, 4 * H()});
        EXPECT_EQ(view->Caret(), count == 0 ? (Position{0, 0}) : (Position{last, doc.GetData().GetRowLength(last)}))
            << s.what;
        // Painting every format reads only what the store holds.
        for (int format : {FORMAT_HEX, FORMAT_ASCII, FORMAT_HEX_ASCII}) {
            SetFormat(format);
            view->OnUpdate(nullptr, CTrzDoc::HINT_FORMAT);
            const QImage image = Grab();
            // Addresses are drawn in the info colour. In every format, the first row's 8-cell
            // address area must show some info ink and the row below the last must show none.
            EXPECT_GT(CountInk(image, QRect(0, 0, 8 * W(), H()), Colour(kInfo)), 0) << s.what;
            EXPECT_EQ(CountInk(image, QRect(0, (last + 1) * H(), image.width(), H()), Colour(kInfo)), 0) << s.what;
        }
    }
}

// The attribute decides the text colour, and the table gives the expected colour for each
// attribute. It is checked on one byte drawn both as hex digits and as a glyph. In each cell the
// expected colour must appear and the other two must not.
TEST_F(ViewTest, CellsTakeTheColourOfTheirAttribute)
{
    const struct {
        DataAttr attribute; std::uint32_t colour;
    } cases[] = {
        {0x00, kReceived}, {0x01, kSent}, {0x08, kReceived}, {0x02, kInfo}, {0x03, kInfo},
        {0x06, kReceived}, {0x07, kSent}, {0x12, kInfo},     {0x13, kInfo}, {0x16, kInfo},
    };
    for (const auto& c : cases) {
        doc.GetData().RemoveAll();
        Add(std::string(1, '\x11'), c.attribute);
        Open(3);
        const QImage image = Grab();
        // The hex rectangle starts one cell past HexCell(0) and is two cells wide, covering byte
        // 0's digits. The glyph rectangle is one cell in the ASCII half of a 16-byte row.
        const QRect hex((HexCell(0) + 1) * W(), 0, 2 * W(), H());
        const QRect glyph(AsciiCell(FORMAT_HEX_ASCII, 16, 0) * W(), 0, W(), H());
        for (const QRect& cell : {hex, glyph}) {
            for (std::uint32_t other : {kSent, kReceived, kInfo}) {
                const int ink = CountInk(image, cell, Colour(other));
                if (other == c.colour)
                    EXPECT_GT(ink, 0) << int(c.attribute);
                else
                    EXPECT_EQ(ink, 0) << int(c.attribute) << " shows " << other;
            }
        }
    }
}

// The same byte value, once as info text and once as an event, must paint differently in both
// halves. The test compares images rather than colours, so it holds whatever the event marker
// looks like.
TEST_F(ViewTest, AnEventShowsStarsWhereTheSameByteAsTextShowsDigits)
{
    Add(std::string(1, '\x07'), ATTR_INFO);
    Add(std::string(1, '\x07'), ATTR_EVENT_BYTE);
    Open(3);
    const QImage image = Grab();
    const auto cell = [&](std::int64_t column) {
        return image.copy(QRect((HexCell(column) + 1) * W(), 0, 2 * W(), H()));
    };
    const auto glyph = [&](std::int64_t column) {
        return image.copy(QRect(AsciiCell(FORMAT_HEX_ASCII, 16, column) * W(), 0, W(), H()));
    };
    EXPECT_NE(cell(0), cell(1));
    EXPECT_NE(glyph(0), glyph(1));
}

// Moving the caret to {0,1} and extending to {0,4} selects bytes 1 to 3. The hex half holds the
// caret, so it shows the active selection colour and the ASCII half shows the inactive one.
// Unselected cells keep the palette's base colour, and Tab swaps which half is active.
TEST_F(ViewTest, TheSelectionIsActiveInTheHalfOfTheCaret)
{
    Add("ABCDEFGH");
    Open(3);
    view->MoveCaret({0, 1}, false);
    view->MoveCaret({0, 4}, true);
    const auto background = [&](const QImage& image, std::int64_t cell) {
        // Reads the pixel one in from the cell's left edge on the top row, taken as the cell's
        // background.
        return QColor(image.pixel(int(cell * W() + 1), 0));
    };
    const QColor active = Colour(colours.backgroundSelectedActive);
    const QColor inactive = Colour(colours.backgroundSelectedInactive);
    const QColor window = view->palette().color(QPalette::Base);

    QImage image = Grab();
    EXPECT_EQ(background(image, HexCell(2)), active);
    EXPECT_EQ(background(image, AsciiCell(FORMAT_HEX_ASCII, 16, 2)), inactive);
    EXPECT_EQ(background(image, HexCell(5)), window);
    EXPECT_EQ(background(image, AsciiCell(FORMAT_HEX_ASCII, 16, 0)), window);

    view->KeyDown(Qt::Key_Tab, Qt::NoModifier);
    image = Grab();
    EXPECT_EQ(background(image, HexCell(2)), inactive);
    EXPECT_EQ(background(image, AsciiCell(FORMAT_HEX_ASCII, 16, 2)), active);
}

// A page is the viewport less one row, scrolled in 15 steps of page / 15 pixels: the first at once
// and the rest on a 15 ms timer. One extra tick covers any remainder. Example: a 304-pixel page
// steps by 20, 15 steps reach 300, a 16th moves the last 4, and then the timer stops.
TEST_F(ViewTest, PageScrollsRunInFifteenStepsOnTheTimer)
{
    Add(std::string(16 * 200, 'p'));
    Open(20);
    view->GoToStart();
    QScrollBar* bar = view->verticalScrollBar();
    const std::int64_t page = view->viewport()->height() - H();
    const std::int64_t step = page / 15;

    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->ScrollY(), step);
    EXPECT_TRUE(timers.isRunning(CTrzView::kScrollStepTimer));
    EXPECT_EQ(timers.period(CTrzView::kScrollStepTimer), std::chrono::milliseconds(15));
    for (int i = 1; i < 15; ++i)
        view->OnTimer(CTrzView::kScrollStepTimer);
    EXPECT_EQ(view->ScrollY(), 15 * step);
    if (page % 15 != 0) {
        EXPECT_TRUE(timers.isRunning(CTrzView::kScrollStepTimer));
        view->OnTimer(CTrzView::kScrollStepTimer);
    }
    EXPECT_EQ(view->ScrollY(), page);
    EXPECT_FALSE(timers.isRunning(CTrzView::kScrollStepTimer));

    // A line goes at once.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(view->ScrollY(), page - H());
    EXPECT_FALSE(timers.isRunning(CTrzView::kScrollStepTimer));

    // At the end the steps stop as soon as one cannot scroll.
    view->KeyDown(Qt::Key_End, Qt::ControlModifier);
    // At the bottom, a page-down request moves nothing and starts no timer.
    const std::int64_t bottom = view->ScrollY();
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->ScrollY(), bottom);
    EXPECT_FALSE(timers.isRunning(CTrzView::kScrollStepTimer));
}

// An OPTION_DISPLAY_WIDTH of 0 lets the view pick the row width from its size, font and row count.
// The view publishes the result as app.automaticRowWidth and the store rebuilds its rows to it,
// with no horizontal scrolling. Narrowing the window keeps the caret on byte 3 * bytes + 2, though
// its row and column change.
TEST_F(ViewTest, AnAutomaticViewPublishesItsWidthAndRebuildsTheRows)
{
    options.SetValue(OPTION_DISPLAY_WIDTH, 0);
    Add(std::string(1000, 'q'));
    Open(10, 900);
    const int bytes = view->BytesPerRow();
    ASSERT_GT(bytes, 0);
    EXPECT_EQ(bytes, AutomaticBytesPerRow(FORMAT_HEX_ASCII, view->width(), view->height(),
                                          view->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                                          doc.GetData().GetRowCount(), view->Cells()));
    EXPECT_EQ(app.automaticRowWidth, bytes);
    EXPECT_EQ(doc.GetData().GetRowLength(0), bytes);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());

    view->MoveCaret({3, 2}, false);
    const std::int32_t byte = 3 * bytes + 2;
    // The resize only takes effect on the view once processEvents handles it.
    view->resize(500, view->height());
    QApplication::processEvents();
    ASSERT_LT(view->BytesPerRow(), bytes);
    EXPECT_EQ(app.automaticRowWidth, view->BytesPerRow());
    EXPECT_EQ(doc.GetData().GetRowLength(0), view->BytesPerRow());
    std::int32_t index = 0;
    view->RowColToIndex(view->Caret().row, view->Caret().column, index);
    EXPECT_EQ(index, byte);

    // A larger font narrows the rows too.
    const int before = view->BytesPerRow();
    options.SetValueText(OPTION_FONT, "TRZ Large, 20");
    view->OnUpdate(nullptr, CTrzDoc::HINT_FONT);
    EXPECT_LT(view->BytesPerRow(), before);
    EXPECT_EQ(doc.GetData().GetRowLength(0), view->BytesPerRow());
}

// 2,000,000 CR bytes with a break after each make 2,000,000 one-byte rows plus an empty last row.
// The document size limit is set to that count before adding. Opening puts the caret on the empty
// last row and scrolls to the bottom, where that row's address must be painted. GoToStart and
// dragging the scroll bar to its maximum must map back to offset 0 and the bottom offset.
TEST_F(ViewTest, ACaptureThatBreaksARowAtEveryByteScrollsToItsEnd)
{
    SetBreak(BREAK_AFTER_CHARACTER, 13);
    app.maxDocumentSize = 2000000;
    Add(std::string(2000000, '\r'));
    const std::int32_t rows = doc.GetData().GetRowCount();
    ASSERT_EQ(rows, 2000001);
    Open(20);
    EXPECT_EQ(view->Caret(), (Position{rows - 1, 0}));
    EXPECT_EQ(view->ScrollY(), std::int64_t{rows} * H() - view->viewport()->height());
    EXPECT_GT(CountInk(Grab(), QRect(0, view->viewport()->height() - H(), 8 * W(), H()), Colour(kInfo)), 0);
    view->GoToStart();
    EXPECT_EQ(view->ScrollY(), 0);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    EXPECT_EQ(view->ScrollY(), std::int64_t{rows} * H() - view->viewport()->height());
}

// What the view paints of each row: the address cells and whether the
// row's bytes show, row after row down to the first row without an address.
struct PaintedRow {
    // The 8-cell address area, copied as an image so rows can be told apart without reading text.
    QImage address;
    // Whether any sent or received ink shows to the right of the address.
    bool bytes = false;
};

// The capture a user met: 10 received, 10 sent, 10 received and 3 sent
// bytes, rows of 10 broken where the direction changes, so each change
// falls at a row's end. Each row shows its own bytes under its own first
// byte's address, on the screen and in both exports, also when the rows
// are broken again for another number of bytes per row.
TEST_F(ViewTest, ADirectionChangeAtARowsEndStartsOneRowAtItsFirstBytesAddress)
{
    SetFormat(FORMAT_HEX);
    SetBreak(BREAK_DIRECTION_CHANGE);
    SetFixedWidth(10);
    Add("0123456789");
    Add("ABCDEFGHIJ", ATTR_SENT);
    Add("abcdefghij");
    Add("XYZ", ATTR_SENT);
    const std::string all = "0123456789ABCDEFGHIJabcdefghijXYZ";
    // Twelve rows fit, so at most twelve rows are checked on screen.
    Open(12);
    testing_support::TempDir dir;

    // Scans whole rows only, stepping down by H.
    const auto painted = [&] {
        const QImage image = Grab();
        std::vector<PaintedRow> rows;
        for (int y = 0; y + H() <= image.height(); y += H()) {
            const QRect address(0, y, 8 * W(), H());
            if (CountInk(image, address, Colour(kInfo)) == 0)
                break;
            const QRect cells(8 * W(), y, image.width() - 8 * W(), H());
            rows.push_back({image.copy(address),
                            CountInk(image, cells, Colour(kSent)) + CountInk(image, cells, Colour(kReceived)) > 0});
        }
        return rows;
    };
    // The rows of the text export: each line's address and bytes.
    const auto exported = [&] {
        // Writes the text export at the view's current width and parses each line of the form
        // address=hex bytes, skipping lines that start with '['. The address before '=' is read as
        // decimal and the bytes as whitespace-separated hex numbers.
        const std::string path = dir.file("rows.txt");
        EXPECT_TRUE(doc.ExportText(path, {FORMAT_HEX, 1, view->BytesPerRow()}, {"TRZ", "1", "Hex"}));
        std::istringstream in(testing_support::readFile(path));
        std::vector<std::pair<int, std::string>> rows;
        std::string line;
        while (std::getline(in, line))
            if (const auto equals = line.find('='); equals != std::string::npos && line[0] != '[') {
                std::istringstream hex(line.substr(equals + 1));
                std::string bytes;
                for (unsigned value = 0; hex >> std::hex >> value;)
                    bytes += char(value);
                rows.emplace_back(std::stoi(line.substr(0, equals)), bytes);
            }
        return rows;
    };

    // Fixed widths, then "Automatic" with the view made as wide as 10 and
    // as 5 bytes.
    for (const auto& [fixed, automatic] : {std::pair{10, 0}, {5, 0}, {7, 0}, {1, 0}, {0, 10}, {0, 5}}) {
        // As an edit of the display settings does: the views take the new
        // layout, then the rows are broken again.
        if (fixed > 0)
            SetFixedWidth(fixed);
        else
            options.SetValue(OPTION_DISPLAY_WIDTH, 0);
        view->OnUpdate(nullptr, CTrzDoc::HINT_LAYOUT);
        view->RebuildRows();
        // For automatic width, the loop shrinks the view from 40 cells by a little over half a
        // cell each pass until the view picks the wanted width. The ASSERT below catches a width
        // that is never reached.
        for (int pixels = 40 * W(); fixed == 0 && pixels > 0 && view->BytesPerRow() != automatic;
             pixels -= W() / 2 + 1) {
            view->resize(pixels, view->height());
            QApplication::processEvents();
        }
        const int width = fixed > 0 ? fixed : automatic;
        ASSERT_EQ(view->BytesPerRow(), width);
        SCOPED_TRACE(testing::Message() << width << " bytes per row" << (fixed > 0 ? "" : ", automatic"));
        // Each block of one direction in rows of the width from its start.
        std::vector<std::pair<int, std::string>> expected;
        // Worked rows: the blocks start at bytes 0, 10, 20 and 30, and each is cut into rows of
        // the width from its own start. At width 7 that gives rows at 0 (7 bytes), 7 (3), 10 (7),
        // 17 (3), 20 (7), 27 (3) and 30 (3), seven rows in all. At width 1 it gives 33 rows.
        for (const auto& [from, size] : {std::pair{0, 10}, {10, 10}, {20, 10}, {30, 3}})
            for (int at = from; at < from + size; at += width)
                expected.emplace_back(at, all.substr(std::size_t(at), std::size_t(std::min(width, from + size - at))));

        // The text export must list exactly these rows, in order, with their bytes.
        EXPECT_EQ(exported(), expected);
        const std::string rtf = dir.file("rows.rtf");
        ASSERT_TRUE(doc.ExportRtf(rtf, {FORMAT_HEX, 1, width}, RtfFont{RtfFont::Family::Modern, "Courier", 10},
                                  {0, 0, 0}));
        const std::string rtfText = testing_support::readFile(rtf);
        // The RTF is checked only by its address labels, six digits and a space. Each expected
        // label must appear exactly once, so no address is printed twice.
        for (const auto& [address, bytes] : expected) {
            char text[16];
            std::snprintf(text, sizeof text, "%06d ", address);
            const std::size_t first = rtfText.find(text);
            EXPECT_NE(first, std::string::npos) << text;
            EXPECT_EQ(rtfText.find(text, first + 1), std::string::npos) << text << " twice in the RTF export";
        }

        // Only the rows that fit show; the view scrolls no further.
        const std::vector<PaintedRow> rows = painted();
        // At width 1, the 33 rows exceed the 12 that fit.
        ASSERT_EQ(rows.size(), std::min<std::size_t>(expected.size(), 12));
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_TRUE(rows[r].bytes) << "row " << r << " shows no bytes";
            for (std::size_t other = 0; other < r; ++other)
                EXPECT_NE(rows[r].address, rows[other].address) << "rows " << other << " and " << r << " share an address";
        }
    }
}

// A send view built without a message has no data. Its viewport shows the button face colour at
// both sampled points.
TEST_F(ViewTest, TheSendViewWithoutAMessageIsAPlainPane)
{
    CTrzSendView send(nullptr, shared, &timers);
    send.resize(300, 100);
    send.show();
    QApplication::processEvents();
    EXPECT_FALSE(send.HasData());
    EXPECT_EQ(send.GetData().GetCount(), 0);
    const QImage image = send.viewport()->grab().toImage();
    const QColor face = send.palette().color(QPalette::Button);
    EXPECT_EQ(QColor(image.pixel(5, 5)), face);
    EXPECT_EQ(QColor(image.pixel(200, 50)), face);
}

// Writes one PNG per format to TRZ_BINARY_DIR/screenshots, or to ./screenshots when that variable
// is unset. Each view selects bytes 2 to 9 of row 3. Only the saving is checked.
TEST_F(ViewTest, ScreenshotsOfACaptureInEachFormat)
{
    // In the program's own colours.
    colours = AppColours{};
    SetBreak(BREAK_DIRECTION_CHANGE);
    const std::uint8_t opened = 15, dtr = 3;
    Add(std::string(1, char(opened)), ATTR_EVENT_BYTE);
    Add(std::string(1, char(dtr)), ATTR_EVENT_BYTE);
    Add("ATZ\r\n", ATTR_SENT);
    Add("\r\nOK\r\n");
    Add("AT+CSQ\r\n", ATTR_SENT);
    Add("\r\n+CSQ: 21,99\r\n\r\nOK\r\n");
    Add(std::string("\x02\x10\x03\x00\x0A\x7F\x80\xA0\xE9\xFF\x1B", 11), ATTR_SENT);
    Add("Info - line closed by peer", ATTR_INFO);
    Add(std::string(1, char(16)), ATTR_EVENT_BYTE);
    const char* binary = std::getenv("TRZ_BINARY_DIR");
    const QString folder = QString(binary ? binary : ".") + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    const char* names[] = {"hex", "ascii", "hex-ascii"};
    for (int format : {FORMAT_HEX, FORMAT_ASCII, FORMAT_HEX_ASCII}) {
        SetFormat(format);
        Open(14, 820);
        view->MoveCaret({3, 2}, false);
        view->MoveCaret({3, 9}, true);
        // names is indexed by the format value itself, so this relies on FORMAT_HEX, FORMAT_ASCII
        // and FORMAT_HEX_ASCII being 0, 1 and 2.
        const QString file = QString("%1/TRZ-view-%2.png").arg(folder, names[format]);
        EXPECT_TRUE(view->grab().save(file)) << file.toStdString();
    }
}

// The 12-point font option is held as a negative pixel height at the screen's vertical DPI. At 96
// DPI that is -96 * 12 / 72 = -16, and FontHeightToPoints(-16) must give 12 again. The first
// assertion fails at DPIs where the division would round, since the round trip could not then be
// exact.
TEST_F(ViewTest, TheFontSizeGoesBackToPointsForTheExports)
{
    Open(3);
    // The option's 12 points at the screen's resolution, and back.
    ASSERT_EQ(view->logicalDpiY() * 12 % 72, 0) << "a resolution that rounds the height";
    EXPECT_EQ(shared.Font().Height(), -view->logicalDpiY() * 12 / 72);
    EXPECT_EQ(view->FontHeightToPoints(shared.Font().Height()), 12);
}

// Each piece is added with ATTR_SENT flipped, so direction-change breaks start new rows, and then
// the view is told of new data. The real window is grabbed from the screen, then grabbed again
// after a forced full repaint. The two grabs must match, so the partial update must have drawn
// what a full paint draws.
TEST_F(ViewTest, UpdatesForNewDataLeaveTheScreenAsAFullPaintWouldDrawIt)
{
    SetBreak(BREAK_DIRECTION_CHANGE);
    Add("hello", ATTR_SENT);
    Open(12, 700);
    const auto onScreen = [&] {
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()
            ->grabWindow(view->winId())
            .toImage()
            .copy(view->viewport()->geometry())
            .convertToFormat(QImage::Format_RGB32);
    };
    // Partly filled last rows grow, new rows come below and the view
    // scrolls to follow them.
    const std::string pieces[] = {"abc", "defghijklmnop", std::string(50, 'q'), "r", std::string(300, 's')};
    DataAttr attribute = 0;
    for (const std::string& piece : pieces) {
        Add(piece, attribute);
        attribute ^= ATTR_SENT;
        view->OnUpdate(nullptr, CTrzDoc::HINT_NEW_DATA);
        const QImage shown = onScreen();
        ASSERT_GT(CountInk(shown, shown.rect(), Colour(kInfo)), 0) << "nothing on the screen";
        view->viewport()->update();
        EXPECT_TRUE(shown == onScreen()) << "the update left stale rows after " << piece.size() << " bytes";
    }
}

// What every kind of data view keeps to, whatever store it shows.
TEST_F(ViewTest, EveryKindOfViewKeepsItsStoreAndCaretConsistent)
{
    // HasData is true for the capture view, which shows the document's store, and false for the
    // send view. Each view gets 100 bytes added straight to its store, then a select-all, then
    // ClearData. The result must be an empty store, the caret and selection at 0, following the
    // end, and nothing to scroll.
    const struct {
        const char* kind;
        std::function<std::unique_ptr<CTrzView>()> make;
        bool hasData;
    } kinds[] = {
        {"capture view", [&] { return std::make_unique<CTrzRecView>(nullptr, doc, shared, &timers); }, true},
        {"send-data view", [&] { return std::make_unique<CTrzSendView>(nullptr, shared, &timers); }, false},
    };
    for (const auto& k : kinds) {
        std::unique_ptr<CTrzView> v = k.make();
        v->resize(600, 5 * v->Cells().height);
        v->show();
        QApplication::processEvents();
        EXPECT_EQ(v->HasData(), k.hasData) << k.kind;
        const std::string bytes(100, 'k');
        ASSERT_TRUE(v->GetData().AddBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), 0, 100, 0, 0));
        v->OnUpdate(nullptr, CTrzDoc::HINT_NEW_DATA);
        EXPECT_EQ(v->Caret().row, v->GetData().GetRowCount() - 1) << k.kind;
        v->KeyDown(Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
        v->ClearData();
        EXPECT_EQ(v->GetData().GetCount(), 0) << k.kind;
        EXPECT_EQ(v->Caret(), (Position{0, 0})) << k.kind;
        std::int32_t first = -1, end = -1;
        v->GetSelection(first, end);
        EXPECT_EQ(first, 0) << k.kind;
        EXPECT_EQ(end, 0) << k.kind;
        EXPECT_TRUE(v->FollowsEnd()) << k.kind;
        EXPECT_EQ(v->verticalScrollBar()->maximum(), 0) << k.kind;
    }
}
