#include "analyzer/ui/workspace/tree_bar.h"

#include "analyzer/common/string_table.h"
#include "analyzer/ui/controls/list_box_ex.h"
#include "analyzer/ui/workspace/tree_view_ex.h"

#include <QSplitter>
#include <QTabWidget>

namespace analyzer {

namespace {

constexpr int kStrMessages = 109;
constexpr int kStrStatusErrors = 110;
constexpr int kStrNoErrors = 111;
// The send tree's column starts this wide.
constexpr int kTreeWidth = 150;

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

namespace analyzer {

void CTreeBar::SetMessagePanes(CTreeViewEx* tree, QWidget* dataView)
{
    messages_ = new QSplitter(Qt::Horizontal);
    messages_->addWidget(tree);
    messages_->addWidget(dataView);
    messages_->setSizes({kTreeWidth, std::max(kTreeWidth, width() - kTreeWidth)});
    tree_ = tree;
    tabs_->insertTab(0, messages_, QString::fromStdString(LoadResString(kStrMessages)));
    tabs_->setCurrentIndex(0);
}

void CTreeBar::NewSendTree(const std::string& path)
{
    if (tree_)
        tree_->NewTree(path);
}

int CTreeBar::GetSelectedMessageLength() const
{
    const CSendTreeObject* message = tree_ ? tree_->SelectedMessage() : nullptr;
    return message ? message->GetData().GetCount() : -1;
}

std::vector<std::uint8_t> CTreeBar::SelectedMessageBytes() const
{
    const CSendTreeObject* message = tree_ ? tree_->SelectedMessage() : nullptr;
    return message ? message->Bytes() : std::vector<std::uint8_t>();
}

}  // namespace analyzer
