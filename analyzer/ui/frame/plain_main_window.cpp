/*
 * Main window with tabbed document views above a list of status lines, plus a small File and
 * Communication menu whose items route command ids through the app. Each document gets one
 * HexRowsView tab, kept in views_ by document; tab titles and command states refresh whenever a
 * view calls back RefreshConnectionViews. Command states come from app_.UpdateCommand for each
 * registered id, and CommandTargets gives the routing order: current view, its document, then the
 * window. Error reports made on another thread are queued to the window's own thread before
 * touching the list.
 */
#include "analyzer/ui/frame/plain_main_window.h"

#include "analyzer/common/string_table.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/ui/views/hex_rows_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QThread>

namespace analyzer {

namespace {

// String table id of the window title.
constexpr int kStrTitle = 128;

}  // namespace

PlainMainWindow::PlainMainWindow(platform::mfc::CWinApp& app, platform::mfc::CDocTemplate& documents)
    : app_(app), documents_(documents), tabs_(new QTabWidget), status_(new QListWidget)
{
    setWindowTitle(QString::fromStdString(LoadResString(kStrTitle)));
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(tabs_);
    splitter->addWidget(status_);
    // Index 0 is the tab widget: it gets stretch 4 against the status list's default.
    splitter->setStretchFactor(0, 4);
    setCentralWidget(splitter);
    resize(800, 600);

    QMenu* file = menuBar()->addMenu("&File");
    AddCommand(file, "&New", platform::mfc::ID_FILE_NEW, QKeySequence::New);
    AddCommand(file, "&Open...", platform::mfc::ID_FILE_OPEN, QKeySequence::Open);
    AddCommand(file, "&Close", platform::mfc::ID_FILE_CLOSE);
    AddCommand(file, "&Save", platform::mfc::ID_FILE_SAVE, QKeySequence::Save);
    AddCommand(file, "Save &As...", platform::mfc::ID_FILE_SAVE_AS);
    file->addSeparator();
    AddCommand(file, "E&xit", platform::mfc::ID_APP_EXIT);
    QMenu* connection = menuBar()->addMenu("&Communication");
    // Checkable, so UpdateCommands can show the connection state as a check mark.
    AddCommand(connection, QString::fromStdString(LoadResString(ids::kConnect)), ID_CONNECT, Qt::Key_F4)
        ->setCheckable(true);

    // Exit closes the window, which goes through closeEvent and its closeQuery_.
    OnCommand(platform::mfc::ID_APP_EXIT, [this] { close(); });
    // Switching tabs changes which view and document receive commands, so every command state is
    // refetched.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { UpdateCommands(); });
}

PlainMainWindow::~PlainMainWindow()
{
    // Disconnecting first keeps tab changes made during teardown from calling UpdateCommands.
    tabs_->disconnect(this);
    // Each view is detached from its document before clear() deletes it.
    for (auto& [document, view] : views_)
        document->RemoveView(view.get());
    views_.clear();
}

QAction* PlainMainWindow::AddCommand(QMenu* menu, const QString& text, unsigned id, const QKeySequence& key)
{
    QAction* action = menu->addAction(text);
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, [this, id] { app_.RouteCommand(id); });
    // A second AddCommand with the same id replaces the map entry, so only the last action with
    // that id is updated.
    actions_[id] = action;
    return action;
}

void PlainMainWindow::UpdateCommands()
{
    for (auto& [id, action] : actions_) {
        // Each of enabled, checked and text is applied only when the handler set it and it differs
        // from the action's current value.
        const platform::mfc::CCmdUI ui = app_.UpdateCommand(id);
        if (ui.enabled() && action->isEnabled() != *ui.enabled())
            action->setEnabled(*ui.enabled());
        if (ui.checked() && action->isChecked() != *ui.checked())
            action->setChecked(*ui.checked());
        if (ui.text() && action->text().toStdString() != *ui.text())
            action->setText(QString::fromStdString(*ui.text()));
    }
}

std::vector<platform::mfc::CCmdTarget*> PlainMainWindow::CommandTargets()
{
    std::vector<platform::mfc::CCmdTarget*> targets;
    // Only a HexRowsView tab puts itself and its document ahead of the window; with no such tab
    // the window alone takes commands.
    if (auto* view = dynamic_cast<HexRowsView*>(tabs_->currentWidget())) {
        targets.push_back(view);
        targets.push_back(view->GetDocument());
    }
    targets.push_back(this);
    return targets;
}

bool PlainMainWindow::CreateDocumentView(platform::mfc::CDocument& document)
{
    // The view calls this back so tab titles and command states follow its connection.
    auto view = std::make_unique<HexRowsView>([this] { RefreshConnectionViews(); });
    document.AddView(view.get());
    const int index = tabs_->addTab(view.get(), QString::fromStdString(document.GetTitle()));
    tabs_->setCurrentIndex(index);
    // The map holds the view's unique_ptr, keyed by its document, and is what RemoveDocumentView
    // and the destructor look up.
    views_[&document] = std::move(view);
    // Always reports success.
    return true;
}

void PlainMainWindow::RemoveDocumentView(platform::mfc::CDocument& document)
{
    const auto it = views_.find(&document);
    if (it == views_.end())
        return;
    // The tab is removed and the view detached before erase deletes the view.
    tabs_->removeTab(tabs_->indexOf(it->second.get()));
    document.RemoveView(it->second.get());
    views_.erase(it);
}

void PlainMainWindow::ActivateDocument(platform::mfc::CDocument& document)
{
    const auto it = views_.find(&document);
    // A document without a view here is ignored.
    if (it != views_.end())
        tabs_->setCurrentWidget(it->second.get());
}

std::vector<std::string> PlainMainWindow::StatusLines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < status_->count(); ++i)
        lines.push_back(status_->item(i)->text().toStdString());
    return lines;
}

void PlainMainWindow::ReportError(const std::string& text, bool highlight)
{
    // Widgets are touched only on their own thread, so a call from any other thread re-posts
    // itself queued with copies of its arguments and returns.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, text, highlight] { ReportError(text, highlight); },
                                  Qt::QueuedConnection);
        return;
    }
    status_->addItem(QString::fromStdString(text));
    status_->scrollToBottom();
}

CTrzDoc* PlainMainWindow::GetActiveCaptureDoc()
{
    auto* view = dynamic_cast<HexRowsView*>(tabs_->currentWidget());
    // Null when the current tab is not a HexRowsView or its document is not a CTrzDoc.
    return view ? dynamic_cast<CTrzDoc*>(view->GetDocument()) : nullptr;
}

CTrzDoc* PlainMainWindow::NewCaptureDoc()
{
    // The cast does not check: the template is expected to make CTrzDoc documents.
    return static_cast<CTrzDoc*>(documents_.OpenNewDocument());
}

void PlainMainWindow::UpdateCaptureViews(CTrzDoc& document, int hint)
{
    // A null sender passes the hint to every view of the document.
    document.UpdateAllViews(nullptr, hint);
}

void PlainMainWindow::RefreshConnectionViews()
{
    for (auto& [document, view] : views_) {
        auto* capture = dynamic_cast<CTrzDoc*>(document);
        const QString title = QString::fromStdString(document->GetTitle()) +
                              (capture && capture->IsConnected() ? " (connected)" : "");
        tabs_->setTabText(tabs_->indexOf(view.get()), title);
    }
    UpdateCommands();
}

void PlainMainWindow::closeEvent(QCloseEvent* event)
{
    // With no closeQuery_ set the close always proceeds; otherwise a false answer keeps the window
    // open.
    if (closeQuery_ && !closeQuery_()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace analyzer
