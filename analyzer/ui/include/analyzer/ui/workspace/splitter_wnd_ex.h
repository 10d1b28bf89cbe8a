#pragma once
// CSplitterWndEx: a splitter of one row and two columns that lives inside a
// docking bar rather than a frame. Its active pane is the pane that has the
// keyboard focus; commands it does not handle itself go to the window that
// holds it.
#include "platform/mfc/command.h"

#include <QSplitter>

namespace analyzer {

class CSplitterWndEx : public QSplitter, public platform::mfc::CCmdTarget {
public:
    static constexpr int kColumns = 2;

    // parentTarget: where unhandled commands go; may be none.
    explicit CSplitterWndEx(QWidget* parent = nullptr, platform::mfc::CCmdTarget* parentTarget = nullptr);

    // Puts a window in a column; the one there before is deleted.
    void SetPane(int column, QWidget* pane);
    QWidget* GetPane(int row, int column) const;

    // The pane with the keyboard focus and its place, or none.
    QWidget* GetActivePane(int* row = nullptr, int* column = nullptr) const;
    // Gives the focus to the window, or to the pane at row and column.
    void SetActivePane(int row, int column, QWidget* window = nullptr);

    // The column's width and its least width; the ideal width is taken once
    // the splitter has a size.
    void SetColumnInfo(int column, int ideal, int minimum);
    void GetColumnInfo(int column, int& current, int& minimum) const;

    // Its own handlers first, then the holder's.
    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdUI(platform::mfc::CCmdUI& ui) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyIdealWidth();
    void KeepTreeWidth();

    platform::mfc::CCmdTarget* parentTarget_;
    int idealWidth_ = -1;
    int minimumWidth_ = 0;
};

}  // namespace analyzer
