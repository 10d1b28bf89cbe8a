// The main frame's own commands: sending, terminal mode, the decoder run,
// clearing the capture, the checksum type, the bars and the workspace
// bar's tabs, and the edit commands' way to the focused window.
#include "analyzer/capture/capture_engine.h"
#include "analyzer/common/resource_ids.h"
#include "analyzer/common/string_table.h"
#include "analyzer/document/document_limit.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/options/options.h"
#include "analyzer/ui/docking/dialog_bar.h"
#include "analyzer/ui/frame/child_frame.h"
#include "analyzer/ui/frame/main_frame.h"

#include "analyzer/common/hex_data_block.h"
#include "main_frame_parts.h"
#include "analyzer/ui/views/clipboard_formats.h"
#include "analyzer/ui/views/data_view_shared.h"
#include "analyzer/ui/views/trz_view.h"
#include "platform/text/cp1252.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "platform/mfc/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMimeData>
#include <QToolBar>

namespace analyzer {

namespace mfc = platform::mfc;

namespace {

// String table ids, passed to LoadResString for the out-of-memory message and the suffix of a
// decoded document's title.
constexpr int kStrOutOfMemory = 127;
constexpr int kStrFilterCaption = 313;

// The commands whose enabling and marks the frame decides by its rules.
constexpr unsigned kRuledCommands[] = {
    mfc::ID_EDIT_CLEAR_ALL, ID_VIEW_SERIAL_STATUS, ID_VIEW_WORKSPACE,   ID_VIEW_INFO_BAR,   mfc::ID_VIEW_TOOLBAR,
    mfc::ID_VIEW_STATUS_BAR, ID_SHOW_SEND_TREE,    ID_SHOW_SEND_DATA,   ID_SHOW_STATUS_TAB, ID_SHOW_OPTIONS_TAB,
    ID_SHOW_CONTROL_TAB,    ID_SHOW_DISPLAY_TAB,   ID_SHOW_FILTER_TAB,  ID_SHOW_INFO_TAB,   ID_FOCUS_VIEW,
    ID_SEND,                ID_SEND_REPEATEDLY,    ID_RUN_THROUGH_FILTER, ID_TERMINAL_MODE,
};

// A widget that hides and shows on the user's word: shown unless hidden,
// whether or not its window is on the screen yet.
bool Shown(const QWidget* widget)
{
    // A null widget counts as not shown.
    return widget && !widget->isHidden();
}

// Flips the widget's own hidden flag; a null widget is ignored.
void Toggle(QWidget* widget)
{
    if (widget)
        widget->setVisible(widget->isHidden());
}

// The bytes from start to end - 1 of a store (all of them unless that is a
// selection) in a store of their own, without rows; none when memory runs
// out.
std::unique_ptr<CCommData> CopyOfRange(const CCommData& data, std::int32_t start, std::int32_t end,
                                       const StoreOptions& options)
{
    // The range is clamped to the store: with 100 bytes, start 90 and end 120 copy bytes 90 to 99;
    // start 150 and end 200 give an empty copy, not nullptr; start 0 and end 0 copy all 100.
    const std::int32_t count = data.GetCount();
    const bool selection = start >= 0 && start < end;
    const std::int32_t first = selection ? std::min(start, count) : 0;
    const std::int32_t last = selection ? std::min(end, count) : count;
    auto copy = std::make_unique<CCommData>(false, options);
    // Only a failed LoadBytes yields nullptr; an empty range skips loading and returns the empty
    // store.
    if (last > first &&
        !copy->LoadBytes(data.BytesView().data() + first, data.AttributesView().data() + first, last - first))
        return nullptr;
    return copy;
}

}  // namespace

// These edit and rename commands belong to whichever window has focus, not to the frame.
bool CMainFrame::FocusedCommands::IsFocusCommand(unsigned id)
{
    switch (id) {
    case mfc::ID_EDIT_CUT:
    case mfc::ID_EDIT_COPY:
    case mfc::ID_EDIT_PASTE:
    case ID_EDIT_MARK_ALL:
    case mfc::ID_EDIT_FIND:
    case ID_EDIT_FIND_NEXT:
    case ID_EDIT_FIND_PREVIOUS:
    case ID_TREE_RENAME:
        return true;
    default:
        return false;
    }
}

bool CMainFrame::FocusedCommands::OnCmdMsg(unsigned id)
{
    // A focus command is reported as handled even with no focused target, so it is not passed on
    // to other handlers.
    if (!IsFocusCommand(id))
        return false;
    if (mfc::CCmdTarget* target = frame_.FocusedCommandTarget())
        target->OnCmdMsg(id);
    return true;
}

bool CMainFrame::FocusedCommands::OnUpdateCmdUI(mfc::CCmdUI& ui)
{
    if (!IsFocusCommand(ui.id()))
        return false;
    mfc::CCmdTarget* target = frame_.FocusedCommandTarget();
    // With no focused target, or one that leaves the update unhandled, the menu item or button is
    // greyed.
    if (!target || !target->OnUpdateCmdUI(ui))
        ui.Enable(false);
    return true;
}

void CMainFrame::RegisterCommands()
{
    OnCommand(mfc::ID_APP_EXIT, [this] { close(); });
    OnCommand(mfc::ID_WINDOW_CASCADE, [this] { MdiClient()->cascadeSubWindows(); });
    OnCommand(mfc::ID_WINDOW_TILE_HORZ, [this] { MdiClient()->tileSubWindows(); });

    // Each ruled command's state is recomputed on every update from a fresh snapshot;
    // FrameCommandRule's result is dereferenced, so it must give a rule for every id listed in
    // kRuledCommands.
    for (const unsigned id : kRuledCommands) {
        OnUpdateCommand(id, [this, id](mfc::CCmdUI& ui) {
            const CommandUi rule = *FrameCommandRule(id, GatherCommandState());
            ui.Enable(rule.enabled);
            // The check mark is touched only when the rule decides one.
            if (rule.checked)
                ui.SetCheck(*rule.checked);
        });
    }
    // Checksum commands form a contiguous id range whose offset is the checksum type:
    // ID_CHECKSUM_FIRST + 2 selects type 2, and only the item matching checksumType_ is checked,
    // like a radio group.
    for (unsigned id = ID_CHECKSUM_FIRST; id <= ID_CHECKSUM_LAST; ++id) {
        OnCommand(id, [this, id] { SelectChecksumType(static_cast<int>(id - ID_CHECKSUM_FIRST)); });
        OnUpdateCommand(id, [this, id](mfc::CCmdUI& ui) {
            ui.Enable(true);
            ui.SetCheck(static_cast<int>(id - ID_CHECKSUM_FIRST) == checksumType_);
        });
    }

    OnCommand(mfc::ID_EDIT_CLEAR_ALL, [this] { OnClearDocument(); });
    OnCommand(mfc::ID_VIEW_TOOLBAR, [this] { Toggle(toolbar_); });
    OnCommand(mfc::ID_VIEW_STATUS_BAR, [this] { Toggle(statusBar_); });
    OnCommand(ID_VIEW_SERIAL_STATUS, [this] {
        // The wish is kept in showSerialStatusBar_ as well as on the bar, so it holds while no bar
        // exists and is reported by GatherCommandState.
        showSerialStatusBar_ = !showSerialStatusBar_;
        if (serialBar_)
            serialBar_->setVisible(showSerialStatusBar_);
    });
    OnCommand(ID_VIEW_WORKSPACE, [this] { Toggle(treeBar_); });
    OnCommand(ID_VIEW_INFO_BAR, [this] { Toggle(infoBar_); });
    for (const unsigned id : {ID_SHOW_SEND_TREE, ID_SHOW_SEND_DATA, ID_SHOW_STATUS_TAB, ID_SHOW_OPTIONS_TAB,
                              ID_SHOW_CONTROL_TAB, ID_SHOW_DISPLAY_TAB, ID_SHOW_FILTER_TAB, ID_SHOW_INFO_TAB})
        OnCommand(id, [this, id] { ShowWorkspaceTab(id); });
    OnCommand(ID_FOCUS_VIEW, [this] {
        // Focus goes to the active child frame's view; nothing happens without one.
        if (CChildFrame* child = ActiveChildFrame(); child && child->GetActiveView())
            child->GetActiveView()->setFocus();
    });
    OnCommand(ID_SEND, [this] {
        if (engine_)
            engine_->SendSelectedData();
    });
    OnCommand(ID_SEND_REPEATEDLY, [this] { OnSendRepeatedly(); });
    OnCommand(ID_TERMINAL_MODE, [this] { OnTerminalMode(); });
    OnCommand(ID_RUN_THROUGH_FILTER, [this] { OnRunThroughFilter(); });
}

// A snapshot of everything the command rules look at; each part keeps its default when the child
// frame, document, engine or options are missing.
CommandState CMainFrame::GatherCommandState() const
{
    CommandState s;
    if (const CChildFrame* child = ActiveChildFrame()) {
        s.activeView = child->GetActiveView() != nullptr;
        if (const CTrzDoc* document = child->GetActiveDocument()) {
            s.activeDocument = true;
            s.activeDocumentBytes = document->GetData().GetCount();
        }
    }
    if (engine_) {
        if (const CTrzDoc* capture = engine_->CaptureDocument())
            s.captureDocumentBytes = capture->GetData().GetCount();
        s.connected = engine_->IsConnected();
        s.clients = engine_->ClientCount();
        s.repeating = engine_->IsSendingRepeatedly();
        s.terminalMode = engine_->TerminalMode();
    }
    if (options_) {
        s.type = options_->GetValue(OPTION_TYPE);
        s.protocol = options_->GetValue(OPTION_PROTOCOL);
        // Client role only when the server/client option is exactly 1.
        s.client = options_->GetValue(OPTION_SERVER_CLIENT) == 1;
    }
    s.selectedMessageLength = SelectedMessageLength();
    s.showSerialStatusBar = showSerialStatusBar_;
    s.workspaceVisible = Shown(treeBar_);
    s.infoVisible = Shown(infoBar_);
    s.toolbarVisible = Shown(toolbar_);
    s.statusBarVisible = Shown(statusBar_);
    s.checksumType = checksumType_;
    return s;
}

std::int32_t CMainFrame::SelectedMessageLength() const
{
    // -1 stands for no tree bar, which the send commands treat as no message selected.
    return treeBar_ ? treeBar_->GetSelectedMessageLength() : -1;
}

mfc::CCmdTarget* CMainFrame::FocusedCommandTarget() const
{
    // The walk starts at the focused widget itself, so a focused command target is returned before
    // any container above it is reached.
    for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        // The windows that decide commands for themselves; a frame or bar
        // on the way up is not one.
        if (w->inherits("QMainWindow") || w->inherits("QMdiSubWindow") || w->inherits("QDockWidget"))
            return nullptr;
        if (auto* target = dynamic_cast<mfc::CCmdTarget*>(w))
            return target;
    }
    return nullptr;
}

CTrzView* CMainFrame::FocusedDataView() const
{
    // Only the nearest command target is considered: when it is not a CTrzView the result is
    // nullptr, even if a view lies further up.
    return dynamic_cast<CTrzView*>(FocusedCommandTarget());
}

void CMainFrame::ShowWorkspaceTab(unsigned command)
{
    if (!treeBar_)
        return;
    // The bar is shown first so the tab becomes visible; an unknown command only shows the bar.
    treeBar_->show();
    switch (command) {
    case ID_SHOW_SEND_TREE:
        treeBar_->ShowMessagesTab();
        treeBar_->ActivateTreePane();
        break;
    case ID_SHOW_SEND_DATA:
        treeBar_->ShowMessagesTab();
        treeBar_->ActivateDataPane();
        break;
    case ID_SHOW_STATUS_TAB:
        treeBar_->ShowStatusTab();
        break;
    case ID_SHOW_OPTIONS_TAB:
        treeBar_->ShowOptionsTab();
        break;
    case ID_SHOW_CONTROL_TAB:
        treeBar_->ShowControlTab();
        break;
    case ID_SHOW_DISPLAY_TAB:
        treeBar_->ShowDisplayTab();
        break;
    case ID_SHOW_FILTER_TAB:
        treeBar_->ShowFilterTab();
        break;
    case ID_SHOW_INFO_TAB:
        treeBar_->ShowInfoTab();
        break;
    default:
        break;
    }
}

void CMainFrame::SelectChecksumType(int type)
{
    checksumType_ = type;
}

void CMainFrame::OnClearDocument()
{
    // The document that receives data, whichever view is active.
    CTrzDoc* capture = engine_ ? engine_->CaptureDocument() : nullptr;
    if (!capture)
        return;
    capture->GetData().RemoveAll();
    // Views of the capture document are told of new data so they redraw the now empty store.
    UpdateCaptureViews(*capture, CTrzDoc::HINT_NEW_DATA);
}

void CMainFrame::OnSendRepeatedly()
{
    if (!engine_)
        return;
    // Repeated sending toggles only with an active capture document, a connection and a selected
    // message of nonzero length; otherwise any repetition in progress is stopped.
    if (GetActiveCaptureDoc() && IsConnected() && SelectedMessageLength() > 0) {
        if (engine_->IsSendingRepeatedly()) {
            engine_->StopRepeatedSending();
        } else {
            // One send goes out at once before the repetition starts.
            engine_->SendSelectedData();
            engine_->StartRepeatedSending();
        }
    } else {
        engine_->StopRepeatedSending();
    }
    // The Control pane is refreshed in every case so it shows the new sending state.
    RefreshControlPane();
}

void CMainFrame::OnTerminalMode()
{
    if (!engine_)
        return;
    if (engine_->TerminalMode()) {
        engine_->SetTerminalMode(false);
        // Switching off needs no connection.
        return;
    }
    // Routing ID_CONNECT tries to connect first; the state is checked again because that attempt
    // can fail, leaving terminal mode off.
    if (!IsConnected())
        app_.RouteCommand(ID_CONNECT);
    if (IsConnected())
        engine_->SetTerminalMode(true);
}

void CMainFrame::OnRunThroughFilter()
{
    CTrzDoc* document = GetActiveCaptureDoc();
    if (!document || !filterRunner_)
        return;
    // Without an active view both stay 0, which means the whole document.
    std::int32_t start = 0, end = 0;
    if (CChildFrame* child = ActiveChildFrame(); child && child->GetActiveView()) {
        const CTrzView* view = child->GetActiveView();
        std::int32_t anchor = 0, active = 0;
        view->RowColToIndex(view->Anchor().row, view->Anchor().column, anchor);
        view->RowColToIndex(view->ActiveEnd().row, view->ActiveEnd().column, active);
        // Anchor and active end may be in either order; the range runs from the smaller index to
        // the larger.
        start = std::min(anchor, active);
        end = std::max(anchor, active);
    }
    auto store = std::make_unique<CCommData>(true, views_.GetStoreOptions());
    // The title loses a trailing dot and three characters: "trace.hex" gives "trace", while "a.b"
    // is kept.
    std::string caption = document->GetTitle();
    // A three-letter extension goes.
    if (caption.size() >= 4 && caption[caption.size() - 4] == '.')
        caption.erase(caption.size() - 4);

    // The document the line fills goes on growing while the run waits for
    // an answer to "Cancel Operation ?", and its arrays move when they grow:
    // the run reads a copy of it. A stored document is read where it lies.
    const CCommData* source = &document->GetData();
    std::unique_ptr<CCommData> copy;
    // Only the document the engine fills is copied; any other is read in place with the selection
    // range.
    if (engine_ && engine_->CaptureDocument() == document) {
        copy = CopyOfRange(*source, start, end, views_.GetStoreOptions());
        if (!copy) {
            mfc::AfxMessageBox(LoadResString(kStrOutOfMemory));
            return;
        }
        source = copy.get();
        // The copy already holds just the selected bytes, so the range is reset to 0 and 0,
        // meaning all of it.
        start = end = 0;
    }
    const trz::plugins::StoreRunResult run = filterRunner_(*source, *store, start, end, std::move(caption));
    // The run held the window: what the user gave meanwhile (F4, a click)
    // waits in the queue. It is taken now, while the windows are still as
    // the user saw them, so that it acts on the document that was active
    // then and not on the decoded one that opens below.
    QCoreApplication::processEvents();
    // A run can report an error and unusable filters and still succeed; each is shown before the
    // result is checked.
    if (!run.error.empty())
        mfc::AfxMessageBox(run.error, mfc::MB_ICONERROR);
    for (const std::string& name : run.unusable)
        ReportError("Error    -   Cannot load the decoder filter \"" + name + "\".", true);
    // With no output the decoded store is dropped and no document opens.
    if (!run.ok) {
        // A run that made no document says why, unless its error did.
        if (run.error.empty())
            mfc::AfxMessageBox(run.anyFilter ? "The decoder filters gave no output."
                                             : "No decoder filter is chosen: choose one as Filter1 to Filter4 on the "
                                               "Plugins tab.",
                               mfc::MB_ICONINFORMATION);
        return;
    }
    CTrzDoc* decoded = NewCaptureDoc();
    // If no new document can be made, the decoded output is discarded.
    if (!decoded)
        return;
    // The decoded store is handed over in place of the new document's empty data.
    decoded->SwapData(std::move(store));
    decoded->SetTitle(run.caption + LoadResString(kStrFilterCaption));
    // When the output was larger than the document's limit, the kept and decoded counts go into
    // the log and a warning.
    if (run.Cut()) {
        ReportDocumentCut(
            DocumentCutText("The decoded output", run.keptBytes, run.decodedBytes, decoded->GetData().Limit()));
    }
    decoded->SetModifiedFlag(true);
    if (CChildFrame* child = ChildFrameOf(*decoded); child && child->GetActiveView())
        child->GetActiveView()->GoToStart();
    // Every document's views are told of new data, including the one just filled.
    UpdateAllDocuments(CTrzDoc::HINT_NEW_DATA);
}

void CMainFrame::ReportDocumentCut(const std::string& text, const std::string& heading)
{
    // Logged first, then shown; a heading goes on its own line above the text.
    ReportError(text, true);
    mfc::AfxMessageBox(heading.empty() ? text : heading + "\n" + text, mfc::MB_ICONWARNING);
}

void CMainFrame::CopyBytesToClipboard(const std::uint8_t* bytes, std::size_t count)
{
    // The upper bound is INT32_MAX because the block and text builders take a 32-bit count.
    if (count == 0 || count > static_cast<std::size_t>(INT32_MAX))
        return;
    std::string block;
    std::string text;
    try {
        const auto n = static_cast<std::int32_t>(count);
        // Building either form can throw bad_alloc on large ranges; then only a message is shown
        // and the clipboard is unchanged.
        block = BuildHexDataBlock(bytes, nullptr, n);
        text = BytesToClipboardText(bytes, n, true);
    } catch (const std::bad_alloc&) {
        mfc::AfxMessageBox(LoadResString(kStrOutOfMemory));
        return;
    }
    auto* data = new QMimeData;
    data->setData(clipboard::kHexData, QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    // The text is built in CP1252 and converted to UTF-8 for QString.
    data->setText(QString::fromStdString(platform::text::Cp1252ToUtf8(text)));
    // The clipboard takes ownership of the mime data.
    QApplication::clipboard()->setMimeData(data);
}

}  // namespace analyzer
