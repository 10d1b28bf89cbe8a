// The frame's side of the Control pane: the control lines through the
// capture engine, and the pane following the line states.
#include "analyzer/capture/capture_engine.h"
#include "analyzer/options/option_ids.h"
#include "analyzer/options/options.h"
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/properties/list_comm_control.h"
#include "analyzer/ui/workspace/tree_bar.h"

namespace analyzer {

bool CMainFrame::IsSerialConnectionUp() const
{
    // A serial connection means connection type 0 while connected; without options the type counts
    // as 0.
    const int type = options_ ? options_->GetValue(OPTION_TYPE) : 0;
    return type == 0 && IsConnected();
}

LineStates CMainFrame::GetLineStates() const
{
    // Without an engine every line state is the default.
    if (!engine_)
        return {};
    const CaptureState& state = engine_->State();
    return {state.rts, state.dtr, state.xoff, state.breakOn};
}

void CMainFrame::SetRts(bool on)
{
    // Each line setter forwards to the engine and does nothing without one.
    if (engine_)
        engine_->SetRts(on);
}

void CMainFrame::SetDtr(bool on)
{
    if (engine_)
        engine_->SetDtr(on);
}

void CMainFrame::SetXoff(bool on)
{
    if (engine_)
        engine_->SetXoff(on);
}

void CMainFrame::StartBreak(std::chrono::milliseconds period)
{
    // The break lasts the given period, as timed by the engine.
    if (engine_)
        engine_->StartBreak(period);
}

void CMainFrame::RefreshControlPane()
{
    // Refreshes only when the tree bar and its control list exist.
    if (treeBar_ && treeBar_->ControlList())
        treeBar_->ControlList()->Refresh();
}

void CMainFrame::ShowInlineFilterProperties()
{
    // The callback is optional; without it nothing opens.
    if (setup_.inlineFilterProperties)
        setup_.inlineFilterProperties();
}

void CMainFrame::UpdateSendDataView(int hint)
{
    // The hint is passed on unchanged to the tree bar's send data view.
    if (treeBar_)
        treeBar_->UpdateSendDataView(hint);
}

}  // namespace analyzer
