#include "analyzer/ui/docking/toolbar_frame_wnd.h"

#include "analyzer/ui/docking/bar_sides.h"
#include "analyzer/ui/docking/toolbar_control_bar.h"
#include "platform/mfc/qt/win_app.h"

#include <QByteArray>
#include <QDockWidget>
#include <QMdiArea>
#include <QMouseEvent>
#include <QToolBar>

#include <vector>

namespace analyzer::docking {

namespace {

// The state is binary; the settings value is text.
constexpr const char* kBarStateEntry = "Bar state";
// Bumped when the bars of the program change so much that an old placement
// would put them in the wrong places.
constexpr int kBarStateVersion = 1;

}  // namespace

CToolbarFrameWnd::CToolbarFrameWnd(QWidget* parent) : QMainWindow(parent)
{
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
}

void CToolbarFrameWnd::EnableDocking(std::uint32_t sides)
{
    sides_ = sides & CBRS_ALIGN_ANY;
    // A bar docked at the bottom spans the whole width, as a workspace bar
    // under the documents should; the side bars stop above it.
    setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
}

void CToolbarFrameWnd::DockControlBar(QToolBar* bar)
{
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    for (Qt::ToolBarArea candidate :
         {Qt::TopToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea, Qt::BottomToolBarArea})
        if (bar->isAreaAllowed(candidate) && (ToolBarAreas(sides_) & candidate)) {
            area = candidate;
            break;
        }
    addToolBar(area, bar);
}

void CToolbarFrameWnd::DockControlBar(QDockWidget* bar)
{
    for (std::uint32_t side : {CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM})
        if ((sides_ & side) && bar->isAreaAllowed(DockArea(side))) {
            DockControlBar(bar, side);
            return;
        }
    DockControlBar(bar, CBRS_ALIGN_LEFT);
}

void CToolbarFrameWnd::DockControlBar(QDockWidget* bar, std::uint32_t side)
{
    addDockWidget(DockArea(side), bar);
    bar->setFloating(false);
}

void CToolbarFrameWnd::FloatControlBar(QDockWidget* bar, const QPoint& point, std::uint32_t alignment)
{
    // A floating bar still belongs to one side, the one it returns to.
    if (dockWidgetArea(bar) == Qt::NoDockWidgetArea)
        addDockWidget(DockArea(alignment), bar);
    bar->setFloating(true);
    bar->move(point);
}

void CToolbarFrameWnd::SaveBarState(platform::mfc::CWinApp& app, const std::string& profile) const
{
    const QByteArray state = saveState(kBarStateVersion).toBase64();
    app.WriteProfileString(profile, kBarStateEntry, state.toStdString());
}

bool CToolbarFrameWnd::LoadBarState(platform::mfc::CWinApp& app, const std::string& profile)
{
    const std::string text = app.GetProfileString(profile, kBarStateEntry, "");
    if (text.empty())
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !restoreState(*decoded, kBarStateVersion))
        return false;
    // The saved places carry the bars' sizes too; a bar's docked height is
    // its own setting, read before, and holds over them.
    ApplyDockedHeights();
    return true;
}

std::vector<CToolbarControlBar*> CToolbarFrameWnd::ControlBars() const
{
    // The bars have no meta-object of their own: a docking bar of another
    // kind would pass for one.
    std::vector<CToolbarControlBar*> bars;
    for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* bar = dynamic_cast<CToolbarControlBar*>(dock))
            bars.push_back(bar);
    return bars;
}

void CToolbarFrameWnd::ApplyDockedHeights()
{
    QList<QDockWidget*> bars;
    QList<int> heights;
    for (CToolbarControlBar* bar : ControlBars()) {
        if (bar->isFloating() || !bar->DockedAcross())
            continue;
        bars.append(bar);
        // The bar's layout keeps the client's hint as it last read it; the
        // docked height may have changed since (a drag of the edge).
        bar->Client()->updateGeometry();
        heights.append(bar->sizeHint().height());
    }
    if (!bars.isEmpty())
        resizeDocks(bars, heights, Qt::Vertical);
}

void CToolbarFrameWnd::KeepDockedHeights()
{
    for (CToolbarControlBar* bar : ControlBars())
        if (bar->isVisible() && !bar->isFloating() && bar->DockedAcross())
            bar->dockedHeight = bar->Client()->height();
}

bool CToolbarFrameWnd::event(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton && isSeparator(press->position().toPoint()))
            draggingSeparator_ = true;
    }
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::MouseButtonRelease && draggingSeparator_) {
        draggingSeparator_ = false;
        KeepDockedHeights();
    }
    return handled;
}

void CToolbarFrameWnd::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // After the layout has taken the new size, once for a run of resizes.
    if (heightsQueued_ || draggingSeparator_)
        return;
    heightsQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            heightsQueued_ = false;
            ApplyDockedHeights();
        },
        Qt::QueuedConnection);
}

CToolbarMDIFrameWnd::CToolbarMDIFrameWnd(QWidget* parent) : CToolbarFrameWnd(parent), mdi_(new QMdiArea)
{
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
}

}  // namespace analyzer::docking
