// The frame's commands that show the workspace bar's tabs, Alt+1 to Alt+8.
#include "analyzer/common/resource_ids.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/workspace/tree_bar.h"

#include <QAction>

namespace analyzer {

namespace {

struct WorkspaceCommand {
    unsigned id;
    int key;
    void (CTreeBar::*show)();
    void (CTreeBar::*then)();
};

constexpr WorkspaceCommand kWorkspaceCommands[] = {
    {ID_SHOW_SEND_TREE, Qt::Key_1, &CTreeBar::ShowMessagesTab, &CTreeBar::ActivateTreePane},
    {ID_SHOW_SEND_DATA, Qt::Key_2, &CTreeBar::ShowMessagesTab, &CTreeBar::ActivateDataPane},
    {ID_SHOW_STATUS_TAB, Qt::Key_3, &CTreeBar::ShowStatusTab, nullptr},
    {ID_SHOW_OPTIONS_TAB, Qt::Key_4, &CTreeBar::ShowOptionsTab, nullptr},
    {ID_SHOW_CONTROL_TAB, Qt::Key_5, &CTreeBar::ShowControlTab, nullptr},
    {ID_SHOW_DISPLAY_TAB, Qt::Key_6, &CTreeBar::ShowDisplayTab, nullptr},
    {ID_SHOW_FILTER_TAB, Qt::Key_7, &CTreeBar::ShowFilterTab, nullptr},
    {ID_SHOW_INFO_TAB, Qt::Key_8, &CTreeBar::ShowInfoTab, nullptr},
};

}  // namespace

void CMainFrame::RegisterWorkspaceCommands()
{
    for (const WorkspaceCommand& command : kWorkspaceCommands) {
        OnCommand(command.id, [this, command] {
            if (!treeBar_)
                return;
            ShowWorkspaceBar();
            (treeBar_->*command.show)();
            if (command.then)
                (treeBar_->*command.then)();
        });
        // The keys work wherever the focus is in the frame, menu or not.
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(command.key)));
        action->setShortcutContext(Qt::WindowShortcut);
        const unsigned id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { app_.RouteCommand(id); });
        addAction(action);
    }
}

void CMainFrame::ShowWorkspaceBar()
{
    if (!treeBar_->isVisible())
        treeBar_->show();
}

}  // namespace analyzer
