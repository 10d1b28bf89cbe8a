#include "analyzer/ui/workspace/tree_bar.h"

#include "analyzer/common/string_table.h"

#include <QColor>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>

namespace analyzer {

namespace {

constexpr int kStrStatusErrors = 110;

// The pages by name, so that the tabs may come in any order.
const QString kMessagesPage = QStringLiteral("Messages");
const QString kTreePane = QStringLiteral("SendTree");
const QString kDataPane = QStringLiteral("SendData");
const QString kStatusPage = QStringLiteral("StatusErrors");
const QString kOptionsPage = QStringLiteral("Options");
const QString kControlPage = QStringLiteral("Control");
const QString kDisplayPage = QStringLiteral("Display");
const QString kFilterPage = QStringLiteral("Filter");
const QString kInfoPage = QStringLiteral("Info");

}  // namespace

CTreeBar::CTreeBar() : CToolbarControlBar(4), tabs_(new QTabWidget(Client())), status_(new QListWidget)
{
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setDocumentMode(true);
    tabs_->setFocusPolicy(Qt::NoFocus);
    status_->setObjectName(kStatusPage);
    tabs_->addTab(status_, QString::fromStdString(LoadResString(kStrStatusErrors)));
    QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_, [this](int index) {
        if (highlighted_ && tabs_->widget(index) == status_) {
            highlighted_ = false;
            tabs_->tabBar()->setTabTextColor(index, QColor());
        }
    });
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

void CTreeBar::HighlightStatusTab()
{
    const int index = tabs_->indexOf(status_);
    if (index < 0 || tabs_->currentIndex() == index)
        return;
    highlighted_ = true;
    tabs_->tabBar()->setTabTextColor(index, Qt::red);
}

bool CTreeBar::ShowPage(const QString& name)
{
    QWidget* page = tabs_->findChild<QWidget*>(name);
    if (!page)
        return false;
    // The page itself or the pane of a page.
    for (int i = 0; i < tabs_->count(); ++i) {
        if (tabs_->widget(i) == page || tabs_->widget(i)->isAncestorOf(page)) {
            tabs_->setCurrentIndex(i);
            break;
        }
    }
    page->setFocus();
    return true;
}

void CTreeBar::ShowMessagesTab() { ShowPage(kMessagesPage); }
void CTreeBar::ActivateTreePane() { ShowPage(kTreePane); }
void CTreeBar::ActivateDataPane() { ShowPage(kDataPane); }
void CTreeBar::ShowStatusTab() { ShowPage(kStatusPage); }
void CTreeBar::ShowOptionsTab() { ShowPage(kOptionsPage); }
void CTreeBar::ShowControlTab() { ShowPage(kControlPage); }
void CTreeBar::ShowDisplayTab() { ShowPage(kDisplayPage); }
void CTreeBar::ShowFilterTab() { ShowPage(kFilterPage); }
void CTreeBar::ShowInfoTab() { ShowPage(kInfoPage); }

std::int32_t CTreeBar::GetSelectedMessageLength() const
{
    // No send tree on the bar yet: no message is selected.
    return -1;
}

}  // namespace analyzer
