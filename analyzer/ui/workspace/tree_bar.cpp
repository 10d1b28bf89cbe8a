#include "analyzer/ui/workspace/tree_bar.h"

#include "analyzer/common/string_table.h"

#include <QListWidget>
#include <QTabWidget>

namespace analyzer {

namespace {

constexpr int kStrStatusErrors = 110;

}  // namespace

CTreeBar::CTreeBar() : CToolbarControlBar(4), tabs_(new QTabWidget(Client())), status_(new QListWidget)
{
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setDocumentMode(true);
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->addTab(status_, QString::fromStdString(LoadResString(kStrStatusErrors)));
}

void CTreeBar::RecalcBarLayout(int width, int height, int, int)
{
    tabs_->setGeometry(0, 0, width, height);
}

void CTreeBar::AddStatusMessage(const std::string& text)
{
    status_->addItem(QString::fromStdString(text));
    status_->scrollToBottom();
}

std::vector<std::string> CTreeBar::StatusLines() const
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(status_->count()));
    for (int i = 0; i < status_->count(); ++i)
        lines.push_back(status_->item(i)->text().toStdString());
    return lines;
}

}  // namespace analyzer
