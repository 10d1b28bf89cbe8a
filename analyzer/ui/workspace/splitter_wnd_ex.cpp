/*
 * A horizontal splitter of kColumns panes in which column 0, the tree, keeps its width when the
 * bar is resized and the data pane takes the rest. An ideal width for column 0 set through
 * SetColumnInfo is held until the splitter has a width, then applied once from resizeEvent, after
 * which the user's drags stand. Panes are placed by replacing placeholder widgets, the active pane
 * is the one holding the focus, and commands the splitter does not handle go on to its parent
 * target.
 */
#include "analyzer/ui/workspace/splitter_wnd_ex.h"

#include <QApplication>
#include <QResizeEvent>

namespace analyzer {

// Placeholders give replaceWidget a widget at every column; panes cannot be collapsed to nothing.
CSplitterWndEx::CSplitterWndEx(QWidget* parent, platform::mfc::CCmdTarget* parentTarget)
    : QSplitter(Qt::Horizontal, parent), parentTarget_(parentTarget)
{
    setChildrenCollapsible(false);
    for (int column = 0; column < kColumns; ++column)
        addWidget(new QWidget);
    KeepTreeWidth();
}

void CSplitterWndEx::KeepTreeWidth()
{
    // A wider or narrower bar widens or narrows the data pane; the tree
    // keeps the width the user gave it.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
}

void CSplitterWndEx::SetPane(int column, QWidget* pane)
{
    if (column < 0 || column >= kColumns || !pane)
        return;
    // The old pane is deleted, and the stretch factors are set again for the new widget.
    QWidget* old = replaceWidget(column, pane);
    delete old;
    KeepTreeWidth();
    if (column == 0)
        pane->setMinimumWidth(minimumWidth_);
}

QWidget* CSplitterWndEx::GetPane(int row, int column) const
{
    // There is only one row; any other row, or a column out of range, yields null.
    return row == 0 && column >= 0 && column < kColumns ? widget(column) : nullptr;
}

QWidget* CSplitterWndEx::GetActivePane(int* row, int* column) const
{
    // The pane that is the focus widget or contains it; null when the focus is elsewhere.
    const QWidget* focus = QApplication::focusWidget();
    for (int c = 0; c < kColumns; ++c) {
        QWidget* pane = widget(c);
        if (focus && (focus == pane || pane->isAncestorOf(focus))) {
            if (row)
                *row = 0;
            if (column)
                *column = c;
            return pane;
        }
    }
    return nullptr;
}

void CSplitterWndEx::SetActivePane(int row, int column, QWidget* window)
{
    QWidget* target = window ? window : GetPane(row, column);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    update();
}

void CSplitterWndEx::SetColumnInfo(int column, int ideal, int minimum)
{
    // Only the tree column takes sizes; a negative minimum becomes 0.
    if (column != 0)
        return;
    idealWidth_ = ideal;
    minimumWidth_ = std::max(minimum, 0);
    widget(0)->setMinimumWidth(minimumWidth_);
    ApplyIdealWidth();
}

void CSplitterWndEx::GetColumnInfo(int column, int& current, int& minimum) const
{
    minimum = column == 0 ? minimumWidth_ : 0;
    // Before the splitter is laid out, the width it will take.
    if (column == 0 && idealWidth_ >= 0) {
        current = idealWidth_;
        return;
    }
    // Once laid out, the splitter's actual size of that column is reported, and 0 for a column it
    // does not have.
    const QList<int> widths = sizes();
    current = column >= 0 && column < widths.size() ? widths[column] : 0;
}

void CSplitterWndEx::ApplyIdealWidth()
{
    // Waits for a laid-out width. With a width of 800, an ideal 150 and a 5-pixel handle, the
    // sizes become 150 and 645; resetting idealWidth_ to -1 keeps later resizes from undoing the
    // user's split.
    if (idealWidth_ < 0 || width() <= 0)
        return;
    const int rest = std::max(width() - idealWidth_ - handleWidth(), 0);
    setSizes({idealWidth_, rest});
    idealWidth_ = -1;
}

void CSplitterWndEx::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    ApplyIdealWidth();
}

bool CSplitterWndEx::OnCmdMsg(unsigned id)
{
    // Own handlers first, then the parent target, if there is one.
    if (CCmdTarget::OnCmdMsg(id))
        return true;
    return parentTarget_ && parentTarget_->OnCmdMsg(id);
}

bool CSplitterWndEx::OnUpdateCmdUI(platform::mfc::CCmdUI& ui)
{
    if (CCmdTarget::OnUpdateCmdUI(ui))
        return true;
    return parentTarget_ && parentTarget_->OnUpdateCmdUI(ui);
}

}  // namespace analyzer
