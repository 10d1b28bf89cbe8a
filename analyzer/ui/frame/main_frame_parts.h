#pragma once
// Helpers of the main frame that only its own files see.
#include "analyzer/ui/frame/main_frame.h"

#include <QObject>

namespace analyzer {

// The edit commands belong to the window that has the keyboard focus: a
// data view or the send tree decides them; with the focus anywhere else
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

// The progress bar in the message pane. While it shows, the program's
// input is held back, except that the Esc key is watched: a long loop on
// the window thread looks at it through escapeHeld.
class CMainFrame::StatusBarProgress final : public QObject, public trz::plugins::ProgressDisplay {
public:
    explicit StatusBarProgress(CMainFrame& frame) : frame_(frame) {}
    ~StatusBarProgress() override;
    void open() override;
    void setValue(int value) override;
    void close() override;
    bool escapeHeld() override;
    bool confirmCancel() override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    CMainFrame& frame_;
    bool watching_ = false;
    bool escapeDown_ = false;
    bool asking_ = false;
};

}  // namespace analyzer
