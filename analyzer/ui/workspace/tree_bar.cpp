#include "analyzer/ui/workspace/tree_bar.h"

#include "analyzer/common/string_table.h"
#include "analyzer/ui/workspace/tree_view_ex.h"

#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>

namespace analyzer {

namespace {

constexpr int kStrMessages = 109;
constexpr int kStrStatusErrors = 110;
// The send tree's column starts this wide.
constexpr int kTreeWidth = 150;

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
