/*
 * Builds and runs the program's MDI main window. The constructor makes menus, accelerators and
 * command registrations. Create then reads settings, builds the toolbar, status bar and three
 * docking bars, and only after that restores their saved placement. Each capture document gets one
 * CChildFrame, kept in children_. An idle pass refreshes command states, status panes and titles.
 * A poll timer runs only while a line is up or coming up. closeEvent writes the sizes, placement
 * and choices that Create and the child frames read back.
 */
#include "analyzer/ui/frame/main_frame.h"

#include "analyzer/capture/capture_engine.h"
#include "analyzer/common/resource_ids.h"
#include "analyzer/common/string_table.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/options/option_ids.h"
#include "analyzer/options/options.h"
#include "analyzer/ui/controls/button_ex.h"
#include "analyzer/ui/docking/bar_sides.h"
#include "analyzer/ui/docking/dialog_bar.h"
#include "analyzer/ui/frame/child_frame.h"
#include "analyzer/ui/frame/info_bar_panel.h"
#include "main_frame_parts.h"
#include "analyzer/ui/frame/serial_status_panel.h"
#include "analyzer/ui/views/trz_send_view.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "platform/mfc/qt/wait_cursor.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>

// The toolbar's pictures are a resource of this static library; nothing
// would pull their registration into the program unless asked by name.
static void InitToolbarResource()
{
    Q_INIT_RESOURCE(toolbar);
}

namespace analyzer {

using namespace docking;
namespace mfc = platform::mfc;

namespace {

constexpr int kStrTitle = 128;
constexpr int kStrTools = 142;
constexpr int kStrSerialStatus = 249;
constexpr int kStrInfo = 338;
constexpr int kStrReady = 57345;
// The message pane, then the panes sized by their strings.
const std::vector<int> kIndicators = {0, 108, 103, 102, 101};

// Part of the toolbar's object name, the key under which saved bar state finds the toolbar again,
// so changing it loses the stored placement.
constexpr unsigned kToolbarId = 59392;
// The toolbar whose pictures the menus show.
constexpr unsigned kStandardToolbarResource = 128;
constexpr unsigned kSerialBarId = 140;
constexpr unsigned kInfoBarId = 179;
constexpr unsigned kTreeBarId = 32803;

using mfc::ID_EDIT_CLEAR_ALL;
using mfc::ID_EDIT_COPY;
using mfc::ID_EDIT_CUT;
using mfc::ID_EDIT_PASTE;
using mfc::ID_FILE_PRINT;

// Picture indexes the connect and terminal buttons switch between at run time, apart from the
// image each button is first given in kStandardButtons.
constexpr int kImageConnected = 14;
constexpr int kImageDisconnected = 8;
constexpr int kImageTerminal = 12;
constexpr int kImageNoTerminal = 13;
// The events are numbered in the order they are made: the six of the port
// and CPU-load threads, then the CPU-load stop event.
constexpr char kCpuLoadStopEvent = '7';

// One toolbar entry. image indexes the picture strip cut up by CreateToolBar.
struct ToolbarButton {
    unsigned command;  // 0: a separator
    int image;
    const char* tip;
};

// The order here is the order on the toolbar. AttachMenuImages reads the same table, so menus and
// buttons show the same pictures.
constexpr ToolbarButton kStandardButtons[CMainFrame::kToolbarButtons] = {
    {mfc::ID_FILE_NEW, 0, "New"},
    {mfc::ID_FILE_OPEN, 1, "Open"},
    {mfc::ID_FILE_SAVE, 2, "Save"},
    {0, 0, nullptr},
    {ID_EDIT_CUT, 3, "Cut"},
    {ID_EDIT_COPY, 4, "Copy"},
    {ID_EDIT_PASTE, 5, "Paste"},
    {0, 0, nullptr},
    {ID_FILE_PRINT, 6, "Print"},
    {0, 0, nullptr},
    {ID_CONNECT, 8, "Connect"},
    {ID_SEND, 9, "Send"},
    {ID_SEND_REPEATEDLY, 10, "Send Repeatedly"},
    {ID_RUN_THROUGH_FILTER, 11, "Run through filter"},
    {ID_TERMINAL_MODE, 12, "Terminal mode"},
    {0, 0, nullptr},
    {ID_EDIT_CLEAR_ALL, 15, "Clear document"},
};

// The pictures are drawn for 16 by 15 pixels and kept at twice that, so
// that they stay sharp on a screen that scales.
constexpr QSize kImageSize(16, 15);

}  // namespace

// Types 2, 3 and 4 are kept only while the monitor they need is open, and otherwise fall back to
// 0. Type 3 without trqmon becomes 0, and type 2 with trzmon open stays 2.
int RepairConnectionType(int type, bool trzmonOpen, bool trqmonOpen)
{
    if (type == 2 && !trzmonOpen)
        return 0;
    if ((type == 3 || type == 4) && !trqmonOpen)
        return 0;
    return type;
}

// Timers come from the setup when given. Otherwise the frame owns a QtTimers that calls OnTimer
// for each tick, and timers_ refers to whichever is used.
CMainFrame::CMainFrame(mfc::CWinApp& app, mfc::CDocTemplate& documents, COptions* options, DataViewShared& views,
                       MainFrameSetup setup)
    : app_(app),
      documents_(documents),
      options_(options),
      views_(views),
      setup_(std::move(setup)),
      ownTimers_(setup_.timers ? nullptr
                               : std::make_unique<mfc::QtTimers>([this](unsigned id) { OnTimer(id); })),
      timers_(setup_.timers ? *setup_.timers : *ownTimers_),
      focusedCommands_(std::make_unique<FocusedCommands>(*this)),
      progressDisplay_(std::make_unique<StatusBarProgress>(*this)),
      progress_(*progressDisplay_)
{
    InitToolbarResource();
    // Kept until Create: ReportError drops messages while the tree bar does not exist.
    if (cpuLoadStop_.fd() < 0)
        constructionErrors_.push_back(LoadResString(ids::kProgramError) + kCpuLoadStopEvent);
    setWindowTitle(QString::fromStdString(LoadResString(kStrTitle)));
    resize(1000, 700);
    BuildMenus();
    AddAccelerators();
    RegisterCommands();
    RegisterToolCommands();
    RegisterExportCommand();
    RegisterWorkspaceCommands();
    // A different active document changes both the frame title and which commands apply.
    connect(MdiClient(), &QMdiArea::subWindowActivated, this, [this] {
        UpdateFrameTitle();
        UpdateCommands();
    });
}

CMainFrame::~CMainFrame()
{
    // Stops the poll first, so no tick reaches a frame that is partly torn down.
    timers_.KillTimer(TIMER_POLL);
    // Its pages ask the frame; they go while the frame is whole.
    delete treeBar_;
    treeBar_ = nullptr;
    // Stops subwindow activation from calling back into the frame while the children are deleted.
    MdiClient()->disconnect(this);
    for (auto& [document, child] : children_)
        if (child) {
            // Detaching first takes each view out of its document's list before the window holding
            // it goes.
            child->Detach();
            delete child.data();
        }
    children_.clear();
}

bool CMainFrame::Create()
{
    // A missing entry counts as a first run.
    const bool firstRun = app_.GetProfileInt("Settings", "First run", 1) != 0;

    // A stored connection type whose monitor is not open is corrected and written back before any
    // bar reads it.
    if (options_) {
        const int type = options_->GetValue(OPTION_TYPE);
        const int repaired = RepairConnectionType(type, setup_.trzmonOpen, setup_.trqmonOpen);
        if (repaired != type)
            options_->SetValue(OPTION_TYPE, repaired);
    }

    WindowPlacement placement;
    if (LoadWindowPlacement(placement)) {
        setGeometry(placement.left, placement.top, placement.right - placement.left,
                    placement.bottom - placement.top);
        // A window saved minimised reopens maximised when it had been maximised before it was
        // minimised, and otherwise keeps its normal size.
        const bool maximised = placement.showCmd == SW_SHOWMAXIMIZED ||
                               (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED));
        if (maximised)
            setWindowState(Qt::WindowMaximized);
    }

    // Nothing later may take a toolbar for granted that is not there.
    if (!CreateToolBar() || !CreateStatusBar())
        return false;

    toolbar_->setWindowTitle("Standard");
    toolbar_->setAllowedAreas(ToolBarAreas(CBRS_ALIGN_ANY));
    // The frame accepts every side, and the toolbar lands on the first allowed side in
    // DockControlBar's order, which here is the top.
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(toolbar_);

    CreateSerialStatusBar();
    // Must follow CreateSerialStatusBar, since it reads the lamps from serialPanel_, and must
    // precede EnableSerialStatusBar, which uses lamps_.
    SubclassStatusLamps();
    EnableSerialStatusBar();
    showSerialStatusBar_ = app_.GetProfileInt("Settings", "Show Comm status bar", 1) != 0;

    // The tree bar is made before the stored errors are reported, since ReportError has nowhere to
    // show them without it.
    CreateInfoBar(firstRun);
    CreateWorkspaceBar();
    for (const std::string& error : constructionErrors_)
        ReportError(error, true);
    constructionErrors_.clear();

    for (QWidget* bar : std::initializer_list<QWidget*>{serialBar_, infoBar_, treeBar_})
        AcceleratorsForBar(bar);
    checksumType_ = app_.GetProfileInt("Settings", "Selected checksum type", 0);
    // A stored type that is none of the twelve would mark none of them and
    // compute nothing: the first is taken.
    if (checksumType_ < 0 || checksumType_ > static_cast<int>(ID_CHECKSUM_LAST - ID_CHECKSUM_FIRST))
        checksumType_ = 0;
    // A bar that is neither docked nor floating would sit on top of the
    // documents: without a saved state the information bar floats where a
    // first run puts it.
    if (!LoadBarState(app_, "General") && !firstRun)
        FloatInfoBar();
    // Runs after CreateToolBar has filled images_.
    AttachMenuImages();
    // polling_ records that the timer runs, so that StopPollingWhileDisconnected and
    // RefreshConnectionViews each act only on a change.
    timers_.SetTimer(TIMER_POLL, kPollPeriod);
    polling_ = true;
    return true;
}

// Cuts the picture strip into kToolbarImages equal slices. Each slice gets a pixel ratio that
// makes it draw at 16 by 15 logical pixels, so a slice 32 pixels wide gives a ratio of 2. A strip
// that is missing, or whose width does not divide evenly, makes Create fail.
bool CMainFrame::CreateToolBar()
{
    const QPixmap strip(setup_.toolbarImages);
    if (strip.isNull() || strip.width() % kToolbarImages != 0)
        return false;
    const int width = strip.width() / kToolbarImages;
    const qreal scale = static_cast<qreal>(width) / kImageSize.width();
    for (int i = 0; i < kToolbarImages; ++i) {
        // Slice i starts at x = i * width and takes the strip's full height.
        QPixmap image = strip.copy(i * width, 0, width, strip.height());
        image.setDevicePixelRatio(scale);
        images_[static_cast<std::size_t>(i)] = QIcon(image);
    }
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Bar%1").arg(kToolbarId));
    toolbar_->setIconSize(kImageSize);
    toolbar_->setMovable(true);
    for (const ToolbarButton& button : kStandardButtons) {
        if (button.command == 0) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* action = toolbar_->addAction(images_[static_cast<std::size_t>(button.image)], button.tip);
        action->setStatusTip(button.tip);
        const unsigned id = button.command;
        // Buttons do not act themselves: each one routes its command id through the application,
        // as a menu item does.
        connect(action, &QAction::triggered, this, [this, id] { app_.RouteCommand(id); });
        // Actions are kept by command id, which UpdateCommands and UpdateToolbarImages look up.
        actions_.emplace(id, action);
    }
    return true;
}

bool CMainFrame::CreateStatusBar()
{
    auto* bar = new XStatusBar(this);
    // On failure the bar is deleted and statusBar_ stays unset.
    if (!bar->CreateStatusBar(this, kIndicators, SBPS_STRETCH)) {
        delete bar;
        return false;
    }
    statusBar_ = bar;
    statusBar_->SetPaneText(PANE_MESSAGE, QString::fromStdString(LoadResString(kStrReady)));
    statusBar_->SetPaneClickHandler([this](int pane, QPoint point) { OnStatusPaneClick(pane, point); });
    return true;
}

void CMainFrame::CreateSerialStatusBar()
{
    // The panel asks the frame for the connected state whenever it needs it.
    serialPanel_ = new SerialStatusPanel([this] { return IsConnected(); });
    serialBar_ = new CDialogBar;
    serialBar_->Create(this, serialPanel_, kSerialBarId);
    serialBar_->setWindowTitle(QString::fromStdString(LoadResString(kStrSerialStatus)));
    // Wide enough for its title, which names it wherever it docks.
    serialPanel_->setMinimumWidth(serialBar_->fontMetrics().horizontalAdvance(serialBar_->windowTitle()) + 48);
    // The serial bar docks only left or right and starts on the left.
    serialBar_->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    DockControlBar(serialBar_, CBRS_ALIGN_LEFT);
}

void CMainFrame::SubclassStatusLamps()
{
    // lamps_ follows the order of kLampIds. ShowModemStatus and ShowQueueCounts rely on indexes 0
    // to 3 for the modem lines and 4 for the CTS hold.
    for (std::size_t i = 0; i < lamps_.size(); ++i)
        lamps_[i] = serialPanel_->Lamp(SerialStatusPanel::kLampIds[i]);
}

void CMainFrame::CreateInfoBar(bool firstRun)
{
    infoPanel_ = new InfoBarPanel;
    infoBar_ = new CDialogBar;
    infoBar_->Create(this, infoPanel_, kInfoBarId);
    infoBar_->setWindowTitle(QString::fromStdString(LoadResString(kStrInfo)));
    // The information bar may dock on any side.
    infoBar_->EnableDocking(CBRS_ALIGN_ANY);
    if (firstRun)
        FloatInfoBar();
}

void CMainFrame::FloatInfoBar()
{
    const QRect client = rect();
    // The point is 190 pixels in from the frame's right edge at its top, in screen coordinates: a
    // frame 1000 wide puts it at x 809. The top is the side the bar returns to.
    FloatControlBar(infoBar_, mapToGlobal(QPoint(client.right() - 190, client.top())), CBRS_ALIGN_TOP);
}

void CMainFrame::CreateWorkspaceBar()
{
    TreeBarSetup setup;
    setup.app = &app_;
    setup.options = options_;
    setup.host = this;
    setup.lines = this;
    setup.timers = setup_.workspaceTimers;
    treeBar_ = new CTreeBar(setup);
    treeBar_->Create(nullptr, QString::fromStdString(LoadResString(kStrTools)), CBRS_ALIGN_LEFT,
                     QRect(0, 0, 100, 200), this, kTreeBarId);
    // Sizes come from settings with defaults of 150, 400 and 150, and closeEvent writes them back.
    treeBar_->dockedHeight = app_.GetProfileInt("TreeBar", "Docked height", 150);
    treeBar_->floatingWidth = app_.GetProfileInt("TreeBar", "Floating width", 400);
    treeBar_->floatingHeight = app_.GetProfileInt("TreeBar", "Floating height", 150);
    // The workspace bar docks only at the bottom, across the width that EnableDocking gives that
    // side.
    treeBar_->EnableDocking(CBRS_ALIGN_BOTTOM);
    DockControlBar(treeBar_, CBRS_ALIGN_BOTTOM);
    CreateSendTree();
}

void CMainFrame::AttachMenuImages()
{
    std::vector<CCoolMenuManager::ButtonImage> buttons;
    for (const ToolbarButton& button : kStandardButtons)
        if (button.command != 0)
            buttons.push_back({button.command, images_[static_cast<std::size_t>(button.image)]});
    // Separators are skipped, and each image goes under its command id for the menus.
    coolMenu_.AddToolbarImages(kStandardToolbarResource, kImageSize, std::move(buttons));
    coolMenu_.AttachToWindow(this);
}

void CMainFrame::UpdateCommands()
{
    for (auto& [id, action] : actions_) {
        // Each action's state comes from the application's command routing. Only the fields the
        // handler set are applied, and only when they differ from the action's current state.
        const mfc::CCmdUI ui = app_.UpdateCommand(id);
        if (ui.enabled() && action->isEnabled() != *ui.enabled())
            action->setEnabled(*ui.enabled());
        // A checked state is ignored for actions that cannot be checked.
        if (ui.checked() && action->isCheckable() && action->isChecked() != *ui.checked())
            action->setChecked(*ui.checked());
        // Menu items show their key behind a tab; buttons keep their tips.
        if (ui.text() && action->parent() != toolbar_) {
            const QString text = QString::fromStdString(*ui.text());
            if (action->text() != text)
                action->setText(text);
        }
    }
    UpdateToolbarImages();
}

void CMainFrame::UpdateToolbarImages()
{
    if (!toolbar_)
        return;
    // Only a change: a new icon lays the toolbar out again, and that work
    // would bring the next idle call, for ever.
    const auto setImage = [this](unsigned command, const QIcon& icon) {
        const auto [first, last] = actions_.equal_range(command);
        for (auto it = first; it != last; ++it)
            if (it->second->parent() == toolbar_ && it->second->icon().cacheKey() != icon.cacheKey())
                it->second->setIcon(icon);
    };
    // Called on every update, but setImage compares cache keys, so an unchanged picture is not set
    // again.
    setImage(ID_CONNECT, images_[IsConnected() ? kImageConnected : kImageDisconnected]);
    const bool available = TerminalModeAvailable(options_ ? options_->GetValue(OPTION_TYPE) : 0);
    // The terminal picture changes only when availability changes, following the connection type
    // in the options.
    if (terminalImageAvailable_ != available) {
        terminalImageAvailable_ = available;
        setImage(ID_TERMINAL_MODE, images_[available ? kImageTerminal : kImageNoTerminal]);
    }
}

void CMainFrame::OnIdle()
{
    // Runs first, so a line that has dropped gets its last poll before the panes are refreshed.
    StopPollingWhileDisconnected();
    // The document menus show while at least one document window exists.
    ShowDocumentMenus(!children_.empty());
    UpdateCommands();
    UpdateStatusPanes();
    UpdateInfoBar();
    for (auto& [document, child] : children_)
        if (child)
            child->OnIdleUpdateCmdUI();
    UpdateFrameTitle();
}

void CMainFrame::UpdateFrameTitle()
{
    QString title = QString::fromStdString(LoadResString(kStrTitle));
    // A maximised child titled "log *" gives "<title> - [log *]". A normal one gives "<title> -
    // log", taken from the document without the modified mark.
    if (const CChildFrame* child = ActiveChildFrame(); child && child->GetActiveDocument()) {
        // A maximised document's window title stands in brackets, once.
        if (child->isMaximized())
            title += " - [" + child->windowTitle() + "]";
        else
            title += " - " + QString::fromStdString(child->GetActiveDocument()->GetTitle());
    }
    if (windowTitle() != title)
        setWindowTitle(title);
}

void CMainFrame::changeEvent(QEvent* event)
{
    docking::CToolbarMDIFrameWnd::changeEvent(event);
    // Any title change re-composes the frame title. UpdateFrameTitle sets it only when it differs,
    // so its own change does not repeat.
    if (event->type() == QEvent::WindowTitleChange)
        UpdateFrameTitle();
}

std::vector<mfc::CCmdTarget*> CMainFrame::CommandTargets()
{
    // Commands are offered in this order: the focused control's handler, the active child, its
    // view, its document, and last the frame.
    std::vector<mfc::CCmdTarget*> targets{focusedCommands_.get()};
    if (CChildFrame* child = ActiveChildFrame(); child && child->GetActiveDocument()) {
        // The window before its document: File > Close closes the document
        // as its window's close button does.
        targets.push_back(child);
        targets.push_back(child->GetActiveView());
        targets.push_back(child->GetActiveDocument());
    }
    targets.push_back(this);
    return targets;
}

bool CMainFrame::CreateDocumentView(mfc::CDocument& document)
{
    // Only capture documents get a window, and other documents make the call fail.
    auto* capture = dynamic_cast<CTrzDoc*>(&document);
    if (!capture)
        return false;
    // Checked before adding, so only the first window may open maximised, as ActivateFrame
    // decides.
    const bool firstChild = MdiClient()->subWindowList().isEmpty();
    auto* child = new CChildFrame(
        app_, *capture, views_, [this] { Disconnect(); },
        [this](CTrzDoc& closing) {
            // If the user cancels saving, the document stays open. Its window ignored the close,
            // so it stays too.
            if (closing.SaveModified())
                documents_.CloseDocument(&closing);
        });
    child->setWindowIcon(images_[0]);
    MdiClient()->addSubWindow(child);
    children_[&document] = child;
    child->ActivateFrame(firstChild);
    MdiClient()->setActiveSubWindow(child);
    return true;
}

void CMainFrame::RemoveDocumentView(mfc::CDocument& document)
{
    const auto it = children_.find(&document);
    if (it == children_.end())
        return;
    // The map entry can hold an empty pointer: only a live child is detached, taken out of the MDI
    // area and deleted later, and the entry goes in either case.
    if (CChildFrame* child = it->second) {
        // Its view is going: the caret pane keeps its last text.
        if (caretPaneView_ && child->isAncestorOf(caretPaneView_))
            caretPaneView_.clear();
        child->Detach();
        MdiClient()->removeSubWindow(child);
        child->deleteLater();
    }
    children_.erase(it);
}

void CMainFrame::ActivateDocument(mfc::CDocument& document)
{
    if (CChildFrame* child = ChildFrameOf(document))
        MdiClient()->setActiveSubWindow(child);
}

CChildFrame* CMainFrame::ChildFrameOf(const mfc::CDocument& document) const
{
    const auto it = children_.find(&document);
    return it == children_.end() ? nullptr : it->second.data();
}

CChildFrame* CMainFrame::ActiveChildFrame() const
{
    return dynamic_cast<CChildFrame*>(MdiClient()->currentSubWindow());
}

std::vector<std::string> CMainFrame::StatusLines() const
{
    return treeBar_ ? treeBar_->StatusLines() : std::vector<std::string>();
}

CTrzDoc* CMainFrame::LoadCaptureDocument(const std::string& path)
{
    CTrzDoc* document = nullptr;
    bool loaded = false;
    {
        const mfc::CWaitCursor wait;
        document = GetActiveCaptureDoc();
        // Only a path ending in ".hex" in lower case is loaded, and only into the active document.
        // "a.HEX" loads nothing but still refreshes the views below.
        loaded = document && path.size() >= 4 && path.compare(path.size() - 4, 4, ".hex") == 0;
        if (loaded)
            document->LoadCaptureFile(path);
    }
    // Without an active capture document nothing is loaded, and null is returned.
    if (!document)
        return nullptr;
    // Reported after the wait cursor's scope ends, so the message does not appear under a busy
    // cursor.
    if (loaded && !document->LoadCut().empty())
        ReportDocumentCut(document->LoadCut(), LoadResString(ids::kDocumentFull));
    // Shown at once rather than at the next tick.
    document->UpdateAllViews(nullptr, CTrzDoc::HINT_NEW_DATA);
    if (CChildFrame* child = ChildFrameOf(*document))
        child->GetActiveView()->GoToStart();
    return document;
}

void CMainFrame::UpdateAllDocuments(int hint)
{
    // Every open document is refreshed, not only capture documents.
    for (mfc::CDocument* document : documents_.GetDocuments())
        document->UpdateAllViews(nullptr, hint);
    // The send-data view shows bytes as the capture views do.
    UpdateSendDataView(hint);
}

void CMainFrame::RebuildAllRows()
{
    // Through the view where there is one, so that its caret and selection
    // stay on their bytes.
    for (mfc::CDocument* document : documents_.GetDocuments()) {
        auto* capture = dynamic_cast<CTrzDoc*>(document);
        // Documents of another kind have no rows and are skipped.
        if (!capture)
            continue;
        if (const CChildFrame* child = ChildFrameOf(*capture); child && child->GetActiveView())
            child->GetActiveView()->RebuildRows();
        else
            capture->GetData().RebuildRows();
    }
    if (treeBar_)
        treeBar_->RebuildSendDataRows();
}

bool CMainFrame::IsConnected() const
{
    return engine_ && engine_->IsConnected();
}

void CMainFrame::EnableSerialStatusBar()
{
    if (!serialBar_)
        return;
    // With no options the line counts as serial, so the labels follow the connection alone.
    const bool serial = !options_ || options_->GetValue(OPTION_TYPE) == 0;
    const bool enabled = serial && IsConnected();
    serialPanel_->EnableLabels(enabled);
    for (std::size_t i = 0; i < lamps_.size(); ++i)
        lamps_[i]->SetEnabled(enabled && SerialStatusPanel::Reported(i));
}

void CMainFrame::Disconnect()
{
    if (engine_)
        engine_->Disconnect();
}

bool CMainFrame::LoadWindowPlacement(WindowPlacement& placement) const
{
    // An empty or unreadable entry leaves placement untouched and returns false.
    const auto parsed = ParseWindowPlacement(app_.GetProfileString("Settings", "WindowPos", ""));
    if (!parsed)
        return false;
    placement = *parsed;
    return true;
}

void CMainFrame::SaveWindowPlacement(const WindowPlacement& placement)
{
    app_.WriteProfileString("Settings", "WindowPos", FormatWindowPlacement(placement));
}

void CMainFrame::OnTimer(unsigned id)
{
    // The engine sees every timer id, and the poll also refreshes the control pane.
    if (engine_)
        engine_->OnTimer(id);
    if (id == TIMER_POLL)
        RefreshControlPane();
}

void CMainFrame::ReportError(const std::string& text, bool highlight)
{
    // Calls from other threads are posted to the frame's thread with their own copy of the text,
    // and return at once.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, text, highlight] { ReportError(text, highlight); }, Qt::QueuedConnection);
        return;
    }
    if (!treeBar_)
        return;
    treeBar_->AddStatusMessage(text);
    if (highlight)
        treeBar_->HighlightStatusTab();
}

CTrzDoc* CMainFrame::GetActiveCaptureDoc()
{
    const CChildFrame* child = ActiveChildFrame();
    return child ? child->GetActiveDocument() : nullptr;
}

CTrzDoc* CMainFrame::NewCaptureDoc()
{
    // The template's new documents are taken to be capture documents.
    return static_cast<CTrzDoc*>(documents_.OpenNewDocument());
}

void CMainFrame::UpdateCaptureViews(CTrzDoc& document, int hint)
{
    document.UpdateAllViews(nullptr, hint);
}

bool CMainFrame::LineUp() const
{
    // A line that is still connecting counts as up, so polling starts before the connection
    // completes.
    return engine_ && (engine_->IsConnected() || engine_->IsConnecting());
}

void CMainFrame::StopPollingWhileDisconnected()
{
    // Acts only once per drop: polling_ is cleared below and set again by RefreshConnectionViews.
    if (!polling_ || LineUp())
        return;
    // One last poll shows what came last and ends terminal mode; then
    // nothing wakes the idle program until the next connection.
    OnTimer(TIMER_POLL);
    timers_.KillTimer(TIMER_POLL);
    polling_ = false;
}

void CMainFrame::RefreshConnectionViews()
{
    // A new connection restarts the poll that StopPollingWhileDisconnected ended.
    if (!polling_ && LineUp()) {
        timers_.SetTimer(TIMER_POLL, kPollPeriod);
        polling_ = true;
    }
    EnableSerialStatusBar();
    if (treeBar_)
        treeBar_->RefreshConnectionPages();
    for (auto& [document, child] : children_)
        if (child)
            child->OnUpdateFrameTitle();
    UpdateCommands();
}

void CMainFrame::ShowModemStatus(const platform::serial::ModemLines& lines)
{
    // Before the serial bar exists the lamps are null, and the status is dropped.
    if (!lamps_[0])
        return;
    lamps_[0]->SetOn(lines.cts);
    lamps_[1]->SetOn(lines.dsr);
    lamps_[2]->SetOn(lines.ri);
    lamps_[3]->SetOn(lines.dcd);
}

void CMainFrame::ShowQueueCounts(const platform::serial::QueueCounts& counts)
{
    if (!serialPanel_)
        return;
    lamps_[4]->SetOn(counts.ctsHold);
    serialPanel_->ShowQueueCounts(counts.output, counts.input);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Settings are written before the close query, so they are saved even when the close is then
    // refused.
    SaveWorkspaceOnClose();
    if (treeBar_) {
        app_.WriteProfileInt("TreeBar", "Docked height", treeBar_->dockedHeight);
        app_.WriteProfileInt("TreeBar", "Floating width", treeBar_->floatingWidth);
        app_.WriteProfileInt("TreeBar", "Floating height", treeBar_->floatingHeight);
        app_.WriteProfileInt("Settings", "Selected checksum type", checksumType_);
        app_.WriteProfileInt("Settings", "Show Comm status bar", showSerialStatusBar_ ? 1 : 0);
        SaveBarState(app_, "General");
    }

    WindowPlacement placement;
    const bool maximised = isMaximized();
    placement.flags = maximised ? WPF_RESTORETOMAXIMIZED : 0;
    placement.showCmd = isMinimized() ? SW_SHOWMINIMIZED : maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // The normal geometry keeps the restored size for a maximised window. An empty one falls back
    // to the current geometry.
    QRect normal = normalGeometry();
    if (normal.isEmpty())
        normal = geometry();
    placement.left = normal.left();
    placement.top = normal.top();
    // The right and bottom edges are one past the last pixel: a normal rectangle at (100, 50)
    // sized 800 by 600 gives right 900 and bottom 650, and Create subtracts them back into a size.
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    SaveWindowPlacement(placement);

    if (const QMdiSubWindow* child = MdiClient()->currentSubWindow())
        app_.WriteProfileInt("Settings", "Document maximized", child->isMaximized() ? 1 : 0);

    // A refusing close query keeps the window open.
    if (closeQuery_ && !closeQuery_()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace analyzer
