/*
 * Lets either a data view or a bar accept dragged bytes. It filters the events of one watched
 * widget at a time (the view's viewport or the bar's window) and turns drag enter, move, leave and
 * drop into its On… handlers. It scrolls when the pointer nears an edge, and takes the bytes from
 * the first supported format of the mime data. Registering a view clears the bar and the other way
 * round. entered_ marks a drag in progress, and a drop without one is refused.
 */
#include "analyzer/ui/views/de_drop_target.h"

#include "analyzer/common/hex_data_block.h"
#include "analyzer/ui/views/clipboard_formats.h"
#include "analyzer/ui/views/trz_view.h"
#include "platform/text/cp1252.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>

#include <limits>

namespace analyzer {
namespace {

// The format name given to text payloads.
const QString kPlainText = QStringLiteral("text/plain");

// A block of a private format: a little-endian count, then that many
// bytes (the hex-data layout's head). Refused whole when it is shorter than
// its count field or its count is negative or runs past its end.
std::optional<CDEDropTarget::Payload> CountedBlock(const QMimeData& data, const QString& format)
{
    const QByteArray block = data.data(format);
    HexDataView view;
    if (!ReadHexDataBlock(block.constData(), static_cast<std::size_t>(block.size()), view))
        return std::nullopt;
    return CDEDropTarget::Payload{format,
                                  std::string(reinterpret_cast<const char*>(view.data), static_cast<std::size_t>(view.count))};
}

Qt::DropAction EffectOf(Qt::KeyboardModifiers modifiers)
{
    // Ctrl copies; anything else moves.
    return modifiers.testFlag(Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

}  // namespace

CDEDropTarget::~CDEDropTarget()
{
    // Removes the event filter before this object goes away.
    Watch(nullptr);
}

void CDEDropTarget::RegisterBar(DropBar& bar)
{
    bar_ = &bar;
    view_ = nullptr;
    Watch(bar.Window());
}

void CDEDropTarget::RegisterView(CTrzView& view, std::function<bool()> editAllowed)
{
    view_ = &view;
    bar_ = nullptr;
    editAllowed_ = std::move(editAllowed);
    view.setAcceptDrops(true);
    Watch(view.viewport());
}

void CDEDropTarget::Watch(QWidget* window)
{
    // Only one widget is watched at a time: the old one loses the filter first.
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = window;
    if (watched_) {
        watched_->setAcceptDrops(true);
        watched_->installEventFilter(this);
        // A window that goes first leaves nothing to unhook.
        connect(watched_, &QObject::destroyed, this, [this] { watched_ = nullptr; });
    }
}

QWidget* CDEDropTarget::Window() const
{
    return watched_;
}

std::optional<CDEDropTarget::Payload> CDEDropTarget::TakePayload(const QMimeData& data) const
{
    // The first present format wins, also when its block is malformed.
    if (data.hasFormat(clipboard::kHexData))
        return CountedBlock(data, clipboard::kHexData);
    // Group items are taken only by a bar.
    if (bar_ && data.hasFormat(clipboard::kGroupItem))
        return CountedBlock(data, clipboard::kGroupItem);
    // Files dragged from a file manager carry their names as text too; they
    // are no bytes to send.
    if (data.hasUrls() || !data.hasText())
        return std::nullopt;
    // Text in the program's code page, as the views show it, up to a
    // terminating zero.
    std::string text = platform::text::Utf8ToCp1252(data.text().toStdString());
    // The text is cut at its first zero byte.
    if (const auto zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    return Payload{kPlainText, std::move(text)};
}

Qt::DropAction CDEDropTarget::OnDragEnter(Qt::KeyboardModifiers modifiers)
{
    entered_ = true;
    // The target takes focus when a drag enters it.
    if (view_)
        view_->setFocus(Qt::OtherFocusReason);
    if (bar_ && bar_->Window())
        bar_->Window()->setFocus(Qt::OtherFocusReason);
    return EffectOf(modifiers);
}

Qt::DropAction CDEDropTarget::OnDragOver(QPoint point, Qt::KeyboardModifiers modifiers)
{
    if (!entered_)
        return Qt::IgnoreAction;
    if (bar_ && !bar_->DragOver(point))
        return Qt::IgnoreAction;
    // A view takes drops only when it has an edit check and that check returns true; an empty
    // check refuses.
    if (view_ && !(editAllowed_ && editAllowed_()))
        return Qt::IgnoreAction;
    return EffectOf(modifiers);
}

void CDEDropTarget::OnDragLeave()
{
    entered_ = false;
}

bool CDEDropTarget::OnDragScroll(QPoint point)
{
    QWidget* window = Window();
    // A bar scrolls only during a drag that entered it; a view scrolls on any move.
    if (!window || (bar_ && !entered_))
        return false;
    const QRect client = window->rect();
    const QRect inner = client.adjusted(kScrollInset, kScrollInset, -kScrollInset, -kScrollInset);
    if (!client.contains(point) || inner.contains(point))
        return false;
    // In a corner the vertical direction wins.
    Qt::Edge edge = Qt::RightEdge;
    // Example: a point in the top-left corner is both above and left of the inner rectangle; it
    // gets TopEdge.
    if (point.y() < inner.top())
        edge = Qt::TopEdge;
    else if (point.y() > inner.bottom())
        edge = Qt::BottomEdge;
    else if (point.x() < inner.left())
        edge = Qt::LeftEdge;
    if (bar_) {
        bar_->ScrollLine(edge);
        return true;
    }
    const bool vertical = edge == Qt::TopEdge || edge == Qt::BottomEdge;
    QScrollBar* bar = vertical ? view_->verticalScrollBar() : view_->horizontalScrollBar();
    const int before = bar->value();
    bar->triggerAction(edge == Qt::TopEdge || edge == Qt::LeftEdge ? QAbstractSlider::SliderSingleStepSub
                                                                   : QAbstractSlider::SliderSingleStepAdd);
    // Reports whether the scroll bar actually moved, which it does not at either end.
    return bar->value() != before;
}

bool CDEDropTarget::OnDrop(const QMimeData& data, QPoint point, const QObject* source)
{
    if (!entered_)
        return false;
    // Cleared before any checks, so every drop ends the drag, whether it is taken or not.
    entered_ = false;
    // A bar refuses a drop onto its own dragged selection.
    if (bar_ && bar_->IsDragSource(point) && bar_->IsInDragSelection(point))
        return false;
    if (view_) {
        // A view refuses a drop of its own drag onto its own selection.
        const bool fromHere = source && (source == view_ || source == view_->viewport());
        if ((fromHere && view_->IsInSelection(point)) || !(editAllowed_ && editAllowed_()))
            return false;
    }
    const std::optional<Payload> payload = TakePayload(data);
    if (!payload)
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload->bytes.data());
    if (bar_) {
        bar_->Drop(bytes, payload->bytes.size(), point, payload->format);
        return true;
    }
    return view_->DropData(bytes, payload->bytes.size(), point, payload->format);
}

bool CDEDropTarget::HandleMove(QDragMoveEvent& event)
{
    const QPoint point = event.position().toPoint();
    OnDragScroll(point);
    // The payload is decoded on every move; a malformed block makes the drag count as not carrying
    // bytes.
    const bool carriesOurs = TakePayload(*event.mimeData()).has_value();
    Qt::DropAction action = carriesOurs ? OnDragOver(point, event.modifiers()) : Qt::IgnoreAction;
    // When the source does not allow the chosen action, the event's proposed action is used
    // instead.
    if (action != Qt::IgnoreAction && !event.possibleActions().testFlag(action))
        action = event.proposedAction();
    if (action == Qt::IgnoreAction) {
        // A drag that carries our bytes may find a place that takes them
        // further on: the moves keep coming, each refused on its own.
        if (carriesOurs && event.type() == QEvent::DragEnter) {
            event.setDropAction(Qt::IgnoreAction);
            event.accept();
        } else {
            event.ignore();
        }
        return true;
    }
    event.setDropAction(action);
    event.accept();
    return true;
}

bool CDEDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != watched_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto& enter = static_cast<QDragEnterEvent&>(*event);
        OnDragEnter(enter.modifiers());
        // OnDragEnter must come first, since OnDragOver refuses every move until entered_ is set.
        return HandleMove(enter);
    }
    case QEvent::DragMove: return HandleMove(static_cast<QDragMoveEvent&>(*event));
    case QEvent::DragLeave: OnDragLeave(); return true;
    case QEvent::Drop: {
        auto& drop = static_cast<QDropEvent&>(*event);
        // The action is read before OnDrop and set again on accept.
        const Qt::DropAction action = drop.dropAction();
        if (OnDrop(*drop.mimeData(), drop.position().toPoint(), drop.source())) {
            drop.setDropAction(action);
            drop.accept();
        } else {
            drop.ignore();
        }
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

}  // namespace analyzer
