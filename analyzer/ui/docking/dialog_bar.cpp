/*
 * Sets a dialog bar up as a dock widget around a panel. The bar can be moved and floated but may
 * dock nowhere until EnableDocking names its sides.
 */
#include "analyzer/ui/docking/dialog_bar.h"

#include "analyzer/ui/docking/bar_sides.h"
#include "analyzer/ui/docking/toolbar_frame_wnd.h"

namespace analyzer::docking {

bool CDialogBar::Create(CToolbarFrameWnd* parent, QWidget* panel, unsigned id)
{
    // Fails without changing the bar when either pointer is null.
    if (!parent || !panel)
        return false;
    setParent(parent);
    setObjectName(QStringLiteral("Bar%1").arg(id));
    setWidget(panel);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::NoDockWidgetArea);
    return true;
}

void CDialogBar::EnableDocking(std::uint32_t sides)
{
    setAllowedAreas(DockAreas(sides));
}

}  // namespace analyzer::docking
