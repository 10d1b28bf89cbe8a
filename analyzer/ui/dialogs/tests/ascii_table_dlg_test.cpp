// The ASCII table: its rows, the picker's Insert and Enter, its place kept
// in the settings, and the chosen byte inserted into a data view with the
// caret in either half.
#include "analyzer/ui/dialogs/ascii_table_dlg.h"

#include "analyzer/ui/views/trz_rec_view.h"
#include "platform/mfc/scripted_dialogs.h"
#include "testing/scoped_env.h"
#include "view_surroundings.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace analyzer {
namespace {

// Each test gets a temporary configuration directory through an environment variable, so profile
// entries written by one test do not reach another.
class AsciiTable : public ::testing::Test {
protected:
    testing_support::TempDir config;
    // Member order is construction order: the directory exists before the variable points at it,
    // and the variable is set before app is built.
    testing_support::ScopedEnv configDir{"TRZ_CONFIG_DIR", config.path()};
    platform::mfc::CWinApp app{"TRZ"};
};

TEST_F(AsciiTable, Rows)
{
    // false builds the reference-only table, which has no visible Insert button, as a later test
    // checks.
    CAsciiTableDlg dialog(false, app);
    QTreeWidget* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), 256);
    ASSERT_EQ(list->columnCount(), 5);
    const QTreeWidgetItem* header = list->headerItem();
    const char* headers[] = {"Dec", "Hex", "Char", "Short name", "Comment"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(header->text(c), headers[c]);
    // Spot checks of rows. A control code shows the letter 0x40 higher, so 6 shows F and 13 shows
    // M, while 0 shows nothing and 32 shows a blank.
    struct Row {
        int value;
        const char* columns[5];
    } rows[] = {
        {0, {"0", "0x00", "", "NULL", "Null"}},
        {6, {"6", "0x06", "F", "ACK", "Acknoledge"}},
        {13, {"13", "0x0D", "M", "CR", "Carriage return"}},
        {22, {"22", "0x16", "V", "SYN", "Syncronous idle"}},
        {32, {"32", "0x20", " ", "", "Space"}},
        {65, {"65", "0x41", "A", "", ""}},
        {127, {"127", "0x7F", "?", "DEL", ""}},
        {255, {"255", "0xFF", "\xC3\xBF", "", ""}},
    };
    for (const Row& r : rows)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(list->topLevelItem(r.value)->text(c), QString::fromUtf8(r.columns[c]))
                << "row " << r.value << " column " << c;
}

// 0x01 and 0x41 share the letter; the table draws the control one boxed.
TEST_F(AsciiTable, AControlCharacterLooksUnlikeItsLetter)
{
    CAsciiTableDlg dialog(false, app);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTreeWidget* list = dialog.List();
    // Grabs the pixels of the Char column for a row, after scrolling the row to the top so it is
    // on screen.
    const auto cell = [&](int row) {
        list->scrollToItem(list->topLevelItem(row), QAbstractItemView::PositionAtTop);
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        const QRect glyph(list->header()->sectionPosition(2), rect.top(), list->header()->sectionSize(2),
                          rect.height());
        return list->viewport()->grab(glyph).toImage();
    };
    const QImage control = cell(0x01);
    const QImage letter = cell(0x41);
    ASSERT_EQ(control.size(), letter.size());
    // What 0x01 adds to the letter's cell is the outline of one rectangle,
    // and the letter lies inside it: nothing else of the cell changed.
    QRect changed;
    // changed grows into the bounding box of every pixel that differs between the two cells.
    for (int y = 0; y < control.height(); ++y)
        for (int x = 0; x < control.width(); ++x)
            if (control.pixel(x, y) != letter.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    ASSERT_TRUE(changed.isValid()) << "0x01 draws exactly as A";
    EXPECT_GE(changed.width(), 3);
    EXPECT_GE(changed.height(), 3);
    // The letter cell's top-right pixel is taken as the background colour.
    const QRgb background = letter.pixel(letter.width() - 1, 0);
    for (int y = 0; y < control.height(); ++y)
        for (int x = 0; x < control.width(); ++x) {
            // A pixel on the edge of that box counts as outline and must differ from the
            // background; every other pixel must match the letter's cell.
            const bool onOutline = changed.contains(x, y) && (x == changed.left() || x == changed.right() ||
                                                              y == changed.top() || y == changed.bottom());
            if (onOutline)
                EXPECT_NE(control.pixel(x, y), background) << "a gap in the box at " << x << "," << y;
            else
                EXPECT_EQ(control.pixel(x, y), letter.pixel(x, y)) << "not the box at " << x << "," << y;
            // Every non-background pixel of the letter must lie strictly inside the box or on its
            // outline.
            if (letter.pixel(x, y) != background)
                EXPECT_TRUE(changed.adjusted(1, 1, -1, -1).contains(x, y) || onOutline)
                    << "the letter outside the box at " << x << "," << y;
        }
}

TEST_F(AsciiTable, ReferenceOnlyHasNoInsertAndEnterKeepsItOpen)
{
    CAsciiTableDlg dialog(false, app);
    dialog.show();
    EXPECT_FALSE(dialog.InsertButton()->isVisible());
    dialog.List()->setCurrentItem(dialog.List()->topLevelItem(13));
    // Without Insert, Return on a row neither accepts nor closes the dialog, so result stays 0.
    QTest::keyClick(dialog.List(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(AsciiTable, InsertGivesTheSelectedRowAndTheDialogComesBackWhereItWas)
{
    {
        CAsciiTableDlg dialog(true, app);
        dialog.show();
        EXPECT_TRUE(dialog.InsertButton()->isVisible());
        // -1 means no character has been chosen yet.
        EXPECT_EQ(dialog.GetSelectedChar(), -1);
        dialog.setGeometry(40, 50, 360, 420);
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(13));
        dialog.InsertButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetSelectedChar(), 13);
    }
    // After the dialog is gone the placement is stored. The last four fields are 40, 50 and then
    // 400 = 40+360 and 470 = 50+420.
    EXPECT_EQ(app.GetProfileString("Settings", CAsciiTableDlg::kPlacementEntry, ""), "0,1,-1,-1,-1,-1,40,50,400,470");
    CAsciiTableDlg again(true, app);
    // A new dialog restores the saved frame as its geometry.
    EXPECT_EQ(again.geometry(), QRect(40, 50, 360, 420));
    // Cancel keeps the place too, and chooses nothing.
    again.reject();
    EXPECT_EQ(again.GetSelectedChar(), -1);
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

TEST_F(AsciiTable, MalformedPlacementLeavesTheDialogWhereItOpens)
{
    // A placement with four fields instead of ten is ignored, so the dialog keeps its default
    // 330x400 size.
    app.WriteProfileString("Settings", CAsciiTableDlg::kPlacementEntry, "0,1,2,3");
    CAsciiTableDlg dialog(true, app);
    EXPECT_EQ(dialog.size(), QSize(330, 400));
}

TEST(AsciiTableInsert, InEachHalfTheByteGoesAtTheCaretAsSent)
{
    // In the hex half a caret at column 2 sits before c, so CR lands between b and c and the caret
    // ends at index 3. A selection from column 1 to 3 is replaced, leaving a, CR and d.
    struct Case {
        const char* name;
        bool asciiHalf;
        int caret;            // caret column in row 0
        int selectionStart;   // -1: no selection
        std::string expected;
        int caretAfter;  // as a byte index: rows may break at the new byte
    } cases[] = {
        {"hexadecimal half, middle", false, 2, -1, "ab\rcd", 3},
        {"ASCII half, start", true, 0, -1, "\rabcd", 1},
        {"ASCII half, end", true, 4, -1, "abcd\r", 5},
        {"hexadecimal half, over a selection", false, 3, 1, "a\rd", 2},
    };
    for (const Case& c : cases) {
        ViewSurroundings s;
        s.flags.editAllowed = true;
        CTrzRecView view(nullptr, s.doc, s.shared);
        view.resize(600, 300);
        const std::uint8_t bytes[] = {'a', 'b', 'c', 'd'};
        s.doc.GetData().AddBytes(bytes, 0, 4, 0, 0);
        if (c.selectionStart >= 0)
            view.MoveCaret({0, c.selectionStart}, false);
        view.MoveCaret({0, c.caret}, c.selectionStart >= 0);
        // Tab moves the caret into the ASCII half; the assertion below catches a key press that
        // did not switch halves.
        if (c.asciiHalf)
            view.KeyDown(Qt::Key_Tab, Qt::NoModifier);
        ASSERT_EQ(view.CaretInAsciiHalf(), c.asciiHalf) << c.name;

        ASSERT_TRUE(view.InsertFromAsciiTable(13)) << c.name;
        const CCommData& store = s.doc.GetData();
        // Reads the whole store back as text to compare it with the expected bytes.
        std::string text(static_cast<std::size_t>(store.GetCount()), '\0');
        store.CopyData(0, reinterpret_cast<std::uint8_t*>(text.data()), store.GetCount());
        EXPECT_EQ(text, c.expected) << c.name;
        std::uint8_t byte = 0;
        DataAttr attribute = 0;
        // The inserted byte, wherever it lands, must carry ATTR_SENT.
        const auto at = static_cast<std::int32_t>(c.expected.find('\r'));
        ASSERT_TRUE(store.GetByte(at, byte, attribute)) << c.name;
        EXPECT_EQ(attribute, ATTR_SENT) << c.name;
        std::int32_t caret = -1;
        // The caret's row and column are turned into a byte index because rows may break at the
        // new byte. Anchor equal to caret shows that no selection is left.
        ASSERT_TRUE(view.RowColToIndex(view.Caret().row, view.Caret().column, caret)) << c.name;
        EXPECT_EQ(caret, c.caretAfter) << c.name;
        EXPECT_EQ(view.Anchor(), view.Caret()) << c.name;
        EXPECT_EQ(view.CaretInAsciiHalf(), c.asciiHalf) << c.name;
        EXPECT_TRUE(s.doc.IsModified()) << c.name;
    }
}

}  // namespace
}  // namespace analyzer
