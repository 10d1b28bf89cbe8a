#include "analyzer/ui/workspace/tree_bar.h"

#include "analyzer/common/string_table.h"
#include "analyzer/ui/controls/list_box_ex.h"

#include <QTabWidget>

namespace analyzer {

namespace {

constexpr int kStrStatusErrors = 110;
constexpr int kStrNoErrors = 111;

}  // namespace

CTreeBar::CTreeBar() : CToolbarControlBar(4), tabs_(new QTabWidget(Client())), status_(new CListBoxEx)
{
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setDocumentMode(true);
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->addTab(status_, QString::fromStdString(LoadResString(kStrStatusErrors)));
    status_->addItem(QString::fromStdString(LoadResString(kStrNoErrors)));
}

void CTreeBar::RecalcBarLayout(int width, int height, int, int)
{
    tabs_->setGeometry(0, 0, width, height);
}

void CTreeBar::AddStatusMessage(const std::string& text)
{
    status_->AddLine(text);
}

std::vector<std::string> CTreeBar::StatusLines() const
{
    return status_->Lines();
}

}  // namespace analyzer
