/*
 * A single-selection list of numbered messages that shows a "No errors" line while it is empty.
 * count_ holds the number of messages added since the last Clear and is used for both numbering
 * and placeholder removal. The Clear command is registered by its command ID in the constructor,
 * and the context menu sends that same ID, so both paths run one handler.
 */
#include "analyzer/ui/controls/list_box_ex.h"

#include "analyzer/common/string_table.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace analyzer {

namespace {

constexpr int kStrClear = 242;  // "C&lear"

}  // namespace

CListBoxEx::CListBoxEx(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    OnCommand(platform::mfc::ID_EDIT_CLEAR_ALL, [this] { Clear(); });
}

// Each message is shown as "N   text", and the new row is selected and scrolled into view. For
// example, the third message "x" becomes "3   x".
void CListBoxEx::AddLine(const std::string& text)
{
    // The first message replaces the "No errors" line.
    if (count_ == 0)
        clear();
    // The placeholder line is not counted.
    ++count_;
    addItem(QString::number(count_) + QStringLiteral("   ") + QString::fromStdString(text));
    setCurrentRow(count() - 1);
    scrollToBottom();
}

void CListBoxEx::Clear()
{
    clear();
    count_ = 0;
    addItem(QStringLiteral("No errors"));
}

// All rows are returned, so after a Clear the result is just the placeholder.
std::vector<std::string> CListBoxEx::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        lines.push_back(item(i)->text().toStdString());
    return lines;
}

void CListBoxEx::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QString::fromStdString(LoadResString(kStrClear)), this,
                   [this] { OnCmdMsg(platform::mfc::ID_EDIT_CLEAR_ALL); });
    menu.exec(event->globalPos());
}

}  // namespace analyzer
