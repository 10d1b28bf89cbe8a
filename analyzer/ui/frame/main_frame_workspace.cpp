// The main frame's side of the send tree: the workspace file's commands
// (New, Open, Save and Save As Messages), the workspace at the start and at
// closing, and sending the selected message.
#include "analyzer/ui/frame/main_frame.h"

#include "analyzer/capture/capture_engine.h"
#include "analyzer/common/resource_ids.h"
#include "analyzer/common/string_table.h"
#include "analyzer/plugins/decoder_progress.h"
#include "analyzer/ui/views/trz_send_view.h"
#include "analyzer/ui/workspace/tree_bar.h"
#include "analyzer/ui/workspace/tree_view_ex.h"
#include "analyzer/workspace/workspace_file.h"
#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/wait_cursor.h"

namespace analyzer {

namespace mfc = platform::mfc;

namespace {

// The string holding the file dialog's filter.
constexpr int kStrWorkspaceFilter = 121;

// Both dialogs share the filter and the "trz" default extension; only the initial name differs.
mfc::FileDialogRequest WorkspaceDialog(const std::string& initialName)
{
    mfc::FileDialogRequest request;
    request.filter = LoadResString(kStrWorkspaceFilter);
    request.defaultExtension = "trz";
    request.initialName = initialName;
    return request;
}

}  // namespace

void CMainFrame::CreateSendTree()
{
    // The tree and the send view are created without a parent and handed to the tree bar below.
    auto* tree = new CTreeViewEx(views_.GetStoreOptions(), nullptr, setup_.workspaceTimers);
    auto* sendView = new CTrzSendView(nullptr, views_);
    CTreeViewEx::Hooks hooks;
    hooks.isConnected = [this] { return IsConnected(); };
    hooks.sendIfConnected = [this] { SendIfConnected(); };
    hooks.routeCommand = [this](unsigned id) { app_.RouteCommand(id); };
    hooks.browseOpenWorkspace = [this] { BrowseOpenWorkspace(); };
    // Copied once here, so a later change to the setup value doesn't reach this tree.
    hooks.deleteWithoutQuestion = setup_.deleteWithoutQuestion;
    hooks.menuOpening = [this](QMenu* menu) { coolMenu_.TrackMenu(menu); };
    // A selected message shows its bytes in the send view; a null selection clears it.
    hooks.selectionChanged = [sendView](CSendTreeObject* message) {
        sendView->ShowMessage(message ? &message->GetData() : nullptr);
    };
    tree->SetHooks(std::move(hooks));
    treeBar_->SetMessagePanes(tree, sendView);
}

void CMainFrame::RegisterWorkspaceCommands()
{
    const auto always = [](mfc::CCmdUI& ui) { ui.Enable(true); };
    // A tree read from its file, or a new one that has none yet, can be saved.
    const auto whenTree = [this](mfc::CCmdUI& ui) { ui.Enable(workspaceLoaded_ || workspaceUntitled_); };
    OnCommand(ID_WORKSPACE_NEW, [this] { NewWorkspace(); });
    OnUpdateCommand(ID_WORKSPACE_NEW, always);
    // The current tree is saved first, so it is saved even if the file dialog is then cancelled.
    OnCommand(ID_WORKSPACE_OPEN, [this] {
        SaveWorkspace();
        BrowseOpenWorkspace();
    });
    OnUpdateCommand(ID_WORKSPACE_OPEN, always);
    OnCommand(ID_WORKSPACE_SAVE, [this] { SaveWorkspace(); });
    OnUpdateCommand(ID_WORKSPACE_SAVE, whenTree);
    OnCommand(ID_WORKSPACE_SAVE_AS, [this] { SaveWorkspaceAs(); });
    OnUpdateCommand(ID_WORKSPACE_SAVE_AS, whenTree);
    OnCommand(ID_TREE_NEW_GROUP, [this] {
        if (CTreeViewEx* tree = treeBar_ ? treeBar_->SendTree() : nullptr)
            tree->OnNewGroup();
    });
    OnUpdateCommand(ID_TREE_NEW_GROUP, always);
    OnCommand(ID_TREE_NEW_MESSAGE, [this] {
        if (CTreeViewEx* tree = treeBar_ ? treeBar_->SendTree() : nullptr)
            tree->OnNewMessage();
    });
    OnUpdateCommand(ID_TREE_NEW_MESSAGE, always);
}

trz::plugins::Progress& CMainFrame::WorkspaceProgress()
{
    // Without a progress display, reads and writes report to a shared do-nothing progress.
    static trz::plugins::NoProgress none;
    return workspaceProgress_ ? *workspaceProgress_ : none;
}

// The path is taken as given, and for a new tree it becomes the tree's name.
void CMainFrame::StartWorkspace(const std::string& path, bool isNew)
{
    workspacePath_ = path;
    if (isNew) {
        if (treeBar_)
            treeBar_->NewSendTree(path);
        // Untitled, so the first save asks for a name instead of writing to path.
        workspaceUntitled_ = true;
        return;
    }
    OpenWorkspace(path);
}

// The path isn't stored here; callers keep it only on success.
bool CMainFrame::OpenWorkspace(const std::string& path)
{
    CTreeViewEx* tree = treeBar_ ? treeBar_->SendTree() : nullptr;
    if (!tree)
        return false;
    WorkspaceLoad load;
    {
        // The wait cursor shows only while the file is read.
        const mfc::CWaitCursor wait;
        load = ReadWorkspace(path, views_.GetStoreOptions(), WorkspaceProgress());
    }
    if (!load.ok()) {
        // A failure without a message fails silently.
        if (!load.message.empty())
            mfc::AfxMessageBox(load.message, mfc::MB_ICONERROR);
        return false;
    }
    tree->AdoptTree(std::move(load.root), path);
    workspaceLoaded_ = true;
    workspaceUntitled_ = false;
    return true;
}

// Without force, only a tree read from a file or saved before is written; Save As passes force to
// write a new tree.
bool CMainFrame::WriteWorkspaceFile(const std::string& path, bool force)
{
    CTreeViewEx* tree = treeBar_ ? treeBar_->SendTree() : nullptr;
    if (!tree || (!workspaceLoaded_ && !force))
        return false;
    WorkspaceSave save;
    {
        const mfc::CWaitCursor wait;
        // Qualified, as the member function has the same name.
        save = analyzer::WriteWorkspaceFile(path, tree->Model().Root(), WorkspaceProgress());
    }
    if (save.result == WorkspaceSave::Result::Failed)
        mfc::AfxMessageBox(save.message, mfc::MB_ICONERROR);
    // Any result other than Saved returns false, and only Failed shows a message.
    if (save.result != WorkspaceSave::Result::Saved)
        return false;
    // The saved file becomes the workspace at the next start.
    app_.WriteProfileString("Settings", "Workspace file", path);
    workspaceUntitled_ = false;
    // What was written is what closing writes back.
    workspaceLoaded_ = true;
    return true;
}

void CMainFrame::SaveWorkspace()
{
    // A tree never saved has no file of its own yet: its name is asked
    // for rather than written to the current folder.
    if (workspaceUntitled_) {
        SaveWorkspaceAs();
        return;
    }
    // Writes nothing if the tree was never loaded or saved.
    WriteWorkspaceFile(workspacePath_, false);
}

bool CMainFrame::SaveWorkspaceAs()
{
    // The dialog starts at the current path.
    mfc::FileDialogRequest request = WorkspaceDialog(workspacePath_);
    const auto path = mfc::CurrentDialogs().SaveFile(request);
    if (!path)
        return false;
    if (!WriteWorkspaceFile(*path, true))
        return false;
    // The new path is adopted only after the write succeeded.
    workspacePath_ = *path;
    return true;
}

void CMainFrame::NewWorkspace()
{
    if (workspaceUntitled_) {
        // Cancelling the question for the old tree's name keeps it.
        if (!SaveWorkspaceAs())
            return;
    } else {
        WriteWorkspaceFile(workspacePath_, false);
    }
    // The new tree gets the untitled name from the string table and counts as untitled until Save
    // As.
    workspacePath_ = LoadResString(ids::kUntitledWorkspace);
    if (treeBar_)
        treeBar_->NewSendTree(workspacePath_);
    workspaceUntitled_ = true;
}

void CMainFrame::BrowseOpenWorkspace()
{
    mfc::FileDialogRequest request = WorkspaceDialog("*.trz");
    // Only an existing file can be chosen.
    request.mustExist = true;
    const auto path = mfc::CurrentDialogs().OpenFile(request);
    if (!path || !OpenWorkspace(*path))
        return;
    // Only a file that was read whole becomes the workspace, here and at
    // the next start.
    workspacePath_ = *path;
    app_.WriteProfileString("Settings", "Workspace file", *path);
}

void CMainFrame::SaveWorkspaceOnClose()
{
    // An untitled tree asks for a name; cancelling leaves it unsaved.
    if (workspaceUntitled_)
        SaveWorkspaceAs();
    else
        WriteWorkspaceFile(workspacePath_, false);
}

void CMainFrame::SendIfConnected()
{
    // Does nothing without a capture engine.
    if (engine_)
        engine_->SendIfConnected();
}

std::vector<std::uint8_t> CMainFrame::SelectedSendData()
{
    // Empty when there is no tree bar.
    return treeBar_ ? treeBar_->SelectedMessageBytes() : std::vector<std::uint8_t>();
}

}  // namespace analyzer
