#pragma once
// CTreeViewEx: the send tree's window. It shows the tree of prepared
// messages and edits it: new groups and messages, renaming in place,
// deleting, cut, copy and paste of items and whole groups through the
// private clipboard formats, and dragging them within the tree and to and
// from other windows. Enter or a double click sends the selected message
// while a connection is up. The tree stays disabled until a workspace is
// read or a new tree is made.
#include "analyzer/workspace/send_tree_model.h"
#include "platform/mfc/command.h"
#include "platform/mfc/timers.h"

#include <QPersistentModelIndex>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>

class QMenu;
class QMimeData;

namespace analyzer {

class CTreeViewEx : public QTreeView, public platform::mfc::CCmdTarget {
public:
    // What the tree asks of the program around it; a hook left empty does
    // nothing (and answers "not connected", "ask before deleting").
    struct Hooks {
        std::function<bool()> isConnected;
        std::function<void()> sendIfConnected;
        // The frame's commands offered in the context menu: send, send
        // repeatedly, new, save and save as.
        std::function<void(unsigned id)> routeCommand;
        // "Open Send Data...": the file dialog, without saving first.
        std::function<void()> browseOpenWorkspace;
        // "No delete messages confirmation".
        std::function<bool()> deleteWithoutQuestion;
        // The message whose bytes the send-data view shows; none for a
        // group, the root or no selection.
        std::function<void(CSendTreeObject*)> selectionChanged;
        // The context menu is about to open: its commands get their pictures.
        std::function<void(QMenu*)> menuOpening;
    };

    // The pause after a click on the selected item before its rename
    // starts; beside the workspace bar's blink timer on the same timers.
    static constexpr unsigned kRenameTimer = 2;

    // options: the row rules of the messages' stores; kept by the caller.
    // timers: the rename pause's timer; none: the tree's own.
    CTreeViewEx(const StoreOptions& options, QWidget* parent = nullptr, platform::mfc::TimerHost* timers = nullptr);
    ~CTreeViewEx() override;

    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    CSendTreeModel& Model() { return *model_; }

    // An empty tree named after path; enables the tree.
    void NewTree(const std::string& path);
    // A tree read from path takes the place of the shown one: groups
    // collapsed, the root open, its first item selected; enables the tree.
    void AdoptTree(std::unique_ptr<SendTreeItem> root, const std::string& path);

    // A label is being edited.
    bool IsEditingLabel() const { return state() == EditingState; }

    SendTreeItem* SelectedItem() const;
    // The selected message's bytes and store; none unless a message is
    // selected.
    CSendTreeObject* SelectedMessage() const;
    void Select(SendTreeItem* item);

    // A new item at where (none: the root), selected and scrolled to the
    // top; unnamed items get their default name and start a rename.
    SendTreeItem* AddItem(SendTreeKind kind, const std::string& name, SendTreeItem* where);
    // Deletes the selected item after the question, unless the root or
    // nothing is selected.
    void DeleteSelected();
    // Collapses every group below item, deepest first.
    void CollapseGroups(SendTreeItem& item);

    void OnNewGroup();
    void OnNewMessage();
    void OnRename();
    void OnCutItem();
    void OnCopyItem();
    void OnPasteItem();
    bool CanCut() const;
    bool CanCopy() const;
    bool CanPaste() const;

    // What a drag of item offers: a message's bytes as text (zero bytes
    // shown as 0x01) and as hex data (count and bytes); a group's or the
    // root's records.
    std::unique_ptr<QMimeData> DragData(const SendTreeItem& item) const;
    // Whether data may be dropped at target (none: the root). dragged: the
    // item of a drag started in this tree, else none; a group may not be
    // dropped onto itself or anything below it, which a move would delete
    // with it.
    bool CanDrop(const QMimeData& data, const SendTreeItem* target, const SendTreeItem* dragged) const;
    // Drops data at target (none: the root): records become their items,
    // hex data and text a new message. False when the drop is refused.
    bool DropData(const QMimeData& data, SendTreeItem* target, const SendTreeItem* dragged = nullptr);
    // The drag of item ended with action: a move deletes the item, unless
    // it is the root.
    void FinishDrag(SendTreeItem& item, Qt::DropAction action);

    // The context menu with each command enabled as it can run now;
    // choosing an entry runs it.
    std::unique_ptr<QMenu> BuildContextMenu();

    // The rename pause has passed: the item clicked starts its rename if it
    // is still selected and the tree still has the focus.
    void OnTimer(unsigned id);

protected:
    // An empty name, and a name the workspace file cannot hold (a
    // character outside Windows-1252), is refused at the rename, with a
    // message, instead of being stored as a blank row or with "?" in its
    // place.
    void commitData(QWidget* editor) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A plain click on the selected item starts the rename pause; another
    // click, a double click, a key, a drag or the focus leaving cancels it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CancelSlowClick();
    void RunMenuCommand(unsigned id);
    void SelectionChanged();
    void PutOnClipboard(bool cut);
    void ShowAfterDrop(SendTreeItem& target);
    QWidget* ActiveEditor() const;
    bool AskBeforeDelete(const SendTreeItem& item) const;
    SendTreeItem* ItemAt(const QPoint& point) const;
    const SendTreeItem* DraggedBy(const QDropEvent* event) const;
    void AcceptDrag(QDropEvent* event);

    std::unique_ptr<CSendTreeModel> model_;
    Hooks hooks_;
    // The item a drag started here carries, while it runs.
    SendTreeItem* dragged_ = nullptr;
    // A refused name's message waits for the editor to close.
    bool refusalPending_ = false;
    std::unique_ptr<platform::mfc::TimerHost> ownTimers_;
    platform::mfc::TimerHost& timers_;
    // The selected item a press fell on, until its release; the item whose
    // rename waits for the pause.
    QPersistentModelIndex pressedSelected_;
    QPersistentModelIndex slowClicked_;
};

}  // namespace analyzer
