/*
 * A Qt main window with document tabs above a status list. It owns the capture engine and passes
 * the engine's message and timer callbacks to it. While the window lives, it installs into the
 * application the command chain (current view, its document, the window, the application), the
 * idle command update, and the document template's view factory and close listener. The destructor
 * removes these hooks before the engine and views are freed. Menu actions route their ids through
 * the application, and their state is refreshed from the same chain.
 */
#include "analyzer/app/plain_main_window.h"

#include "analyzer/app/hex_rows_view.h"
#include "analyzer/common/string_table.h"
#include "analyzer/app/trz_app.h"
#include "platform/paths/com_map.h"
#include "platform/serial/termios_port.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QThread>

namespace analyzer {

namespace {

constexpr unsigned ID_CONNECT = 32775;
constexpr int kStrTitle = 128;

}  // namespace

PlainMainWindow::PlainMainWindow(CTrzApp& app)
    : app_(app),
      tabs_(new QTabWidget),
      status_(new QListWidget),
      messages_([this](const platform::mfc::Message& m) { engine_->OnMessage(m); }),
      timers_([this](unsigned id) { engine_->OnTimer(id); }),
      captureOptions_(std::make_unique<COptionsCaptureOptions>(*CTrzApp::Options()))
{
    setWindowTitle(QString::fromStdString(LoadResString(kStrTitle)));
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(tabs_);
    splitter->addWidget(status_);
    splitter->setStretchFactor(0, 4);
    setCentralWidget(splitter);
    resize(800, 600);

    // Each port request makes a new termios port. A port name is resolved to a device path, and
    // the resolver returns false when the name has no path.
    engine_ = std::make_unique<CaptureEngine>(CaptureEngine::Environment{
        app.capture, *this, *captureOptions_, messages_, timers_,
        [] { return std::make_shared<platform::serial::TermiosPort>(); },
        [](const std::string& name, std::string& device) {
            auto path = platform::paths::ComDevicePath(name);
            if (!path.ok())
                return false;
            device = path.value();
            return true;
        },
        clock_});

    QMenu* file = menuBar()->addMenu("&File");
    AddCommand(file, "&New", platform::mfc::ID_FILE_NEW, QKeySequence::New);
    AddCommand(file, "&Open...", platform::mfc::ID_FILE_OPEN, QKeySequence::Open);
    AddCommand(file, "&Close", platform::mfc::ID_FILE_CLOSE);
    AddCommand(file, "&Save", platform::mfc::ID_FILE_SAVE, QKeySequence::Save);
    AddCommand(file, "Save &As...", platform::mfc::ID_FILE_SAVE_AS);
    file->addSeparator();
    AddCommand(file, "E&xit", platform::mfc::ID_APP_EXIT);
    QMenu* connection = menuBar()->addMenu("&Communication");
    // The menu text is replaced on every update by the engine's ConnectMenuText, and the check
    // mark follows IsConnected.
    AddCommand(connection, QString::fromStdString(LoadResString(120)), ID_CONNECT, Qt::Key_F4)->setCheckable(true);

    OnCommand(ID_CONNECT, [this] { engine_->OnConnect(); });
    OnUpdateCommand(ID_CONNECT, [this](platform::mfc::CCmdUI& ui) {
        ui.SetText(engine_->ConnectMenuText());
        ui.SetCheck(engine_->IsConnected());
        ui.Enable(true);
    });
    OnCommand(platform::mfc::ID_APP_EXIT, [this] { close(); });

    platform::mfc::CDocTemplate* docTemplate = app.GetDocTemplate();
    docTemplate->SetFrameFactory([this](platform::mfc::CDocument& d) { return CreateDocumentView(d); });
    docTemplate->SetCloseListener([this](platform::mfc::CDocument& d) { DocumentClosing(d); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { UpdateCommands(); });

    // The chain is rebuilt on each call, so it follows the current tab. With no data view open,
    // only the window and the application are asked.
    app.SetCommandChain([this] {
        std::vector<platform::mfc::CCmdTarget*> chain;
        auto* view = dynamic_cast<HexRowsView*>(tabs_->currentWidget());
        if (view) {
            chain.push_back(view);
            chain.push_back(view->GetDocument());
        }
        chain.push_back(this);
        chain.push_back(&app_);
        return chain;
    });
    app.SetIdleHandler([this] { UpdateCommands(); });

    timers_.SetTimer(TIMER_POLL, kPollPeriod);
}

PlainMainWindow::~PlainMainWindow()
{
    // The idle handler and command chain are detached first, so that no callback reaches this
    // window while its members are being destroyed.
    app_.SetIdleHandler({});
    app_.SetCommandChain([] { return std::vector<platform::mfc::CCmdTarget*>(); });
    tabs_->disconnect(this);
    timers_.KillTimer(TIMER_POLL);
    engine_.reset();
    // The template hooks are cleared so that later documents are not given to this window's
    // factory or close listener.
    if (platform::mfc::CDocTemplate* docTemplate = app_.GetDocTemplate()) {
        docTemplate->SetFrameFactory({});
        docTemplate->SetCloseListener({});
    }
    // Each view is detached from its document before the views_ map destroys it.
    for (auto& [document, view] : views_)
        document->RemoveView(view.get());
    views_.clear();
}

QAction* PlainMainWindow::AddCommand(QMenu* menu, const QString& text, unsigned id, const QKeySequence& key)
{
    QAction* action = menu->addAction(text);
    action->setShortcut(key);
    // A triggered action goes through the application's command chain, not straight to a handler
    // here.
    connect(action, &QAction::triggered, this, [this, id] { app_.RouteCommand(id); });
    actions_[id] = action;
    return action;
}

void PlainMainWindow::UpdateCommands()
{
    // Only the parts a CCmdUI actually sets are applied, and only when they differ from the
    // action's current state. Parts it leaves unset keep their present value.
    for (auto& [id, action] : actions_) {
        const platform::mfc::CCmdUI ui = app_.UpdateCommand(id);
        if (ui.enabled() && action->isEnabled() != *ui.enabled())
            action->setEnabled(*ui.enabled());
        if (ui.checked() && action->isChecked() != *ui.checked())
            action->setChecked(*ui.checked());
        if (ui.text() && action->text().toStdString() != *ui.text())
            action->setText(QString::fromStdString(*ui.text()));
    }
}

bool PlainMainWindow::CreateDocumentView(platform::mfc::CDocument& document)
{
    // The map holds each view, keyed by its document. The new tab becomes current, so it heads the
    // command chain.
    auto view = std::make_unique<HexRowsView>([this] { RefreshConnectionViews(); });
    document.AddView(view.get());
    const int index = tabs_->addTab(view.get(), QString::fromStdString(document.GetTitle()));
    tabs_->setCurrentIndex(index);
    views_[&document] = std::move(view);
    return true;
}

void PlainMainWindow::ActivateDocument(platform::mfc::CDocument& document)
{
    const auto it = views_.find(&document);
    if (it != views_.end())
        tabs_->setCurrentWidget(it->second.get());
}

void PlainMainWindow::DocumentClosing(platform::mfc::CDocument& document)
{
    // The engine learns of a capture document's close before that document's view and map entry
    // are removed.
    if (auto* capture = dynamic_cast<CTrzDoc*>(&document))
        engine_->DocumentClosing(*capture);
    const auto it = views_.find(&document);
    if (it == views_.end())
        return;
    tabs_->removeTab(tabs_->indexOf(it->second.get()));
    document.RemoveView(it->second.get());
    views_.erase(it);
}

CTrzDoc* PlainMainWindow::LoadCaptureDocument(const std::string& path)
{
    CTrzDoc* document = GetActiveCaptureDoc();
    if (!document)
        return nullptr;
    // Only paths ending in ".hex" are loaded into the active capture document. Any other path just
    // brings that document forward.
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".hex") == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool complete = document->LoadCaptureFile(path);
        QApplication::restoreOverrideCursor();
        // A load that fails and leaves no data closes the document and returns null. A partial
        // load keeps what was read.
        if (!complete && document->GetData().GetCount() == 0) {
            app_.GetDocTemplate()->CloseDocument(document);
            return nullptr;
        }
    }
    ActivateDocument(*document);
    return document;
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
    // A call from another thread reposts itself to the window's thread with copies of its
    // arguments, so the list is only touched there.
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
    return view ? dynamic_cast<CTrzDoc*>(view->GetDocument()) : nullptr;
}

CTrzDoc* PlainMainWindow::NewCaptureDoc()
{
    return app_.OnFileNew();
}

void PlainMainWindow::UpdateCaptureViews(CTrzDoc& document, int hint)
{
    document.UpdateAllViews(nullptr, hint);
}

void PlainMainWindow::RefreshConnectionViews()
{
    // Each tab title is rebuilt from its document's title, with " (connected)" appended while its
    // capture document is connected.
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
    // The first document that refuses SaveModified cancels the close. Documents asked before it
    // have already been handled by their own SaveModified.
    for (platform::mfc::CDocument* document : app_.GetDocTemplate()->GetDocuments()) {
        if (!document->SaveModified()) {
            event->ignore();
            return;
        }
    }
    // The engine disconnects only once every document has agreed to close.
    engine_->Disconnect();
    event->accept();
}

}  // namespace analyzer
