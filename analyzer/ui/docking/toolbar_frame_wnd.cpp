#include "analyzer/ui/docking/toolbar_frame_wnd.h"

#include "analyzer/ui/docking/bar_sides.h"
#include "analyzer/ui/docking/toolbar_control_bar.h"
#include "platform/mfc/qt/win_app.h"

#include <QByteArray>
#include <QDockWidget>
#include <QMdiArea>
#include <QToolBar>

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
    QList<QDockWidget*> bars;
    QList<int> heights;
    for (CToolbarControlBar* bar : findChildren<CToolbarControlBar*>(Qt::FindDirectChildrenOnly)) {
        const Qt::DockWidgetArea area = dockWidgetArea(bar);
        if (bar->isFloating() || (area != Qt::TopDockWidgetArea && area != Qt::BottomDockWidgetArea))
            continue;
        bars.append(bar);
        heights.append(bar->sizeHint().height());
    }
    if (!bars.isEmpty())
        resizeDocks(bars, heights, Qt::Vertical);
    return true;
}

CToolbarMDIFrameWnd::CToolbarMDIFrameWnd(QWidget* parent) : CToolbarFrameWnd(parent), mdi_(new QMdiArea)
{
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
}

}  // namespace analyzer::docking
