/*
 * Builds and runs a docking bar whose bottom-placed tab widget holds the message tree and
 * send-data splitter, a status list, and several settings lists. The constructor creates every tab
 * and uses its own timers and options when the setup gives none. It reads the splitter's first
 * column from the application profile, and the destructor writes that column back. The bar filters
 * events on its pages and tab bar so Ctrl+PageUp/PageDown moves between tabs and the focus stays
 * in the bar while pages change. The status tab blinks on a timer until it is shown, and the
 * remaining methods pass refresh and query calls on to the lists and the tree view.
 */
#include "analyzer/ui/workspace/tree_bar.h"

#include "analyzer/ui/views/trz_view.h"

#include "analyzer/common/string_table.h"
#include "analyzer/options/options.h"
#include "analyzer/ui/controls/list_box_ex.h"
#include "analyzer/ui/properties/list_comm_control.h"
#include "analyzer/ui/properties/list_ctrl_comm_setting.h"
#include "analyzer/ui/properties/list_ctrl_display_setting.h"
#include "analyzer/ui/properties/list_ctrl_filter_setting.h"
#include "analyzer/ui/properties/list_ctrl_info_setting.h"
#include "analyzer/ui/workspace/splitter_wnd_ex.h"
#include "analyzer/ui/workspace/tree_view_ex.h"
#include "platform/mfc/document.h"
#include "platform/mfc/qt/qt_messages.h"
#include "platform/mfc/qt/win_app.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>

namespace analyzer {

namespace {

// String id of the line the status list starts with.
constexpr int kStrNoErrors = 111;
// The tabs' texts, in tab order.
constexpr int kTabStrings[CTreeBar::TAB_COUNT] = {109, 110, 112, 113, 114, 254, 328};
// First splitter column width used when the profile holds none or there is no application.
constexpr int kDefaultSplit = 150;
// Profile section and keys that keep the splitter's first column between runs.
constexpr const char* kSection = "TreeBar";
constexpr const char* kSplitValue = "Split value";
constexpr const char* kSplitMinValue = "Split min value";

}  // namespace

// ownTimers_ is filled only when the setup brings no timers, and its callback is OnTimer. timers_
// reads ownTimers_ during initialisation, so ownTimers_ must be declared before timers_.
CTreeBar::CTreeBar(TreeBarSetup setup)
    : CToolbarControlBar(4),
      setup_(setup),
      ownTimers_(setup.timers ? nullptr
                              : std::make_unique<platform::mfc::QtTimers>([this](unsigned id) { OnTimer(id); })),
      timers_(setup.timers ? setup.timers : ownTimers_.get()),
      tabs_(new QTabWidget(Client())),
      splitter_(new CSplitterWndEx(nullptr, this)),
      status_(new CListBoxEx)
{
    // From here on setup_.options is never null, so the settings pages can dereference it.
    if (!setup_.options) {
        ownOptions_ = std::make_unique<COptions>(OptionsEnvironment{});
        setup_.options = ownOptions_.get();
    }
    tabs_->setObjectName(QStringLiteral("WorkspaceTabs"));
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setDocumentMode(true);
    // Neither the tab widget nor its bar takes focus from clicks or Tab. The bar gets focus only
    // through the explicit setFocus in KeepFocusInBar.
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->tabBar()->setFocusPolicy(Qt::NoFocus);
    tabs_->setFont(QApplication::font());

    // With no application both values fall back: a column of 150 and a minimum of 0.
    const int split = setup_.app ? setup_.app->GetProfileInt(kSection, kSplitValue, kDefaultSplit) : kDefaultSplit;
    const int splitMin = setup_.app ? setup_.app->GetProfileInt(kSection, kSplitMinValue, 0) : 0;
    splitter_->setContentsMargins(1, 1, 1, 3);
    splitter_->SetColumnInfo(0, split, splitMin);

    status_->setFont(QApplication::font());
    status_->addItem(QString::fromStdString(LoadResString(kStrNoErrors)));

    // Only the first two pages always exist. The settings pages are built only when host, lines
    // and app are all given. Otherwise their slots stay null and get an empty QWidget below, so
    // every tab index still matches kTabStrings.
    QWidget* pages[TAB_COUNT] = {splitter_, status_, nullptr, nullptr, nullptr, nullptr, nullptr};
    if (setup_.host && setup_.lines && setup_.app) {
        COptions& options = *setup_.options;
        PropertyListHost& host = *setup_.host;
        pages[TAB_OPTIONS] = portList_ = new CListCtrlCommSetting(options, host);
        pages[TAB_CONTROL] = controlList_ = new CListCommControl(*setup_.lines, *setup_.app);
        pages[TAB_DISPLAY] = displayList_ = new CListCtrlDisplaySetting(options, host);
        pages[TAB_FILTER] = filterList_ = new CListCtrlFilterSetting(options, host);
        pages[TAB_INFO] = infoList_ = new CListCtrlInfoSetting(options, host);
    }
    // One picture per tab, side by side in one strip, kept at twice the
    // size they show in.
    const QPixmap pictures(QStringLiteral(":/trz/workspace_tabs.png"));
    // The strip's height is each picture's side. With a 32-pixel-high strip, tab 3 takes x 96 to
    // 127 and shows at 16x16 because of the pixel ratio of 2.
    const int side = pictures.height();
    tabs_->setIconSize(QSize(side / 2, side / 2));
    for (int tab = 0; tab < TAB_COUNT; ++tab) {
        QWidget* page = pages[tab] ? pages[tab] : new QWidget;
        QPixmap picture = pictures.copy(tab * side, 0, side, side);
        picture.setDevicePixelRatio(2);
        tabs_->addTab(page, QIcon(picture), QString::fromStdString(LoadResString(kTabStrings[tab])));
        // The filter reaches only the children a page has now; widgets added to it later are not
        // watched.
        WatchKeys(page);
    }
    // Clicking a tab reaches eventFilter first, which keeps the focus in the bar before this
    // handler runs.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { ShowCurrentPage(); });
    tabs_->tabBar()->installEventFilter(this);
    // Applies the status tab's rules to the tab that is current at start.
    ShowCurrentPage();
}

void CTreeBar::KeepFocusInBar()
{
    // A page that is hidden while it holds the focus would pass it on to
    // whatever comes next in the window, a view of another document, which
    // the document area then activates. The tab bar holds it meanwhile.
    const QWidget* focused = QApplication::focusWidget();
    // The bar acts only when the focus sits in the current page or in one of its children.
    if (focused && tabs_->currentWidget() &&
        (tabs_->currentWidget() == focused || tabs_->currentWidget()->isAncestorOf(focused)))
        tabs_->tabBar()->setFocus(Qt::OtherFocusReason);
}

// Stops the blink timer before the bar goes and saves the splitter column when there is a profile
// to write to.
CTreeBar::~CTreeBar()
{
    timers_->KillTimer(kBlinkTimer);
    if (setup_.app) {
        int width = 0;
        int minimum = 0;
        splitter_->GetColumnInfo(0, width, minimum);
        setup_.app->WriteProfileInt(kSection, kSplitValue, width);
        setup_.app->WriteProfileInt(kSection, kSplitMinValue, minimum);
    }
}

// Pane 0 takes the tree and pane 1 the send-data view, which UpdateSendDataView and
// RebuildSendDataRows look up. A tree that is not a CTreeViewEx leaves tree_ null, and the tree
// queries then return their empty results.
void CTreeBar::SetMessagePanes(QWidget* tree, QWidget* sendData)
{
    if (tree) {
        tree_ = dynamic_cast<CTreeViewEx*>(tree);
        splitter_->SetPane(0, tree);
        WatchKeys(tree);
    }
    if (sendData) {
        splitter_->SetPane(1, sendData);
        WatchKeys(sendData);
    }
}

void CTreeBar::WatchKeys(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Mouse presses on the tab bar keep the focus in the bar before the page changes. Other non-key
// events go to the base class. Keys other than PageUp and PageDown pass on to the widget.
bool CTreeBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabs_->tabBar() && event->type() == QEvent::MouseButtonPress)
        KeepFocusInBar();
    if (event->type() != QEvent::KeyPress)
        return docking::CToolbarControlBar::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_PageDown && key->key() != Qt::Key_PageUp)
        return false;
    // Without Ctrl the keys do nothing here.
    if (key->modifiers() & Qt::ControlModifier) {
        const int step = key->key() == Qt::Key_PageDown ? 1 : -1;
        // The index is clamped at both ends. On the last tab (6), PageDown gives 6 again and
        // nothing changes.
        const int tab = std::clamp(CurrentTab() + step, 0, TAB_COUNT - 1);
        if (tab != CurrentTab()) {
            KeepFocusInBar();
            tabs_->setCurrentIndex(tab);
        }
    }
    // Both keys are consumed, with or without Ctrl.
    return true;
}

void CTreeBar::RecalcBarLayout(int width, int height, int, int)
{
    // Our bar's title serves as its grip; only the frame's margin is kept.
    const int inset = IsProbablyFloating() ? 2 : 4;
    // A docked bar 200 wide gets tabs from x 4 to 196, and a floating one from x 2 to 198.
    tabs_->setGeometry(QRect(0, 0, width, height).adjusted(inset, inset, -inset, -inset));
}

int CTreeBar::CurrentTab() const
{
    return tabs_->currentIndex();
}

QWidget* CTreeBar::Page(int tab) const
{
    return tabs_->widget(tab);
}

void CTreeBar::ShowCurrentPage()
{
    // The focus the bar kept while the pages changed goes to the new one.
    if (tabs_->tabBar()->hasFocus() && tabs_->currentWidget())
        tabs_->currentWidget()->setFocus(Qt::OtherFocusReason);
    // Showing the status tab ends its blinking and its highlight.
    if (CurrentTab() == TAB_STATUS) {
        SetStatusHighlight(false);
        blinkPhase_ = false;
        timers_->KillTimer(kBlinkTimer);
    }
}

// setCurrentIndex emits currentChanged only when the index really changes. The explicit
// ShowCurrentPage covers the case where the tab was already current.
void CTreeBar::ShowTab(int tab, bool focus)
{
    KeepFocusInBar();
    tabs_->setCurrentIndex(tab);
    ShowCurrentPage();
    if (focus)
        Page(tab)->setFocus(Qt::OtherFocusReason);
}

void CTreeBar::ShowMessagesTab()
{
    ShowTab(TAB_MESSAGES, false);
}

void CTreeBar::ActivateTreePane()
{
    splitter_->SetActivePane(0, 0);
}

void CTreeBar::ActivateDataPane()
{
    splitter_->SetActivePane(0, 1);
}

void CTreeBar::ShowStatusTab()
{
    ShowTab(TAB_STATUS, true);
}

void CTreeBar::ShowOptionsTab()
{
    ShowTab(TAB_OPTIONS, true);
}

void CTreeBar::ShowControlTab()
{
    ShowTab(TAB_CONTROL, true);
}

void CTreeBar::ShowDisplayTab()
{
    ShowTab(TAB_DISPLAY, true);
}

void CTreeBar::ShowFilterTab()
{
    ShowTab(TAB_FILTER, true);
}

void CTreeBar::ShowInfoTab()
{
    ShowTab(TAB_INFO, true);
}

void CTreeBar::AddStatusMessage(const std::string& text)
{
    status_->AddLine(text);
}

std::vector<std::string> CTreeBar::StatusLines() const
{
    // Returns nothing while the list counts no messages, whatever lines it shows.
    return status_->MessageCount() == 0 ? std::vector<std::string>() : status_->Lines();
}

void CTreeBar::SetStatusHighlight(bool on)
{
    QTabBar* bar = tabs_->tabBar();
    // An invalid QColor gives the tab back its default text colour. The property is what
    // IsStatusTabHighlighted reads.
    bar->setTabTextColor(TAB_STATUS, on ? QColor(Qt::red) : QColor());
    bar->setProperty("statusHighlighted", on);
}

bool CTreeBar::IsStatusTabHighlighted() const
{
    return tabs_->tabBar()->property("statusHighlighted").toBool();
}

// Does nothing while the status tab is showing. Otherwise the tab turns red at once, and each
// timer tick flips it while blinkRequested_ is set.
void CTreeBar::HighlightStatusTab()
{
    if (CurrentTab() == TAB_STATUS)
        return;
    SetStatusHighlight(true);
    blinkRequested_ = true;
    blinkPhase_ = true;
    timers_->SetTimer(kBlinkTimer, kBlinkPeriod);
}

void CTreeBar::OnTimer(unsigned id)
{
    if (id != kBlinkTimer)
        return;
    if (blinkRequested_) {
        blinkPhase_ = !blinkPhase_;
        SetStatusHighlight(blinkPhase_);
        return;
    }
    // With no blink requested, a tick clears the highlight and stops the timer.
    SetStatusHighlight(false);
    timers_->KillTimer(kBlinkTimer);
}

void CTreeBar::UpdateSendDataView(int hint)
{
    // Only a send-data pane that is a CView receives the hint.
    if (auto* view = dynamic_cast<platform::mfc::CView*>(splitter_->GetPane(0, 1)))
        view->OnUpdate(nullptr, hint);
}

void CTreeBar::RefillOptionLists()
{
    // The info and control pages are not refilled here. Pages that were never built are null and
    // get skipped.
    for (CListCtrlSetting* list : std::initializer_list<CListCtrlSetting*>{portList_, displayList_, filterList_})
        if (list)
            list->FillList();
}

void CTreeBar::RebuildSendDataRows()
{
    if (auto* view = dynamic_cast<CTrzView*>(splitter_->GetPane(0, 1)))
        view->RebuildRows();
}

void CTreeBar::RefreshConnectionPages()
{
    if (portList_) {
        portList_->RefreshColors();
        portList_->viewport()->update();
    }
    if (filterList_)
        filterList_->FillList();
    if (controlList_)
        controlList_->Refresh();
}

void CTreeBar::ReloadTexts()
{
    for (int tab = 0; tab < TAB_COUNT; ++tab)
        tabs_->setTabText(tab, QString::fromStdString(LoadResString(kTabStrings[tab])));
    // Texts are reloaded on every tab and on all built lists, including the info and control
    // pages.
    for (CListCtrlSetting* list : std::initializer_list<CListCtrlSetting*>{portList_, displayList_, filterList_, infoList_})
        if (list)
            list->FillList();
    if (controlList_)
        controlList_->Refresh();
}

void CTreeBar::NewSendTree(const std::string& path)
{
    if (tree_)
        tree_->NewTree(path);
}

int CTreeBar::GetSelectedMessageLength() const
{
    const CSendTreeObject* message = tree_ ? tree_->SelectedMessage() : nullptr;
    // Returns -1 when there is no tree or no selected message, and the byte count otherwise.
    return message ? message->GetData().GetCount() : -1;
}

std::vector<std::uint8_t> CTreeBar::SelectedMessageBytes() const
{
    const CSendTreeObject* message = tree_ ? tree_->SelectedMessage() : nullptr;
    return message ? message->Bytes() : std::vector<std::uint8_t>();
}

}  // namespace analyzer
