#pragma once
// CDEDropTarget: where drops land on a capture view or on the workspace
// bar. It takes, in this order, the first format a drop carries:
//
//   clipboard::kHexData    count (uint32, little-endian), then the bytes
//   clipboard::kGroupItem  count (uint32), then send tree item records
//                          (the bar only; a data view takes no records)
//   plain text             the text up to a terminating zero, if any
//
// and hands the bytes after the count, or the text, to the view's DropData
// or the bar's Drop. A block is checked against its own size first: one
// shorter than its count field, or whose count is negative or runs past its
// end, is refused whole. Files dragged from elsewhere are no format of
// ours and are refused. Ctrl held while dragging copies; otherwise the drag
// moves.
#include <QObject>
#include <QPoint>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QWidget;

namespace analyzer {

class CTrzView;

// What the workspace bar does with a drag over it and a drop on it.
class DropBar {
public:
    virtual ~DropBar() = default;
    // The bar's window, where the drops arrive.
    virtual QWidget* Window() = 0;
    // Routes a drag at a point of the window to the send tree or to the
    // send-data view under it; false when nothing there takes a drop.
    virtual bool DragOver(QPoint point) = 0;
    virtual void Drop(const std::uint8_t* data, std::size_t length, QPoint point, const QString& format) = 0;
    // A drop onto the dragged selection itself is refused.
    virtual bool IsDragSource(QPoint point) = 0;
    virtual bool IsInDragSelection(QPoint point) = 0;
    // One line toward an edge, while a drag waits near it.
    virtual void ScrollLine(Qt::Edge edge) = 0;
};

class CDEDropTarget : public QObject {
public:
    // From the window's edge: a drag this close scrolls the window.
    static constexpr int kScrollInset = 11;

    CDEDropTarget() = default;
    ~CDEDropTarget() override;

    // Serves the bar (or the view) and takes its window's drops.
    void RegisterBar(DropBar& bar);
    // editAllowed: "Edit allowed in document", asked at each drag.
    void RegisterView(CTrzView& view, std::function<bool()> editAllowed);

    // The drop's bytes in the first format it carries that the target
    // takes; none when it carries none, or its block is malformed.
    struct Payload {
        QString format;
        std::string bytes;
    };
    std::optional<Payload> TakePayload(const QMimeData& data) const;

    // The steps of a drag, as the window's events give them; the answer is
    // the drop action, Qt::IgnoreAction for none.
    Qt::DropAction OnDragEnter(Qt::KeyboardModifiers modifiers);
    Qt::DropAction OnDragOver(QPoint point, Qt::KeyboardModifiers modifiers);
    void OnDragLeave();
    // Scrolls toward the edge the point is near; true when it did.
    bool OnDragScroll(QPoint point);
    // source: the object that started the drag, none from another program.
    bool OnDrop(const QMimeData& data, QPoint point, const QObject* source);

    bool Entered() const { return entered_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Window() const;
    void Watch(QWidget* window);
    bool HandleMove(QDragMoveEvent& event);

    bool entered_ = false;
    DropBar* bar_ = nullptr;
    CTrzView* view_ = nullptr;
    std::function<bool()> editAllowed_;
    QWidget* watched_ = nullptr;
};

}  // namespace analyzer
