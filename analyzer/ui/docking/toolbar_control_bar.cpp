#include "analyzer/ui/docking/toolbar_control_bar.h"

#include "analyzer/ui/docking/bar_sides.h"
#include "analyzer/ui/docking/toolbar_frame_wnd.h"

#include <QMainWindow>
#include <QResizeEvent>

namespace analyzer::docking {

// The bar's client: tells the bar when its size changed, so that the bar
// places its children itself.
class CToolbarControlBar::ClientArea : public QWidget {
public:
    explicit ClientArea(CToolbarControlBar& bar) : bar_(bar) {}

    QSize sizeHint() const override { return bar_.CalcFixedLayout(false, bar_.DockedAcross()); }

protected:
    // The height the frame's layout gives is not the user's choice: a
    // window manager that places or maximises the frame lays it out anew.
    // The frame keeps the docked height when the user drags a separator.
    void resizeEvent(QResizeEvent* event) override
    {
        bar_.RecalcBarLayout(event->size().width(), event->size().height(), 0, 0);
    }

private:
    CToolbarControlBar& bar_;
};

CToolbarControlBar::CToolbarControlBar(std::int32_t options) : options_(options), client_(new ClientArea(*this))
{
    setWidget(client_);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::NoDockWidgetArea);
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating)
            resize(floatingWidth, floatingHeight);
    });
}

bool CToolbarControlBar::Create(const char*, const QString& windowName, std::uint32_t, const QRect& rect,
                                CToolbarFrameWnd* parent, unsigned id, void*)
{
    if (!parent)
        return false;
    setParent(parent);
    setWindowTitle(windowName);
    setObjectName(QStringLiteral("Bar%1").arg(id));
    client_->resize(rect.size());
    return true;
}

QSize CToolbarControlBar::CalcFixedLayout(bool, bool horizontal) const
{
    if (IsProbablyFloating())
        return {floatingWidth, floatingHeight};
    return horizontal ? QSize(client_->width(), dockedHeight) : QSize(floatingWidth, client_->height());
}

bool CToolbarControlBar::DockedAcross() const
{
    const auto* frame = qobject_cast<const QMainWindow*>(parentWidget());
    const Qt::DockWidgetArea area = frame ? frame->dockWidgetArea(const_cast<CToolbarControlBar*>(this))
                                          : Qt::NoDockWidgetArea;
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

void CToolbarControlBar::EnableDocking(std::uint32_t sides)
{
    setAllowedAreas(DockAreas(sides));
}

void CToolbarControlBar::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    // The user's floating size, read back when the frame closes.
    if (isFloating()) {
        floatingWidth = event->size().width();
        floatingHeight = event->size().height();
    }
}

}  // namespace analyzer::docking
