/*
 * Shows a byte store in the CTrzView grid, with an empty store of its own made at construction;
 * ShowMessage points it at another store and resets caret and scroll. It keeps typing and movement
 * keys from becoming window shortcuts. When there is no data it paints a plain button-coloured
 * area, and it opens the shared context menu with its last argument set to true.
 */
#include "analyzer/ui/views/trz_send_view.h"

#include "analyzer/ui/views/data_view_context_menu.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

namespace analyzer {

CTrzSendView::CTrzSendView(QWidget* parent, DataViewShared& shared, platform::mfc::TimerHost* timers)
    : CTrzView(parent, shared, timers), own_(false, shared.GetStoreOptions())
{
}

void CTrzSendView::ShowMessage(CCommData* store)
{
    message_ = store;
    // GoToStart clears caret and selection and scrolls to the origin before the scroll ranges are
    // sized for the new store.
    GoToStart();
    UpdateScrollSizes();
    viewport()->update();
}

bool CTrzSendView::event(QEvent* event)
{
    // ShortcutOverride asks whether the view takes the key itself: accepting it stops the window's
    // shortcut from firing, and leaving it unaccepted lets the shortcut run.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Commands with Ctrl or Alt, and the function keys, stay the
        // window's; what types or moves is the view's.
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        switch (key->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (!command)
                event->accept();
            // Every ShortcutOverride is reported handled here, accepted or not, so the base class
            // never sees one.
            return true;
        default:
            if (!command && !key->text().isEmpty() && key->text()[0].isPrint())
                event->accept();
            return true;
        }
    }
    return CTrzView::event(event);
}

void CTrzSendView::paintEvent(QPaintEvent* event)
{
    // Without data the grid is not drawn at all.
    if (HasData()) {
        CTrzView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Button));
}

void CTrzSendView::contextMenuEvent(QContextMenuEvent* event)
{
    ShowDataViewContextMenu(*this, *event, Shared().host, true);
}

}  // namespace analyzer
