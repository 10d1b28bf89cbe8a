/*
 * Looks up command and update handlers in each target's maps and offers an id along the router's
 * chain, stopping at the first target that answers. Update turns that answer into an enabled or
 * disabled CCmdUI.
 */
#include "platform/mfc/command.h"

namespace platform::mfc {

bool CCmdTarget::OnCmdMsg(unsigned id)
{
    const auto it = handlers_.find(id);
    if (it == handlers_.end())
        return false;
    it->second();
    return true;
}

bool CCmdTarget::OnUpdateCmdUI(CCmdUI& ui)
{
    const auto it = updates_.find(ui.id());
    if (it == updates_.end())
        return handlers_.count(ui.id()) != 0;
    it->second(ui);
    return true;
}

bool CommandRouter::Route(unsigned id) const
{
    for (CCmdTarget* target : chain_())
        if (target && target->OnCmdMsg(id))
            return true;
    return false;
}

CCmdUI CommandRouter::Update(unsigned id) const
{
    CCmdUI ui(id);
    for (CCmdTarget* target : chain_()) {
        if (target && target->OnUpdateCmdUI(ui)) {
            ui.markHandled();
            // This also enables a handler that ran without calling Enable, and a command that has
            // a command handler but no update handler.
            if (!ui.enabled())
                ui.Enable(true);
            return ui;
        }
    }
    ui.Enable(false);
    return ui;
}

}  // namespace platform::mfc
