// The frame's commands that show the workspace bar's tabs, Alt+1 to Alt+8.
#include "analyzer/common/resource_ids.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/workspace/tree_bar.h"

#include <QAction>

namespace analyzer {

namespace {

// One table row: a command id and the digit key that, pressed with Alt, routes that command.
struct WorkspaceCommand {
    unsigned id;
    Qt::Key key;
};

// The keys run 1 to 8 in table order; the first two rows both open the messages tab and differ
// only in the pane they activate.
constexpr WorkspaceCommand kWorkspaceCommands[] = {
    {ID_SHOW_SEND_TREE, Qt::Key_1},   {ID_SHOW_SEND_DATA, Qt::Key_2},   {ID_SHOW_STATUS_TAB, Qt::Key_3},
    {ID_SHOW_OPTIONS_TAB, Qt::Key_4}, {ID_SHOW_CONTROL_TAB, Qt::Key_5}, {ID_SHOW_DISPLAY_TAB, Qt::Key_6},
    {ID_SHOW_FILTER_TAB, Qt::Key_7},  {ID_SHOW_INFO_TAB, Qt::Key_8},
};

}  // namespace

void CMainFrame::RegisterWorkspaceBarCommands()
{
    for (const WorkspaceCommand& command : kWorkspaceCommands) {
        const unsigned id = command.id;
        // id is captured by value, so each handler keeps its own command and not the loop
        // variable.
        OnCommand(id, [this, id] { ShowWorkspaceTab(id); });
        // The keys work wherever the focus is in the frame, menu or not.
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(Qt::ALT | command.key));
        action->setShortcutContext(Qt::WindowShortcut);
        // The key routes the id through the app rather than calling ShowWorkspaceTab itself, so it
        // takes the same path as any other command with that id.
        connect(action, &QAction::triggered, this, [this, id] { app_.RouteCommand(id); });
        // The action lives on the frame and is in no menu; adding it to the frame is what makes
        // its window-wide shortcut active.
        addAction(action);
    }
}

void CMainFrame::UpdateSendDataView(int hint)
{
    // With no tree bar, the hint is dropped.
    if (treeBar_)
        treeBar_->UpdateSendDataView(hint);
}

void CMainFrame::ShowWorkspaceTab(unsigned id)
{
    if (!treeBar_)
        return;
    // A hidden bar is shown first, so the chosen tab can be seen.
    if (!treeBar_->isVisible())
        treeBar_->show();
    switch (id) {
    case ID_SHOW_SEND_TREE:
        treeBar_->ShowMessagesTab();
        treeBar_->ActivateTreePane();
        break;
    case ID_SHOW_SEND_DATA:
        treeBar_->ShowMessagesTab();
        treeBar_->ActivateDataPane();
        break;
    case ID_SHOW_STATUS_TAB: treeBar_->ShowStatusTab(); break;
    case ID_SHOW_OPTIONS_TAB: treeBar_->ShowOptionsTab(); break;
    case ID_SHOW_CONTROL_TAB: treeBar_->ShowControlTab(); break;
    case ID_SHOW_DISPLAY_TAB: treeBar_->ShowDisplayTab(); break;
    case ID_SHOW_FILTER_TAB: treeBar_->ShowFilterTab(); break;
    case ID_SHOW_INFO_TAB: treeBar_->ShowInfoTab(); break;
    // An id outside the table leaves the bar shown but its tab unchanged.
    default: break;
    }
}

}  // namespace analyzer
