// Byte tool tips: the text for data, event and information bytes with and
// without times, which byte a point hits, and the tip following the pointer
// in a capture view.
#include "analyzer/ui/views/byte_tip.h"

#include "analyzer/ui/views/trz_rec_view.h"
#include "testing/pty_pair.h"
#include "view_surroundings.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>

#include <string>

namespace analyzer {
namespace {

// An attribute with no flags set stands for an ordinary received data byte.
constexpr DataAttr kReceived = 0;
constexpr DataAttr kEvent = ATTR_EVENT_BYTE;

// 01:02:03.004 005 as microseconds of the day.
constexpr Timestamp kTime = ((1 * 60 + 2) * 60 + 3) * 1000000LL + 4005;

// AddByte takes the timestamp as separate low and high halves.
void Add(CCommData& store, std::uint8_t byte, DataAttr attribute, Timestamp time)
{
    store.AddByte(byte, attribute, TimestampLow(time), TimestampHigh(time));
}

TEST(ByteTipText, Lines)
{
    ViewSurroundings s;
    // Every byte in this store is added with time 0, and the expected tips below carry only the
    // "Byte" line.
    CCommData untimed(false, s.storeOptions);
    Add(untimed, 'A', kReceived, 0);
    Add(untimed, 3, kEvent, 0);
    Add(untimed, 'i', ATTR_INFO, 0);

    CCommData timed(false, s.storeOptions);
    Add(timed, 'A', kReceived, kTime);
    // Adding 1500 µs gives the absolute time 01:02:03.005 505 and a delta of 00:00:00.001 500 from
    // byte 0.
    Add(timed, 3, kEvent, kTime + 1500);
    // Adding 2000000 µs gives 01:02:05.004 005. The delta to the event byte is 2000000 - 1500 =
    // 1998500 µs, shown as 00:00:01.998 500.
    Add(timed, 'i', ATTR_INFO | ATTR_SENT, kTime + 2000000);
    // A byte typed in later has no time of its own.
    timed.InsertBytes(3, reinterpret_cast<const std::uint8_t*>("B"), ATTR_SENT, 1);
    Add(timed, 'C', kReceived, kTime + 3000000);

    // Relative times count from the store's first timed byte.
    struct Case {
        const char* name;
        const CCommData* store;
        std::int32_t index;
        // As the expected strings show, format 0 writes the address as "0x…" and format 1 writes
        // it in decimal.
        int addressFormat;
        std::string expected;
    } cases[] = {
        {"data, no times", &untimed, 0, 0, "Byte 0x0 = 65 0x41 'A'"},
        {"event, no times", &untimed, 1, 0, "Byte 0x1 = DTR set"},
        {"information, decimal address", &untimed, 2, 1, "Byte 2 = 105 0x69 'i'"},
        {"outside the store", &untimed, 3, 0, ""},
        {"first timed byte: no delta", &timed, 0, 0,
         "Byte 0x0 = 65 0x41 'A'\nAbs time:   01:02:03.004 005\nRel time:   00:00:00.000 000"},
        {"timed event", &timed, 1, 0,
         "Byte 0x1 = DTR set\nAbs time:   01:02:03.005 505\nRel time:   00:00:00.001 500\n"
         "Delta time: 00:00:00.001 500"},
        {"timed information", &timed, 2, 1,
         "Byte 2 = 105 0x69 'i'\nAbs time:   01:02:05.004 005\nRel time:   00:00:02.000 000\n"
         "Delta time: 00:00:01.998 500"},
        {"byte without its own time", &timed, 3, 0, "Byte 0x3 = 66 0x42 'B'"},
        {"after a byte without time: no delta", &timed, 4, 0,
         "Byte 0x4 = 67 0x43 'C'\nAbs time:   01:02:06.004 005\nRel time:   00:00:03.000 000"},
    };
    // The case name is streamed into the failure message, so a failure says which case broke.
    for (const Case& c : cases)
        EXPECT_EQ(ByteTipText(*c.store, c.index, c.addressFormat), c.expected) << c.name;
}

TEST(ByteTipText, TimeZeroMakesTheNextRelativeTimeItsDelta)
{
    ViewSurroundings s;
    CCommData store(false, s.storeOptions);
    Add(store, 1, kReceived, kTime);
    Add(store, 2, kReceived, kTime + 250);
    Add(store, 3, kReceived, kTime + 1000);
    // Byte 1 becomes relative zero. Byte 2 is then 1000 - 250 = 750 µs after it, as both relative
    // and delta time. Byte 0 is 250 µs before it, so its relative time is negative, and as the
    // first byte it has no delta.
    store.SetTimeZero(1);
    EXPECT_EQ(ByteTipText(store, 2, 0),
              "Byte 0x2 = 3 0x03 '\x03'\nAbs time:   01:02:03.005 005\nRel time:   00:00:00.000 750\n"
              "Delta time: 00:00:00.000 750");
    EXPECT_EQ(ByteTipText(store, 0, 0),
              "Byte 0x0 = 1 0x01 '\x01'\nAbs time:   01:02:03.004 005\nRel time:   -00:00:00.000 250");
}

TEST(HitTestByte, Cells)
{
    // With cells 10 px wide, the ten-cell address column ends at x = 100, so 100 misses and 101
    // hits. Rows are y / 20, so y 45 gives row 2 and y 25 gives row 1. In ASCII format a glyph's
    // column is (x - 100) / 10, so 149 gives 4. In the combined format the ten bytes' 3-cell hex
    // groups end at 400. The gap cell 400..410 reports column 10, and glyph columns count from
    // 410, so 435 gives 2.
    const CellMetrics cells{10, 20};
    struct Case {
        const char* name;
        int format;
        std::int64_t x, y;
        bool hit;
        std::int64_t row, column;
    } cases[] = {
        {"on the address", FORMAT_HEX, 50, 5, false, 0, 0},
        {"at the address's edge", FORMAT_HEX, 100, 5, false, 0, 0},
        {"first hex digit", FORMAT_HEX, 101, 5, true, 0, 0},
        {"second byte's space", FORMAT_HEX, 125, 45, true, 2, 1},
        {"ascii format, first glyph", FORMAT_ASCII, 105, 5, true, 0, 0},
        {"ascii format, fifth glyph", FORMAT_ASCII, 149, 5, true, 0, 4},
        {"both, last hex cell", FORMAT_HEX_ASCII, 385, 5, true, 0, 9},
        {"both, gap before the glyphs", FORMAT_HEX_ASCII, 404, 5, true, 0, 10},
        {"both, first glyph", FORMAT_HEX_ASCII, 410, 5, true, 0, 0},
        {"both, third glyph", FORMAT_HEX_ASCII, 435, 25, true, 1, 2},
    };
    for (const Case& c : cases) {
        // The second argument is the number of bytes per row, which every case sets to 10.
        const auto cell = HitTestByte(c.format, 10, cells, c.x, c.y);
        ASSERT_EQ(cell.has_value(), c.hit) << c.name;
        if (cell) {
            EXPECT_EQ(cell->row, c.row) << c.name;
            EXPECT_EQ(cell->column, c.column) << c.name;
        }
    }
}

TEST(ByteTip, FollowsThePointerFromByteToByte)
{
    ViewSurroundings s;
    CTrzRecView view(nullptr, s.doc, s.shared);
    view.resize(600, 300);
    view.show();
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    s.doc.GetData().AddBytes(bytes, kReceived, 3, 0, 0);
    const CellMetrics cells = view.Cells();
    const int bytesPerRow = view.BytesPerRow();
    // Glyph is the x of the first ASCII glyph: ten address cells, three cells per byte, then one
    // gap cell, which adds up to 3 × bytesPerRow + 11 cells.
    const std::int64_t glyph = (3 * bytesPerRow + 11) * std::int64_t{cells.width};

    // Points at the middle of the first glyph, in row 0.
    view.UpdateByteTip(glyph + cells.width / 2, cells.height / 2);
    EXPECT_EQ(view.ByteTipText().toStdString(), "Byte 0 = 97 0x61 'a'");
    EXPECT_EQ(s.shared.lastTipByte, 0);

    view.UpdateByteTip(glyph + cells.width + 1, cells.height / 2);
    EXPECT_EQ(view.ByteTipText().toStdString(), "Byte 1 = 98 0x62 'b'");
    EXPECT_EQ(s.shared.lastTipByte, 1);

    // Elsewhere inside the same byte's cell nothing is built again.
    const QString built = view.ByteTipText();
    // Aims at the bottom-right pixel of the second glyph's cell, which is still byte 1.
    view.UpdateByteTip(glyph + 2 * cells.width - 1, cells.height - 1);
    // Sharing the same QString data shows that the text was kept rather than built again.
    EXPECT_TRUE(view.ByteTipText().isSharedWith(built));
    EXPECT_EQ(s.shared.lastTipByte, 1);

    // Left of the hexadecimal cells the tip goes.
    view.UpdateByteTip(cells.width, cells.height / 2);
    // x = one cell width lies inside the address column, so the tip text empties and lastTipByte
    // becomes -1.
    EXPECT_TRUE(view.ByteTipText().isEmpty());
    EXPECT_EQ(s.shared.lastTipByte, -1);

    // Behind the last byte of the row nothing is hit either.
    view.UpdateByteTip(glyph + 5 * cells.width, cells.height / 2);
    // Five cells past the first glyph is beyond the row's third and last byte.
    EXPECT_TRUE(view.ByteTipText().isEmpty());

    // The resting pointer shows the tip; a key hides it until the pointer
    // moves again.
    const QPoint onA(static_cast<int>(glyph + cells.width / 2), cells.height / 2);
    view.UpdateByteTip(onA.x(), onA.y());
    // Sends the ToolTip help event that Qt delivers when the pointer rests over the viewport.
    const auto rest = [&] {
        QHelpEvent help(QEvent::ToolTip, onA, view.viewport()->mapToGlobal(onA));
        QCoreApplication::sendEvent(view.viewport(), &help);
    };
    rest();
    const CToolTipCtrlEx& tip = view.ByteTip();
    ASSERT_TRUE(tip.IsVisible());
    EXPECT_EQ(tip.Window()->text(), view.ByteTipText());
    // Pale yellow, in the display font.
    EXPECT_EQ(tip.Window()->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xD0));
    EXPECT_EQ(tip.Window()->font().family(), s.shared.Font().Font().family());
    EXPECT_EQ(tip.Window()->font().pointSizeF(), s.shared.Font().Font().pointSizeF());
    // A key press hides the tip and keeps it hidden for later rests until UpdateByteTip sees a new
    // pointer position.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&view, &key);
    EXPECT_FALSE(tip.IsVisible());
    rest();
    EXPECT_FALSE(tip.IsVisible()) << "typed: no tip while the pointer rests";
    // A one-pixel move within the same byte is enough to allow the tip again.
    view.UpdateByteTip(onA.x() + 1, onA.y());
    rest();
    EXPECT_TRUE(tip.IsVisible());
    EXPECT_EQ(tip.Window()->text(), view.ByteTipText());

    // A tip that is up follows the pointer to the next byte.
    view.UpdateByteTip(glyph + cells.width + 1, cells.height / 2);
    // While the tip is visible, moving to another byte updates its text immediately, with no new
    // rest needed.
    EXPECT_EQ(tip.Window()->text().toStdString(), "Byte 1 = 98 0x62 'b'");
}

}  // namespace
}  // namespace analyzer
