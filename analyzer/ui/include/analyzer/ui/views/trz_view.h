#pragma once
// CTrzView: the scroll view that shows one capture data store as rows of an
// address, hexadecimal cells and ASCII cells, with a caret that may stand in
// either half, a selection between an anchor and an active end, keyboard
// and mouse navigation and smooth scrolling. It is the base of the capture
// view and the send-data view, which say which store they show.
//
// A position is (row, column) in the store's row index; column = row length
// is the place behind the row's last byte. Painting reads only the rows on
// screen, one block per row, so its cost does not grow with the store.
#include "analyzer/document/comm_data.h"
#include "analyzer/ui/controls/tool_tip_ctrl_ex.h"
#include "analyzer/ui/print/view_printer.h"
#include "analyzer/ui/views/data_view_layout.h"
#include "analyzer/ui/views/data_view_shared.h"
#include "platform/mfc/document.h"
#include "platform/mfc/timers.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMimeData;
class QScrollBar;

namespace analyzer {

class CTrzDoc;

class CTrzView : public QAbstractScrollArea, public platform::mfc::CView {
public:
    struct Position {
        std::int32_t row = 0;
        std::int32_t column = 0;
        bool operator==(const Position&) const = default;
    };

    // The timer of the smooth scroll steps.
    static constexpr unsigned kScrollStepTimer = 1;
    // The timer that ends a half-typed byte: a second hexadecimal digit
    // within this time completes the byte, a later one starts a new byte.
    static constexpr unsigned kNibbleTimer = 5;
    static constexpr std::chrono::milliseconds kNibblePeriod{1000};

    ~CTrzView() override;

    // Whether the view shows a store the user works on.
    virtual bool HasData() const { return false; }
    // The store shown; a view without one of its own shows an empty one.
    virtual CCommData& GetData() = 0;
    const CCommData& GetData() const { return const_cast<CTrzView*>(this)->GetData(); }
    // Scroll range and steps from the rows.
    virtual void UpdateScrollSizes();
    // Empties the shown store and goes back to its start.
    virtual void ClearData();
    // Breaks the shown store's rows again under the current rules; the
    // caret and the selection stay on their bytes.
    void RebuildRows();
    // The capture document shown, or none.
    CTrzDoc* GetDocument() const;
    // The selection as byte indexes, half-open [first, end).
    bool GetSelection(std::int32_t& first, std::int32_t& end) const;

    // Hints: 1 layout, 2 font, 3 format or colours, 4 new data; negative
    // hints (the document's title changed) go to the title listener.
    void OnUpdate(platform::mfc::CView* sender, int hint) override;
    // Caret to the first byte, shown, without following new data.
    void GoToStart();
    // False when the row has no start; the column is limited to the row
    // and a row beyond the last to the last.
    bool RowColToIndex(std::int32_t row, std::int32_t column, std::int32_t& index) const;
    // Brings the caret to a position inside the store and, when asked,
    // scrolls it into sight.
    void PlaceCaret(bool scrollVertically, bool scrollHorizontally, bool wrapColumn);
    // Points of a font height in pixels on this view's screen.
    int FontHeightToPoints(int height) const;
    // Caret to a position (limited to the store) and into sight; the
    // anchor follows unless the selection is extended.
    void MoveCaret(const Position& position, bool extend);
    // A key press; true when the view handled it.
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The gap nearest to a client point; none on an empty store.
    bool HitTest(QPoint point, Position& position, bool& asciiHalf) const;
    // Whether the byte under a client point lies inside the selection.
    bool IsInSelection(QPoint point) const;
    void OnTimer(unsigned id);
    // The checksum of the selection (type 0 to 11 in menu order) into
    // result, which holds at least 2 bytes; length 0 for another type.
    void ComputeChecksum(int type, std::uint8_t* result, int& length) const;
    // What printing the view prints: its store, display flags and names.
    PrintSource GetPrintSource() const;

    // The tool tip of the byte under a content point (client point plus
    // the scroll position); hidden where no byte is.
    void UpdateByteTip(std::int64_t x, std::int64_t y);
    // The text the tip shows, empty while it is hidden.
    const QString& ByteTipText() const { return tipText_; }
    const CToolTipCtrlEx& ByteTip() const { return tip_; }

    // Drops (trz_view_drop.cpp). A drag over the view: the caret follows
    // the point without changing the selection; false when the view shows
    // no data to drop into.
    bool DragOverPosition(QPoint point);
    // Dropped bytes of a drop format (clipboard::kHexData's data, or plain
    // text, turned into bytes when it is a text of hexadecimal pairs) go in
    // at the caret as sent bytes, and the caret behind them. The point is
    // not used: the caret is where the drag left it. False when nothing
    // went in.
    bool DropData(const std::uint8_t* data, std::size_t length, QPoint point, const QString& format);

    // Editing rights. The send-data view always edits; the capture view
    // as the document settings "Delete allowed in document" and "Edit
    // allowed in document" and the terminal mode say.
    virtual bool FreeEditing() const { return false; }
    virtual bool IsTerminalMode() const { return false; }
    // Typing, Backspace and Delete.
    bool TypingAllowed() const;
    // Deleting the selection before an insertion.
    bool DeleteAllowed() const;
    // Cut, paste and dropping.
    bool EditAllowed() const;

    // Typing one character into the half of the caret; true when it was
    // taken. Hexadecimal digits build a byte in two steps, text characters
    // from 0x20 on are inserted as they are.
    virtual bool CharTyped(int character);
    // Deletes the selection and puts the caret at its start; false when
    // deleting is not allowed or nothing is selected.
    virtual bool DeleteSelection();
    void SelectAll();
    // The selection, or the whole store when nothing is selected, onto the
    // system clipboard as hex data and as text.
    void CopySelection();
    void CutSelection();
    // Inserts the clipboard's hex data, or else its text, at the caret.
    void PasteAtCaret();
    // The hex-data block and the clipboard text of count bytes from first;
    // false when they do not fit in memory or the range is not inside the
    // store.
    bool BuildClipboardData(std::int32_t first, std::int32_t count, std::string& hexData, std::string& text,
                            bool hexadecimal) const;
    // Both blocks as the data offered to the clipboard or a drag; none when
    // memory runs out (the user has been told).
    std::unique_ptr<QMimeData> MimeDataFor(std::int32_t first, std::int32_t count, bool hexadecimal) const;
    // Inserts what a clipboard or a drop offers at the caret: hex data when
    // it holds a valid block, else text; false when nothing was inserted.
    // withAttributes: hex data keeps the attributes it carries.
    bool InsertMimeData(const QMimeData& data, bool withAttributes);
    // Bytes with one attribute at the caret, the selection deleted first;
    // the caret goes behind them.
    bool InsertAtCaret(const std::uint8_t* bytes, const DataAttr* attributes, DataAttr attribute,
                       std::int32_t count);
    // Whether a byte from the ASCII table may go in: the send-data view
    // showing a message, or the capture view with "Edit allowed in
    // document" or in terminal mode.
    bool AsciiTableInsertAllowed() const;
    // Inserts the byte the ASCII table gave at the caret as a sent byte,
    // the selection deleted first; false when not allowed.
    bool InsertFromAsciiTable(std::uint8_t byte);
    // Search with the application's Find dialog: the selection is offered
    // as the pattern and the search starts at the caret.
    void FindWithDialog();
    void FindNext();
    void FindPrevious();
    // Searches for the last accepted pattern from the caret; the match
    // becomes the selection. False, with a message, when there is none.
    bool FindPattern(bool downwards);
    // The byte at the caret becomes the store's time zero.
    void SetRelTimeZero();
    // Runs a drag of the selection, offering hex data and text; point is
    // where the button went down.
    virtual void StartDrag(QPoint point);
    bool DragActive() const { return dragActive_; }

    // When the edit commands are enabled.
    bool EnableCut() const;
    bool EnableCopy() const;
    bool EnablePaste() const;
    bool EnableWhenData() const;
    bool EnableSetRelTimeZero() const;
    // Whether the half-typed byte waits for its second digit.
    bool NibbleComplete() const { return nibbleComplete_; }
    // The caret's byte index.
    std::int32_t CaretIndex() const;

    // Told when the document's title or state changes.
    void SetTitleListener(std::function<void()> listener) { titleListener_ = std::move(listener); }

    Position Caret() const { return caret_; }
    Position Anchor() const { return anchor_; }
    Position ActiveEnd() const { return activeEnd_; }
    bool CaretInAsciiHalf() const { return caretHalf_; }
    bool FollowsEnd() const { return followEnd_; }
    int BytesPerRow() const { return bytesPerRow_; }
    CellMetrics Cells() const;
    // The content pixel at the client area's top left corner.
    std::int64_t ScrollX() const { return scrollX_; }
    std::int64_t ScrollY() const { return scrollY_; }
    // The caret's rectangle in client pixels.
    QRect CaretRect() const;

protected:
    // timers: where the smooth scroll steps wait; none for the real clock.
    CTrzView(QWidget* parent, DataViewShared& shared, platform::mfc::TimerHost* timers);

    DataViewShared& Shared() const { return shared_; }
    // Paints the rows of the clip rectangle.
    void DrawRows(QPainter& painter, const QRect& clip);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Ink;
    struct SmoothScroll {
        Qt::Orientation orientation = Qt::Vertical;
        int sign = 0;
        int stepsLeft = 0;
        std::int64_t step = 0;
        std::int64_t remainder = 0;
    };

    void RefreshDisplayFlags();
    // The caret works on glyphs: the glyph format, or the glyph half of
    // both; else on hexadecimal digits.
    bool CaretOnGlyphs() const { return format_ == FORMAT_ASCII || (format_ == FORMAT_HEX_ASCII && caretHalf_); }
    void ComputeBytesPerRow();
    void RebuildKeepingPositions();
    void MeasureFont();
    void DrawRow(std::int32_t row, std::int64_t y);
    void ClampPosition(Position& position) const;
    std::int32_t RowLength(std::int32_t row) const;
    std::int32_t LastRow() const;
    std::int64_t ClientWidth() const;
    std::int64_t ClientHeight() const;
    std::int64_t MaxScrollX() const;
    std::int64_t MaxScrollY() const;
    // Scrolls to a content pixel; false when the position did not change.
    bool ScrollTo(std::int64_t x, std::int64_t y);
    void SyncScrollBars();
    void StartSmoothScroll(Qt::Orientation orientation, int action);
    bool ScrollStep();
    void ScrollLines(int lines);
    void InvalidateSelectionChange(std::int32_t row, std::int32_t column);
    void InvalidateRows(std::int32_t first, std::int32_t last);
    void ClickAt(QPoint point, bool shift);
    void UpdateCaretRect(const QRect& before);
    // The caret to a byte index; with rowEnd, an index that starts a row
    // stands at the end of the row before instead.
    void SetCaretIndex(std::int32_t index, bool rowEnd);
    // Anchor, active end and previous end to the caret.
    void CollapseSelection();
    void AfterEdit();
    DataAttr TypedAttribute(std::int32_t index) const;
    // One byte in at index; the caret goes behind it, on its row.
    bool InsertByteAt(std::int32_t index, std::uint8_t byte, DataAttr attribute);
    // Free editing, or the capture document's "Edit allowed in document",
    // with orDelete also its "Delete allowed in document".
    bool SettingsAllow(bool orDelete) const;
    // A caret that moves ends a half-typed byte: the next digit starts a
    // new one rather than changing the byte before the new place.
    void EndHalfTypedByte();
    bool DeleteBackward();
    bool DeleteForward();
    void RegisterEditCommands();

    DataViewShared& shared_;
    std::unique_ptr<platform::mfc::TimerHost> ownTimers_;
    platform::mfc::TimerHost& timers_;
    std::function<void()> titleListener_;

    // Display flags, refreshed from the options at every paint.
    bool hexAddresses_ = false;
    int format_ = FORMAT_HEX_ASCII;
    std::int32_t selectionFirst_ = 0;
    std::int32_t selectionEnd_ = 0;

    bool followEnd_ = true;
    int lineScrollSteps_ = 1;
    int pageScrollSteps_ = 15;
    std::chrono::milliseconds stepInterval_{15};
    SmoothScroll smooth_;

    bool mouseDown_ = false;
    bool pressedInSelection_ = false;
    bool dragStarted_ = false;
    bool dragActive_ = false;
    QPoint pressPoint_;
    bool nibbleComplete_ = true;

    bool caretHalf_ = false;
    int bytesPerRow_ = 10;
    bool sized_ = false;
    Position caret_;
    Position anchor_;
    Position activeEnd_;
    Position previousEnd_;

    std::int64_t scrollX_ = 0;
    std::int64_t scrollY_ = 0;
    // Scroll bar units are pixels divided by these, so that stores taller
    // than the bars' range still scroll to their end.
    std::int64_t scaleX_ = 1;
    std::int64_t scaleY_ = 1;
    bool syncingBars_ = false;

    // What hint 4 last saw, so new data repaints only the rows it touched.
    const CCommData* seenStore_ = nullptr;
    std::int32_t seenCount_ = 0;
    std::int32_t seenRows_ = 0;

    // Scratch of the paint, kept between paints.
    std::vector<std::uint8_t> rowBytes_;
    std::vector<DataAttr> rowAttributes_;
    std::unique_ptr<std::array<Ink, 3>> inks_;
    std::vector<QRectF> activeSelection_;
    std::vector<QRectF> inactiveSelection_;
    QRect paintClip_;
    QString tipText_;
    // Shows tipText_ over the rows; typing hides it until the pointer moves.
    CToolTipCtrlEx tip_;
};

}  // namespace analyzer
