#include "analyzer/ui/views/trz_send_view.h"

#include <QPaintEvent>
#include <QPainter>

namespace analyzer {

CTrzSendView::CTrzSendView(QWidget* parent, DataViewShared& shared, platform::mfc::TimerHost* timers)
    : CTrzView(parent, shared, timers), own_(false, shared.GetStoreOptions())
{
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

}  // namespace analyzer
