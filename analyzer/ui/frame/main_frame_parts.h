#pragma once
// Helpers of the main frame that only its own files see.
#include "analyzer/ui/frame/main_frame.h"


namespace analyzer {

// The edit commands (and F2, rename) belong to the window that has the
// keyboard focus: a data view or the send tree decides them; with the focus anywhere else
// they are disabled. First in the command chain, so that the active view
// does not take an edit command meant for the tree.
class CMainFrame::FocusedCommands final : public platform::mfc::CCmdTarget {
public:
    explicit FocusedCommands(CMainFrame& frame) : frame_(frame) {}
    static bool IsFocusCommand(unsigned id);
    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdUI(platform::mfc::CCmdUI& ui) override;

private:
    CMainFrame& frame_;
};

// The progress bar in the message pane. The long loop runs on the window
// thread and runs nothing else in between: the bar is repainted at once and
// the Esc key is read from the display's key state.
class CMainFrame::StatusBarProgress final : public trz::plugins::ProgressDisplay {
public:
    explicit StatusBarProgress(CMainFrame& frame) : frame_(frame) {}
    void open() override;
    void setValue(int value) override;
    void close() override;
    bool escapeHeld() override;
    bool confirmCancel() override;

private:
    CMainFrame& frame_;
};

}  // namespace analyzer
