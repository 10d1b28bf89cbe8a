#include "analyzer/ui/views/trz_send_view.h"

#include "analyzer/ui/views/data_view_context_menu.h"

#include <QContextMenuEvent>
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
    GoToStart();
    UpdateScrollSizes();
    viewport()->update();
}

void CTrzSendView::paintEvent(QPaintEvent* event)
{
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
