/*
 * Draws a byte store as rows of an address, hexadecimal cells and ASCII cells, and keeps a caret,
 * an anchor and an active end as row and column positions into that store. The scroll position is
 * held as 64-bit pixel offsets that the int scroll bars mirror in scaled units, and ScrollTo is
 * where offsets are clamped, pixels moved and the bars synced. ComputeBytesPerRow takes the row
 * width from the options or from the viewport, hands it to the store and rebuilds the rows,
 * carrying positions across as byte indexes. Document hints in OnUpdate drive relayout and
 * following the newest data, and painting gathers glyphs into three inks, one per text colour,
 * before drawing them.
 */
#include "analyzer/ui/views/trz_view.h"

#include "analyzer/document/trz_doc.h"
#include "platform/mfc/qt/qt_messages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace analyzer {
namespace {

// Scroll bars count in int; stores taller than this scroll in coarser units.
constexpr std::int64_t kBarLimit = std::int64_t{1} << 30;

// Reads red from the low byte, green from the next and blue from the third, ignoring the top byte;
// 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
QColor FromColorRef(std::uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Turns 64-bit hit-test results into int32 positions; a row of 5,000,000,000 becomes
// 1,073,741,823.
std::int32_t Saturate(std::int64_t value)
{
    // Half the range, so that a step of one row or a page cannot overflow.
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max() / 2;
    return static_cast<std::int32_t>(std::clamp(value, -limit, limit));
}

// Bounds pixel coordinates handed to QRect to plus or minus 16,777,216, so the rect of a caret or
// selection scrolled far away still fits in an int.
int ClampToInt(std::int64_t value)
{
    constexpr std::int64_t limit = 1 << 24;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

}  // namespace

// One colour's share of a paint pass: the glyph indexes and their baseline positions, which go
// together into one QGlyphRun, and the boxes tinted behind control-form bytes. Add keeps the glyph
// and position lists the same length, which QGlyphRun needs.
struct CTrzView::Ink {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    std::vector<QRectF> boxes;

    void Clear()
    {
        glyphs.clear();
        positions.clear();
        boxes.clear();
    }
    void Add(quint32 glyph, qreal x, qreal baseline)
    {
        glyphs.append(glyph);
        positions.append(QPointF(x, baseline));
    }
};

CTrzView::CTrzView(QWidget* parent, DataViewShared& shared, platform::mfc::TimerHost* timers)
    : QAbstractScrollArea(parent),
      shared_(shared),
      ownTimers_(timers ? nullptr
                        : std::make_unique<platform::mfc::QtTimers>([this](unsigned id) { OnTimer(id); })),
      timers_(timers ? *timers : *ownTimers_),
      inks_(std::make_unique<std::array<Ink, 3>>())
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills its whole clip rectangle itself, so Qt need not erase the background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    // Moves without a button held bring the byte tips.
    viewport()->setMouseTracking(true);
    // The tip asks for its text when it shows and gets whatever tipText_ holds, whatever the
    // point.
    tip_.Create(viewport(), [this](QPoint) { return tipText_; });
    // Pale yellow, in the display font (set with each tip's text).
    tip_.SetBackground(QColor(0xFF, 0xFF, 0xD0));
    tip_.Enable(true);
    MeasureFont();
    RefreshDisplayFlags();
    // caretHalf_ true puts the caret on the ASCII half, the only half the ASCII-only format has.
    caretHalf_ = format_ == FORMAT_ASCII;
    // Automatic width fits rows to the viewport, so only a fixed width can need a horizontal bar.
    setHorizontalScrollBarPolicy(shared_.FixedWidth() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        const Qt::Orientation orientation = bar->orientation();
        // actionTriggered comes before the bar applies the action; setting the slider position
        // back to the current value cancels Qt's own jump, so only the stepped scroll moves. Drags
        // and other actions fall through and reach scrollContentsBy.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar, orientation](int action) {
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
            case QAbstractSlider::SliderSingleStepSub:
            case QAbstractSlider::SliderPageStepAdd:
            case QAbstractSlider::SliderPageStepSub:
                // The view walks there itself, in steps.
                bar->setSliderPosition(bar->value());
                StartSmoothScroll(orientation, action);
                break;
            default:
                break;
            }
        });
    }
    RegisterEditCommands();
}

CTrzView::~CTrzView()
{
    // Both timers are stopped so that a host which outlives the view delivers no tick for it.
    timers_.KillTimer(kScrollStepTimer);
    timers_.KillTimer(kNibbleTimer);
}

CTrzDoc* CTrzView::GetDocument() const
{
    // Null when there is no document or when it is not a CTrzDoc.
    return dynamic_cast<CTrzDoc*>(platform::mfc::CView::GetDocument());
}

CellMetrics CTrzView::Cells() const
{
    const DisplayFont& font = shared_.Font();
    return CellMetrics{font.CellWidth(), font.LineHeight()};
}

void CTrzView::MeasureFont()
{
    // The font lives in the shared state, so only the first view to get here creates it, at its
    // own DPI.
    if (!shared_.Font().IsCreated())
        shared_.CreateFont(logicalDpiY());
}

int CTrzView::FontHeightToPoints(int height) const
{
    const int dpi = logicalDpiY();
    // Turns a negative pixel height into points; a height of -16 at 96 dpi gives 12. A DPI of zero
    // gives 0 rather than a division by zero.
    return dpi > 0 ? -height * 72 / dpi : 0;
}

void CTrzView::RefreshDisplayFlags()
{
    hexAddresses_ = shared_.HexadecimalAddresses();
    format_ = shared_.DataFormat();
    // Any other format value is drawn as hexadecimal plus ASCII.
    if (format_ != FORMAT_HEX && format_ != FORMAT_ASCII)
        format_ = FORMAT_HEX_ASCII;
}

std::int32_t CTrzView::RowLength(std::int32_t row) const
{
    return GetData().GetRowLength(row);
}

std::int32_t CTrzView::LastRow() const
{
    // An empty store still reports row 0 as its last row.
    return std::max(GetData().GetRowCount() - 1, 0);
}

std::int64_t CTrzView::ClientWidth() const
{
    return viewport()->width();
}

std::int64_t CTrzView::ClientHeight() const
{
    return viewport()->height();
}

std::int64_t CTrzView::MaxScrollY() const
{
    // The product is taken in 64 bits so that row count times line height cannot overflow.
    const std::int64_t total = static_cast<std::int64_t>(GetData().GetRowCount()) * Cells().height;
    return std::max<std::int64_t>(total - ClientHeight(), 0);
}

std::int64_t CTrzView::MaxScrollX() const
{
    // Automatic width never scrolls sideways.
    if (!shared_.FixedWidth())
        return 0;
    const std::int64_t total = RowWidthCells(format_, bytesPerRow_) * Cells().width;
    return std::max<std::int64_t>(total - ClientWidth(), 0);
}

void CTrzView::ComputeBytesPerRow()
{
    RefreshDisplayFlags();
    const bool fixed = shared_.FixedWidth();
    const Qt::ScrollBarPolicy policy = fixed ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() != policy)
        setHorizontalScrollBarPolicy(policy);
    // In automatic mode nothing is computed until resizeEvent has seen a positive width.
    if (!fixed && !sized_)
        return;
    int bytes = 0;
    if (fixed) {
        bytes = shared_.FixedBytesPerRow();
    } else {
        // maximumViewportSize is the viewport with no scroll bars; the bar width and row count go
        // along so that AutomaticBytesPerRow can allow for a vertical bar.
        const QSize client = maximumViewportSize();
        const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        bytes = AutomaticBytesPerRow(format_, client.width(), client.height(), barWidth, GetData().GetRowCount(),
                                     Cells());
    }
    // A width of 0 leaves the caret at x = -1 in CaretRect.
    bytes = std::max(bytes, 0);
    const int before = bytesPerRow_;
    bytesPerRow_ = bytes;
    shared_.App().automaticRowWidth = bytes;
    // The store shown here breaks its rows at this view's width, whatever
    // other views (the send-data view, other documents' windows) publish:
    // what it shows, what the exports write and what is appended later
    // keep one width. The rows follow the width whenever it changes, not
    // only on a resize: rows wider than the view would run the hexadecimal
    // cells into the ASCII ones. Positions keep the bytes they stood on.
    CCommData& data = GetData();
    const int built = data.ViewWidth();
    data.SetViewWidth(bytes);
    // In fixed mode the width is only stored here and the rows are not rebuilt; in automatic mode
    // they are rebuilt when the width changed or the store was built at another width.
    if (!fixed && (bytes != before || built != bytes))
        RebuildKeepingPositions();
}

// Turns each of the four positions into a byte index before the rebuild and back into a row and
// column after it; with full rows, going from 16 to 8 bytes moves row 1 column 4 (index 20) to row
// 2 column 4. Clearing seenStore_ makes the next new-data hint repaint everything rather than only
// the tail.
void CTrzView::RebuildKeepingPositions()
{
    CCommData& data = GetData();
    std::int32_t caret = 0, anchor = 0, active = 0, previous = 0;
    // A position whose row has no start converts to index 0.
    RowColToIndex(caret_.row, caret_.column, caret);
    RowColToIndex(anchor_.row, anchor_.column, anchor);
    RowColToIndex(activeEnd_.row, activeEnd_.column, active);
    RowColToIndex(previousEnd_.row, previousEnd_.column, previous);
    data.RebuildRows();
    data.FindRow(caret, caret_.row, caret_.column);
    data.FindRow(anchor, anchor_.row, anchor_.column);
    data.FindRow(active, activeEnd_.row, activeEnd_.column);
    data.FindRow(previous, previousEnd_.row, previousEnd_.column);
    seenStore_ = nullptr;
    viewport()->update();
}

void CTrzView::RebuildRows()
{
    RebuildKeepingPositions();
    UpdateScrollSizes();
    PlaceCaret(false, false, false);
}

void CTrzView::UpdateScrollSizes()
{
    const CellMetrics cells = Cells();
    const std::int64_t maxY = MaxScrollY();
    const std::int64_t maxX = MaxScrollX();
    // Above 2^30 pixels each bar unit stands for several pixels: a maxY of 3*2^30+1 gives a scale
    // of 4 and a bar range of 805,306,368.
    scaleY_ = maxY > kBarLimit ? (maxY + kBarLimit - 1) / kBarLimit : 1;
    scaleX_ = maxX > kBarLimit ? (maxX + kBarLimit - 1) / kBarLimit : 1;
    // Setting ranges can move a bar's value and call scrollContentsBy; the flag keeps that scaled
    // value from being written back into the pixel offsets.
    syncingBars_ = true;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, static_cast<int>(maxY / scaleY_));
    vertical->setPageStep(static_cast<int>(
        std::max<std::int64_t>(std::max<std::int64_t>(ClientHeight() - cells.height, cells.height) / scaleY_, 1)));
    vertical->setSingleStep(static_cast<int>(std::max<std::int64_t>(cells.height / scaleY_, 1)));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, static_cast<int>(maxX / scaleX_));
    horizontal->setPageStep(static_cast<int>(
        std::max<std::int64_t>(std::max<std::int64_t>(ClientWidth() - cells.width, cells.width) / scaleX_, 1)));
    horizontal->setSingleStep(static_cast<int>(std::max<std::int64_t>(cells.width / scaleX_, 1)));
    syncingBars_ = false;
    // The offsets are clamped again to the new maxima, and the bars are set from them.
    ScrollTo(scrollX_, scrollY_);
}

void CTrzView::SyncScrollBars()
{
    syncingBars_ = true;
    verticalScrollBar()->setValue(static_cast<int>(scrollY_ / scaleY_));
    horizontalScrollBar()->setValue(static_cast<int>(scrollX_ / scaleX_));
    syncingBars_ = false;
}

bool CTrzView::ScrollTo(std::int64_t x, std::int64_t y)
{
    // Returns whether the offset changed. The bars are synced even with no change, since their
    // ranges may have moved.
    x = std::clamp<std::int64_t>(x, 0, MaxScrollX());
    y = std::clamp<std::int64_t>(y, 0, MaxScrollY());
    const std::int64_t dx = x - scrollX_;
    const std::int64_t dy = y - scrollY_;
    scrollX_ = x;
    scrollY_ = y;
    SyncScrollBars();
    if (dx == 0 && dy == 0)
        return false;
    // A move of a whole viewport or more repaints everything; a smaller one shifts the pixels and
    // Qt repaints only the uncovered strip.
    if (std::abs(dx) >= ClientWidth() || std::abs(dy) >= ClientHeight())
        viewport()->update();
    else
        viewport()->scroll(static_cast<int>(-dx), static_cast<int>(-dy));
    return true;
}

void CTrzView::scrollContentsBy(int, int)
{
    // Bar changes made by the view itself are already in the offsets.
    if (syncingBars_)
        return;
    const QScrollBar* vertical = verticalScrollBar();
    const QScrollBar* horizontal = horizontalScrollBar();
    // At the bar's end the exact maximum is used, since value times scale can fall short: a maxY
    // of 2^31+2 gives scale 3 and range 715,827,883, and 715,827,883*3 is one pixel short.
    const std::int64_t y =
        vertical->value() >= vertical->maximum() ? MaxScrollY() : std::int64_t{vertical->value()} * scaleY_;
    const std::int64_t x =
        horizontal->value() >= horizontal->maximum() ? MaxScrollX() : std::int64_t{horizontal->value()} * scaleX_;
    ScrollTo(x, y);
}

// Splits a line or page scroll into lineScrollSteps_ or pageScrollSteps_ equal steps plus a
// remainder, makes the first at once and the rest on kScrollStepTimer; a 700-pixel page in 8 steps
// moves 87 eight times, then 4.
void CTrzView::StartSmoothScroll(Qt::Orientation orientation, int action)
{
    // A request that comes while steps still run first finishes those.
    while (ScrollStep()) {
    }
    timers_.KillTimer(kScrollStepTimer);
    const CellMetrics cells = Cells();
    const bool vertical = orientation == Qt::Vertical;
    const bool line = action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderSingleStepSub;
    const bool add = action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderPageStepAdd;
    std::int64_t amount = 0;
    if (line)
        amount = vertical ? cells.height : cells.width;
    else if (vertical)
        amount = std::max<std::int64_t>(ClientHeight() - cells.height, cells.height);
    else
        amount = std::max<std::int64_t>(ClientWidth() - cells.width, cells.width);
    const int steps = line ? lineScrollSteps_ : pageScrollSteps_;
    smooth_.orientation = orientation;
    smooth_.sign = add ? 1 : -1;
    smooth_.step = amount / steps;
    // When the amount is smaller than the step count the step is 0, no steps are counted, and the
    // whole amount goes as the remainder in one move.
    smooth_.stepsLeft = smooth_.step > 0 ? steps : 0;
    smooth_.remainder = amount - smooth_.step * smooth_.stepsLeft;
    // The timer starts only if the first move happened and something remains.
    if (ScrollStep() && (smooth_.stepsLeft > 0 || smooth_.remainder > 0))
        timers_.SetTimer(kScrollStepTimer, stepInterval_);
}

// Hands out the equal steps first, then the remainder. Returns false when nothing is left or the
// move hits an edge; an edge also drops everything left, which ends both the drain loop and the
// timer.
bool CTrzView::ScrollStep()
{
    std::int64_t delta = 0;
    if (smooth_.stepsLeft > 0) {
        delta = smooth_.step;
        --smooth_.stepsLeft;
    } else if (smooth_.remainder > 0) {
        delta = smooth_.remainder;
        smooth_.remainder = 0;
    } else {
        return false;
    }
    delta *= smooth_.sign;
    const bool moved = smooth_.orientation == Qt::Vertical ? ScrollTo(scrollX_, scrollY_ + delta)
                                                            : ScrollTo(scrollX_ + delta, scrollY_);
    if (!moved) {
        smooth_.stepsLeft = 0;
        smooth_.remainder = 0;
    }
    return moved;
}

void CTrzView::OnTimer(unsigned id)
{
    if (id == kNibbleTimer) {
        // The half-typed byte keeps its one digit as its value.
        timers_.KillTimer(kNibbleTimer);
        nibbleComplete_ = true;
        return;
    }
    if (id != kScrollStepTimer)
        return;
    // The timer stops after the last piece or at an edge.
    if (!ScrollStep() || (smooth_.stepsLeft == 0 && smooth_.remainder == 0))
        timers_.KillTimer(kScrollStepTimer);
}

void CTrzView::ScrollLines(int lines)
{
    // Negative counts scroll up; ScrollTo clamps at both ends.
    ScrollTo(scrollX_, scrollY_ + std::int64_t{lines} * Cells().height);
}

// A row past the end becomes the last row, and the column is clamped to 0 through the row's
// length, so a column beyond a row gives the index just after its last byte. When GetRowStart
// fails, false is returned and index keeps the caller's value.
bool CTrzView::RowColToIndex(std::int32_t row, std::int32_t column, std::int32_t& index) const
{
    const CCommData& data = GetData();
    if (row >= data.GetRowCount())
        row = data.GetRowCount() - 1;
    std::int32_t start = 0;
    if (!data.GetRowStart(row, start))
        return false;
    index = start + std::clamp(column, 0, data.GetRowLength(row));
    return true;
}

// first and end are byte indexes, with end just past the last selected byte, so equal values mean
// no selection. Always returns true.
bool CTrzView::GetSelection(std::int32_t& first, std::int32_t& end) const
{
    std::int32_t anchor = 0;
    std::int32_t active = 0;
    RowColToIndex(anchor_.row, anchor_.column, anchor);
    RowColToIndex(activeEnd_.row, activeEnd_.column, active);
    first = std::min(anchor, active);
    end = std::max(anchor, active);
    return true;
}

void CTrzView::ClampPosition(Position& position) const
{
    const std::int32_t rows = GetData().GetRowCount();
    // With no rows every position falls back to the origin.
    if (rows <= 0) {
        position = Position{};
        return;
    }
    position.row = std::clamp(position.row, 0, rows - 1);
    // The column may equal the row's length, the place just after its last byte.
    position.column = std::clamp(position.column, 0, RowLength(position.row));
}

QRect CTrzView::CaretRect() const
{
    const CellMetrics cells = Cells();
    // With no row width yet, the caret sits at x = -1.
    const std::int64_t x = bytesPerRow_ == 0
                               ? -1
                               : CaretCell(format_, bytesPerRow_, caret_.column, caretHalf_) * cells.width - scrollX_ - 1;
    const std::int64_t y = std::int64_t{caret_.row} * cells.height - scrollY_;
    return QRect(ClampToInt(x), ClampToInt(y), 2, cells.height);
}

void CTrzView::UpdateCaretRect(const QRect& before)
{
    viewport()->update(before);
    viewport()->update(CaretRect());
}

// First brings caret_ back onto a row after a move that may have left it. Past a row's end it goes
// to the next row, at column 1 with wrapColumn and 0 without; before column 0 it goes to the end
// of the previous row. On request it then scrolls by whole rows and cells until the caret's cell
// shows, and repaints the old and new caret.
void CTrzView::PlaceCaret(bool scrollVertically, bool scrollHorizontally, bool wrapColumn)
{
    const QRect before = CaretRect();
    const std::int32_t rows = GetData().GetRowCount();
    Position p = caret_;
    if (p.column > RowLength(p.row)) {
        ++p.row;
        p.column = wrapColumn ? 1 : 0;
    } else if (p.column < 0) {
        if (p.row > 0) {
            --p.row;
            p.column = RowLength(p.row);
        } else {
            p.column = 0;
        }
    }
    // Past the last row, the caret goes to the end of the last row.
    if (p.row >= rows) {
        p.row = rows - 1;
        p.column = RowLength(p.row);
    }
    if (p.row < 0)
        p.row = 0;
    // Whatever the steps above left, the caret stands inside the store.
    ClampPosition(p);
    caret_ = p;

    const CellMetrics cells = Cells();
    std::int64_t x = scrollX_;
    std::int64_t y = scrollY_;
    if (scrollVertically) {
        const std::int64_t top = std::int64_t{caret_.row} * cells.height;
        const std::int64_t bottom = top + cells.height;
        if (bottom > y + ClientHeight()) {
            // Rounds up to whole rows: with 20-pixel rows, a row ending 5 pixels below the edge
            // scrolls 20 pixels.
            const std::int64_t lines = (bottom - (y + ClientHeight()) + cells.height - 1) / cells.height;
            y += lines * cells.height;
        } else if (top < y) {
            y = top;
        }
    }
    if (scrollHorizontally) {
        const std::int64_t left = CaretCell(format_, bytesPerRow_, caret_.column, caretHalf_) * cells.width;
        if (left + cells.width > x + ClientWidth()) {
            const std::int64_t steps = (left + cells.width - (x + ClientWidth()) + cells.width - 1) / cells.width;
            x += steps * cells.width;
        } else if (left < x) {
            x = left;
        }
        // Column 0 scrolls fully left, so the address shows with it.
        if (caret_.column == 0)
            x = 0;
    }
    ScrollTo(x, y);
    UpdateCaretRect(before);
}

// Repaints only the part of rows first through last, inclusive, that lies inside the viewport.
void CTrzView::InvalidateRows(std::int32_t first, std::int32_t last)
{
    const CellMetrics cells = Cells();
    const std::int64_t top = std::int64_t{first} * cells.height - scrollY_;
    const std::int64_t bottom = (std::int64_t{last} + 1) * cells.height - scrollY_;
    const std::int64_t visibleTop = std::max<std::int64_t>(top, 0);
    const std::int64_t visibleBottom = std::min<std::int64_t>(bottom, ClientHeight());
    if (visibleTop < visibleBottom)
        viewport()->update(QRect(0, static_cast<int>(visibleTop), viewport()->width(),
                                 static_cast<int>(visibleBottom - visibleTop)));
}

// Repaints what moving the active end from previousEnd_ to row and column changed. When the shared
// state says a selection was shown and now there is none, the whole viewport repaints to clear it.
// Otherwise it repaints the span between the old and new end: on one row, the cells from the low
// column to the high one; across rows, those whole rows. Last it records selectionShown and
// previousEnd_.
void CTrzView::InvalidateSelectionChange(std::int32_t row, std::int32_t column)
{
    std::int32_t first = 0;
    std::int32_t end = 0;
    GetSelection(first, end);
    // selectionShown lives in the shared state, not in the view.
    if (shared_.selectionShown && first == end) {
        viewport()->update();
    } else {
        std::int32_t before = 0;
        std::int32_t now = 0;
        RowColToIndex(previousEnd_.row, previousEnd_.column, before);
        RowColToIndex(row, column, now);
        if (before != now) {
            const CCommData& data = GetData();
            Position low;
            Position high;
            data.FindRow(std::min(before, now), low.row, low.column);
            data.FindRow(std::max(before, now), high.row, high.column);
            if (low.row == high.row) {
                const CellMetrics cells = Cells();
                const std::int64_t left =
                    format_ == FORMAT_ASCII ? AsciiCell(format_, bytesPerRow_, low.column) : HexCell(low.column);
                const std::int64_t right = format_ == FORMAT_HEX ? HexCell(high.column) + 3
                                                                 : AsciiCell(format_, bytesPerRow_, high.column) + 1;
                const std::int64_t y = std::int64_t{low.row} * cells.height - scrollY_;
                viewport()->update(QRect(ClampToInt(left * cells.width - scrollX_ - 1), ClampToInt(y),
                                         ClampToInt((right - left) * cells.width + 2), cells.height));
            } else {
                InvalidateRows(low.row, high.row);
            }
        }
    }
    shared_.selectionShown = first != end;
    previousEnd_ = Position{row, column};
}

// The keyboard path: ends any half-typed byte, brings the caret onto the store and into view, and
// moves the active end with it. Without extend the anchor follows, which collapses the selection.
void CTrzView::MoveCaret(const Position& position, bool extend)
{
    EndHalfTypedByte();
    caret_ = position;
    PlaceCaret(true, true, false);
    activeEnd_ = caret_;
    if (!extend)
        anchor_ = caret_;
    InvalidateSelectionChange(activeEnd_.row, activeEnd_.column);
}

bool CTrzView::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const CellMetrics cells = Cells();
    // A page is one row less than the rows that fit, but at least 1; 400 pixels of 20-pixel rows
    // give 19.
    const std::int32_t pageRows = static_cast<std::int32_t>(std::max<std::int64_t>(ClientHeight() / cells.height - 1, 1));
    Position p = caret_;
    // How the key changes whether the view follows new data, judged on
    // the row the caret lands on.
    enum class Follow { Keep, OffUnlessLast, OnWhenLast, Off, On };
    Follow follow = Follow::Keep;
    switch (key) {
    case Qt::Key_Left:
        --p.column;
        follow = Follow::OffUnlessLast;
        break;
    case Qt::Key_Right:
        ++p.column;
        follow = Follow::OnWhenLast;
        break;
    case Qt::Key_Up:
        // Ctrl+Up scrolls one row and moves the caret up only if its row now ends below the view.
        if (ctrl) {
            ScrollLines(-1);
            if (std::int64_t{p.row} * cells.height + cells.height > scrollY_ + ClientHeight())
                --p.row;
        } else {
            --p.row;
        }
        follow = Follow::Off;
        break;
    case Qt::Key_Down:
        if (ctrl) {
            // Ctrl+Down scrolls one row and moves the caret down only if its row now starts above
            // the view.
            ScrollLines(1);
            if (std::int64_t{p.row} * cells.height < scrollY_)
                ++p.row;
        } else {
            ++p.row;
        }
        follow = Follow::OnWhenLast;
        break;
    case Qt::Key_PageUp:
        p.row -= pageRows;
        follow = Follow::Off;
        break;
    case Qt::Key_PageDown:
        p.row += pageRows;
        follow = Follow::OnWhenLast;
        break;
    case Qt::Key_Home:
        p.column = 0;
        if (ctrl) {
            p.row = 0;
            follow = Follow::Off;
        }
        break;
    case Qt::Key_End:
        if (ctrl) {
            // Ctrl+End goes to the end of the last row and switches following on; End alone goes
            // to the end of the current row.
            p.row = LastRow();
            follow = Follow::On;
        }
        p.column = RowLength(p.row);
        break;
    case Qt::Key_Backspace:
        // Backspace and Delete return here, so they neither move the caret nor change following.
        return DeleteBackward();
    case Qt::Key_Delete:
        return DeleteForward();
    case Qt::Key_Tab:
        RefreshDisplayFlags();
        // Outside hexadecimal plus ASCII, Tab returns false and goes on to the typed-character
        // path in keyPressEvent.
        if (format_ != FORMAT_HEX_ASCII)
            return false;
        EndHalfTypedByte();
        caretHalf_ = !caretHalf_;
        viewport()->update();
        return true;
    default:
        return false;
    }
    MoveCaret(p, shift);
    // The follow rules are judged on the row after PlaceCaret has brought the caret onto the
    // store.
    const bool onLastRow = caret_.row >= LastRow();
    switch (follow) {
    case Follow::Keep:
        break;
    case Follow::OffUnlessLast:
        if (!onLastRow)
            followEnd_ = false;
        break;
    case Follow::OnWhenLast:
        if (onLastRow)
            followEnd_ = true;
        break;
    case Follow::Off:
        followEnd_ = false;
        break;
    case Follow::On:
        followEnd_ = true;
        break;
    }
    return true;
}

// Turns a viewport point into a row and column in content pixels and fails on an empty store. The
// result is not clamped to the store: callers rely on RowColToIndex or PlaceCaret for that.
bool CTrzView::HitTest(QPoint point, Position& position, bool& asciiHalf) const
{
    if (GetData().GetCount() == 0)
        return false;
    const Hit hit = analyzer::HitTest(format_, bytesPerRow_, Cells(), point.x() + scrollX_, point.y() + scrollY_);
    position = Position{Saturate(hit.row), Saturate(hit.column)};
    asciiHalf = hit.asciiHalf;
    return true;
}

bool CTrzView::IsInSelection(QPoint point) const
{
    Position position;
    bool half = false;
    std::int32_t index = 0;
    if (!HitTest(point, position, half) || !RowColToIndex(position.row, position.column, index))
        return false;
    std::int32_t first = 0;
    std::int32_t end = 0;
    GetSelection(first, end);
    // The bounds are strict, so a press at the very start or end of the selection counts as
    // outside and places the caret at once.
    return first < index && index < end;
}

// The mouse path: unlike MoveCaret it does not scroll and repaints the whole viewport. Following
// is switched on only when the click lands on the last row.
void CTrzView::ClickAt(QPoint point, bool shift)
{
    Position position;
    bool half = false;
    if (!HitTest(point, position, half))
        return;
    EndHalfTypedByte();
    if (format_ == FORMAT_HEX_ASCII)
        caretHalf_ = half;
    caret_ = position;
    // Shift keeps the anchor, extending the selection to the click.
    if (!shift)
        anchor_ = position;
    activeEnd_ = position;
    PlaceCaret(false, false, false);
    std::int32_t first = 0;
    std::int32_t end = 0;
    GetSelection(first, end);
    shared_.selectionShown = first != end;
    previousEnd_ = activeEnd_;
    viewport()->update();
    followEnd_ = caret_.row >= GetData().GetRowCount() - 1;
}

void CTrzView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    RefreshDisplayFlags();
    mouseDown_ = true;
    dragStarted_ = false;
    pressPoint_ = event->position().toPoint();
    // A press inside the selection waits for the release to place the caret, so that it can still
    // become a drag.
    pressedInSelection_ = IsInSelection(pressPoint_);
    if (!pressedInSelection_)
        ClickAt(pressPoint_, event->modifiers() & Qt::ShiftModifier);
}

void CTrzView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The tip follows every move, with or without a button, in content pixels.
    UpdateByteTip(point.x() + scrollX_, point.y() + scrollY_);
    if (mouseDown_ && pressedInSelection_) {
        // A press inside the selection drags it once the pointer leaves a
        // small zone around the press point.
        const QPoint moved = event->position().toPoint() - pressPoint_;
        if (!dragStarted_ && moved.manhattanLength() >= QApplication::startDragDistance()) {
            // The drag runs its own event loop: nothing of the view is
            // touched after it.
            dragStarted_ = true;
            mouseDown_ = false;
            pressedInSelection_ = false;
            StartDrag(pressPoint_);
        }
        return;
    }
    // What remains is a left-button drag that extends the selection.
    if (!mouseDown_ || pressedInSelection_ || GetData().GetCount() == 0)
        return;
    Position position;
    bool half = false;
    if (!HitTest(event->position().toPoint(), position, half))
        return;
    std::int32_t now = 0;
    std::int32_t active = 0;
    RowColToIndex(position.row, position.column, now);
    RowColToIndex(activeEnd_.row, activeEnd_.column, active);
    // A move within the same byte index changes nothing and repaints nothing.
    if (now == active)
        return;
    caret_ = position;
    activeEnd_ = position;
    // No scrolling here: a drag past the edge does not scroll the view.
    PlaceCaret(false, false, false);
    InvalidateSelectionChange(activeEnd_.row, activeEnd_.column);
}

void CTrzView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The right button only takes focus; the menu comes from contextMenuEvent.
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A click inside the selection that did not drag it places the caret
    // when the button comes up.
    if (mouseDown_ && pressedInSelection_ && !dragStarted_)
        ClickAt(event->position().toPoint(), event->modifiers() & Qt::ShiftModifier);
    mouseDown_ = false;
    pressedInSelection_ = false;
}

bool CTrzView::viewportEvent(QEvent* event)
{
    // The tip sees viewport events first, and an event it takes goes no further.
    if (tip_.RelayEvent(event))
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

void CTrzView::keyPressEvent(QKeyEvent* event)
{
    tip_.RelayEvent(event);
    if (KeyDown(event->key(), event->modifiers()))
        return;
    const QString text = event->text();
    // Only a single character without Ctrl or Alt goes to CharTyped; an ignored key passes on to
    // the parent.
    if (text.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && CharTyped(text.at(0).unicode()))
        return;
    event->ignore();
}

void CTrzView::EndHalfTypedByte()
{
    timers_.KillTimer(kNibbleTimer);
    // The next digit then starts a new byte.
    nibbleComplete_ = true;
}

bool CTrzView::focusNextPrevChild(bool next)
{
    // Tab moves the caret between the halves when there are two.
    RefreshDisplayFlags();
    // Returning false keeps Tab in the view so KeyDown can switch halves.
    if (format_ == FORMAT_HEX_ASCII)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void CTrzView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret is drawn only while the view has focus, so its rect repaints on each focus change.
    viewport()->update(CaretRect());
}

void CTrzView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update(CaretRect());
}

void CTrzView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Once true, sized_ stays true and lets automatic widths be computed.
    if (viewport()->width() > 0)
        sized_ = true;
    ComputeBytesPerRow();
    UpdateScrollSizes();
}

void CTrzView::ClearData()
{
    GetData().RemoveAll();
    // After a clear the view follows whatever data comes next.
    followEnd_ = true;
    caret_ = anchor_ = activeEnd_ = previousEnd_ = Position{};
    UpdateScrollSizes();
    viewport()->update();
}

void CTrzView::GoToStart()
{
    caret_ = anchor_ = activeEnd_ = previousEnd_ = Position{};
    ScrollTo(0, 0);
    // Going to the start stops following the end.
    followEnd_ = false;
    viewport()->update();
}

void CTrzView::OnUpdate(platform::mfc::CView*, int hint)
{
    // Negative hints only tell the title listener and repaint nothing.
    if (hint < 0) {
        if (titleListener_)
            titleListener_();
        return;
    }
    const CCommData& data = GetData();
    switch (hint) {
    case CTrzDoc::HINT_LAYOUT:
        ComputeBytesPerRow();
        UpdateScrollSizes();
        PlaceCaret(true, true, false);
        break;
    case CTrzDoc::HINT_FONT:
        shared_.CreateFont(logicalDpiY());
        ComputeBytesPerRow();
        UpdateScrollSizes();
        PlaceCaret(true, true, false);
        break;
    case CTrzDoc::HINT_FORMAT:
        RefreshDisplayFlags();
        caretHalf_ = format_ == FORMAT_ASCII;
        ComputeBytesPerRow();
        UpdateScrollSizes();
        PlaceCaret(true, true, false);
        break;
    case CTrzDoc::HINT_NEW_DATA: {
        // New data is appended: only the rows from the last one seen on
        // change, unless the store was swapped, emptied or rebuilt.
        const bool grew =
            &data == seenStore_ && data.GetCount() >= seenCount_ && data.GetRowCount() >= seenRows_;
        // The last row seen may have taken new bytes, so repainting starts there; 10 rows seen and
        // 12 now repaint rows 9 through 11.
        const std::int32_t firstChanged = std::max(seenRows_ - 1, 0);
        UpdateScrollSizes();
        // Following moves the caret to the end of the last row and scrolls only vertically.
        if (shared_.Autoscroll() && followEnd_) {
            caret_ = Position{LastRow(), RowLength(LastRow())};
            PlaceCaret(true, false, false);
        }
        if (grew)
            InvalidateRows(firstChanged, data.GetRowCount() - 1);
        else
            viewport()->update();
        seenStore_ = &data;
        seenCount_ = data.GetCount();
        seenRows_ = data.GetRowCount();
        return;
    }
    default:
        break;
    }
    // Every other hint records the store's state and repaints everything.
    seenStore_ = &data;
    seenCount_ = data.GetCount();
    seenRows_ = data.GetRowCount();
    viewport()->update();
}

void CTrzView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect clip = event->rect();
    // The background is filled before the font check, so nothing stale shows while there is no
    // font.
    painter.fillRect(clip, palette().color(QPalette::Base));
    if (!shared_.Font().IsCreated())
        return;
    RefreshDisplayFlags();
    // The selection is read once per paint into fields that DrawRow uses for each row.
    GetSelection(selectionFirst_, selectionEnd_);
    DrawRows(painter, clip);
    if (hasFocus())
        painter.fillRect(CaretRect(), palette().color(QPalette::Text));
}

// A first pass over the rows gathers selection rectangles and, per ink, glyphs and boxes; then the
// layers are painted: active and inactive selections, then for each ink its boxes in a tint with
// alpha 0x40 and one glyph run. Inks are indexed by TextColour and inkColours is indexed the same
// way, so its order must follow TextColour's.
void CTrzView::DrawRows(QPainter& painter, const QRect& clip)
{
    for (Ink& ink : *inks_)
        ink.Clear();
    activeSelection_.clear();
    inactiveSelection_.clear();
    paintClip_ = clip;
    const CellMetrics cells = Cells();
    const std::int64_t first = FloorDiv(clip.top() + scrollY_, cells.height);
    // QRect's bottom is inclusive, and the last row is capped at the store's last row.
    const std::int64_t last =
        std::min<std::int64_t>(FloorDiv(clip.bottom() + scrollY_, cells.height), GetData().GetRowCount() - 1);
    for (std::int64_t row = std::max<std::int64_t>(first, 0); row <= last; ++row)
        DrawRow(static_cast<std::int32_t>(row), row * cells.height - scrollY_);

    const AppColours& colours = shared_.Colours();
    for (const QRectF& rect : activeSelection_)
        painter.fillRect(rect, FromColorRef(colours.backgroundSelectedActive));
    for (const QRectF& rect : inactiveSelection_)
        painter.fillRect(rect, FromColorRef(colours.backgroundSelectedInactive));
    const QColor inkColours[3] = {FromColorRef(colours.textSent), FromColorRef(colours.textRecived),
                                  FromColorRef(colours.textInfo)};
    const QRawFont& raw = shared_.Font().Raw();
    for (std::size_t i = 0; i < inks_->size(); ++i) {
        Ink& ink = (*inks_)[i];
        QColor tint = inkColours[i];
        tint.setAlpha(0x40);
        for (const QRectF& box : ink.boxes)
            painter.fillRect(box, tint);
        if (ink.glyphs.isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(ink.glyphs);
        run.setPositions(ink.positions);
        painter.setPen(inkColours[i]);
        // The positions are already viewport coordinates, so the run is drawn at the origin.
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}

// Adds one row's address, hexadecimal cells and ASCII cells to the inks, reading only the bytes
// whose cells meet the clip rectangle, and pushes this row's part of the selection.
void CTrzView::DrawRow(std::int32_t row, std::int64_t y)
{
    const CCommData& data = GetData();
    std::int32_t start = 0;
    if (!data.GetRowStart(row, start))
        return;
    const DisplayFont& font = shared_.Font();
    const std::int64_t w = font.CellWidth();
    const qreal top = static_cast<qreal>(y);
    const qreal baseline = top + font.Ascent();
    const qreal h = font.LineHeight();
    const auto cellX = [&](std::int64_t cell) { return static_cast<qreal>(cell * w - scrollX_); };
    Ink& info = (*inks_)[static_cast<std::size_t>(TextColour::Info)];

    // FormatAddress fills exactly eight characters with no terminator; 'x' becomes the letter
    // glyph, and anything else is read as a digit or an upper-case hexadecimal letter.
    char address[8];
    FormatAddress(address, start, hexAddresses_);
    for (int i = 0; i < 8; ++i) {
        const char c = address[i];
        const quint32 glyph = c == 'x' ? font.LetterXGlyph()
                                       : font.DigitGlyph(c >= 'A' ? c - 'A' + 10 : c - '0');
        info.Add(glyph, cellX(i), baseline);
    }

    // Only the columns inside the clip rectangle are read and drawn, so a
    // long row costs what shows of it.
    const std::int32_t length = data.GetRowLength(row);
    if (length <= 0)
        return;
    // Clip bounds in content pixels, with right exclusive.
    const std::int64_t left = paintClip_.left() + scrollX_;
    const std::int64_t right = paintClip_.right() + 1 + scrollX_;
    const bool hex = format_ != FORMAT_ASCII;
    const bool ascii = format_ != FORMAT_HEX;
    std::int64_t low = length;
    std::int64_t high = -1;
    std::int64_t hexLow = 0, hexHigh = -1, asciiLow = 0, asciiHigh = -1;
    if (hex) {
        // Hexadecimal columns are taken as three cells wide after a lead of twelve cells; with
        // 8-pixel cells, a left of 200 gives floor(104 / 24) = column 4.
        hexLow = std::max<std::int64_t>(FloorDiv(left - 12 * w, 3 * w), 0);
        hexHigh = std::min<std::int64_t>(FloorDiv(right, 3 * w), length - 1);
        if (hexLow <= hexHigh) {
            low = std::min(low, hexLow);
            high = std::max(high, hexHigh);
        }
    }
    if (ascii) {
        const std::int64_t origin = AsciiCell(format_, bytesPerRow_, 0);
        // One extra column on the left catches a character cut by the clip edge.
        asciiLow = std::max<std::int64_t>(FloorDiv(left, w) - origin - 1, 0);
        asciiHigh = std::min<std::int64_t>(FloorDiv(right, w) - origin, length - 1);
        if (asciiLow <= asciiHigh) {
            low = std::min(low, asciiLow);
            high = std::max(high, asciiHigh);
        }
    }
    // The clip misses both halves of this row.
    if (low > high)
        return;
    const std::int32_t count = static_cast<std::int32_t>(high - low + 1);
    // The buffers only grow and are reused for every row.
    if (rowBytes_.size() < static_cast<std::size_t>(count)) {
        rowBytes_.resize(static_cast<std::size_t>(count));
        rowAttributes_.resize(static_cast<std::size_t>(count));
    }
    // One copy covers the column range of both halves, from low to high.
    if (!data.CopyDataAndAttrs(start + static_cast<std::int32_t>(low), rowBytes_.data(), rowAttributes_.data(), count))
        return;

    // The selected part of the row, one rectangle per half.
    const std::int64_t selectedLow = std::max<std::int64_t>(std::int64_t{selectionFirst_} - start, 0);
    const std::int64_t selectedHigh = std::min<std::int64_t>(std::int64_t{selectionEnd_} - start, length);
    if (selectedLow < selectedHigh) {
        // The half holding the caret gets the active selection colour and the other half the
        // inactive one.
        const bool caretInAscii = CaretOnGlyphs();
        if (hex) {
            const QRectF rect(cellX(HexCell(selectedLow)), top, static_cast<qreal>(3 * w * (selectedHigh - selectedLow)), h);
            (caretInAscii ? inactiveSelection_ : activeSelection_).push_back(rect);
        }
        if (ascii) {
            const QRectF rect(cellX(AsciiCell(format_, bytesPerRow_, selectedLow)), top,
                              static_cast<qreal>(w * (selectedHigh - selectedLow)), h);
            (caretInAscii ? activeSelection_ : inactiveSelection_).push_back(rect);
        }
    }

    for (std::int64_t i = hexLow; i <= hexHigh; ++i) {
        // The buffer starts at column low, so i - low indexes it.
        const std::uint8_t byte = rowBytes_[static_cast<std::size_t>(i - low)];
        const DataAttr attribute = rowAttributes_[static_cast<std::size_t>(i - low)];
        Ink& ink = (*inks_)[static_cast<std::size_t>(CellTextColour(attribute))];
        const qreal x = cellX(HexCell(i) + 1);
        // Event bytes show as two stars in hexadecimal and one in ASCII.
        if (IsEventByte(attribute)) {
            ink.Add(font.StarGlyph(), x, baseline);
            ink.Add(font.StarGlyph(), x + static_cast<qreal>(w), baseline);
        } else {
            ink.Add(font.DigitGlyph(byte >> 4), x, baseline);
            ink.Add(font.DigitGlyph(byte & 15), x + static_cast<qreal>(w), baseline);
        }
    }
    for (std::int64_t i = asciiLow; i <= asciiHigh; ++i) {
        const std::uint8_t byte = rowBytes_[static_cast<std::size_t>(i - low)];
        const DataAttr attribute = rowAttributes_[static_cast<std::size_t>(i - low)];
        Ink& ink = (*inks_)[static_cast<std::size_t>(CellTextColour(attribute))];
        const qreal x = cellX(AsciiCell(format_, bytesPerRow_, i));
        if (IsEventByte(attribute)) {
            ink.Add(font.StarGlyph(), x, baseline);
            continue;
        }
        // Bytes drawn in a control form get a tinted box, inset by one pixel, behind their glyph.
        if (DisplayFont::IsControlForm(byte))
            ink.boxes.emplace_back(x + 1, top + 1, static_cast<qreal>(w - 2), h - 2);
        ink.Add(font.ByteGlyph(byte), x, baseline);
    }
}

}  // namespace analyzer
