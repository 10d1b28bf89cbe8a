/*
 * Shows and edits a tree of message groups and messages under one root, drawn from a
 * CSendTreeModel the view owns. An item counts as selected only when it is both current and
 * selected. That item drives the send-data view through the selectionChanged hook and is the
 * target of new, rename, delete, cut, copy and paste. Clipboard and drag data use private formats:
 * a group block with a 4-byte little-endian count, a message as its Windows-1252 name, a zero and
 * its bytes, and counted hex data, with plain text accepted too. A press on the already selected
 * item starts a timer that opens the name editor once a double click can no longer come. The
 * hooks_ callbacks tie the view to sending, connection state, command routing and delete
 * confirmation.
 */
#include "analyzer/ui/workspace/tree_view_ex.h"

#include "analyzer/common/resource_ids.h"
#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "analyzer/ui/painting/cool_menu_manager.h"
#include "analyzer/ui/views/clipboard_formats.h"
#include "analyzer/workspace/send_tree_record.h"
#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/qt_messages.h"
#include "platform/mfc/qt/wait_cursor.h"
#include "platform/text/cp1252.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

namespace analyzer {

namespace mfc = platform::mfc;

namespace {

// String ids for message boxes and context-menu entries. A menu text may hold a tab followed by
// its shortcut, which BuildContextMenu splits.
constexpr int kStrOutOfMemory = 127;
constexpr int kStrCut = 130;
constexpr int kStrCopy = 131;
constexpr int kStrPaste = 132;
constexpr int kStrNewMessage = 133;
constexpr int kStrNewGroup = 134;
constexpr int kStrSend = 135;
constexpr int kStrSendRepeatedly = 136;
constexpr int kStrNewSendData = 137;
constexpr int kStrOpenSendData = 138;
constexpr int kStrSaveSendData = 139;
constexpr int kStrSaveSendDataAs = 140;
constexpr int kStrRename = 299;
constexpr int kStrDeleteItem = 300;
constexpr int kStrQuestion = 322;
constexpr int kStrDelete = 325;

// Pixels from an edge in which a drag scrolls the tree.
constexpr int kEdgeZone = 20;
// How long a drag rests on a group before it opens or closes.
constexpr int kHoverExpandDelay = 1000;

std::uint32_t GetU32(const QByteArray& bytes)
{
    // The caller must supply at least 4 bytes. These are read little-endian, so 05 00 00 00 gives
    // 5.
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The bytes after the count of a counted block, no more than the block
// holds whatever the count claims; empty for a block shorter than its count
// field.
QByteArray CountedBytes(const QByteArray& block)
{
    if (block.size() < 4)
        return {};
    const std::uint32_t count = GetU32(block);
    const auto available = static_cast<std::uint32_t>(block.size() - 4);
    // A 10-byte block claiming 100 bytes yields the 6 it holds. One claiming 2 yields 2 and drops
    // the rest.
    return block.mid(4, static_cast<qsizetype>(std::min(count, available)));
}

QString MenuText(int id)
{
    return QString::fromStdString(LoadResString(id));
}

// The pictures of the three kinds: a folder for a group, a page for a
// message (drawn marked while selected), a drive for the root.
class SendTreeDelegate : public QStyledItemDelegate {
public:
    explicit SendTreeDelegate(QWidget* view) : QStyledItemDelegate(view)
    {
        QStyle* style = view->style();
        group_ = style->standardIcon(QStyle::SP_DirIcon);
        root_ = style->standardIcon(QStyle::SP_DriveHDIcon);
        message_ = style->standardIcon(QStyle::SP_FileIcon);
        selectedMessage_ = style->standardIcon(QStyle::SP_FileLinkIcon);
    }

protected:
    // An ImageRole of 0 gets the folder, 2 the page (the marked one while selected), and any other
    // value the drive. HasDecoration is set so the picture shows whatever the model gives.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool selected = option->state & QStyle::State_Selected;
        switch (index.data(CSendTreeModel::ImageRole).toInt()) {
        case 0:
            option->icon = group_;
            break;
        case 2:
            option->icon = selected ? selectedMessage_ : message_;
            break;
        default:
            option->icon = root_;
            break;
        }
        option->features |= QStyleOptionViewItem::HasDecoration;
    }

private:
    QIcon group_, root_, message_, selectedMessage_;
};

}  // namespace

// timers_ is a reference bound to the given timers or to ownTimers_. ownTimers_ must therefore be
// declared before timers_.
CTreeViewEx::CTreeViewEx(const StoreOptions& options, QWidget* parent, platform::mfc::TimerHost* timers)
    : QTreeView(parent),
      model_(std::make_unique<CSendTreeModel>(options)),
      ownTimers_(timers ? nullptr
                        : std::make_unique<platform::mfc::QtTimers>([this](unsigned id) { OnTimer(id); })),
      timers_(timers ? *timers : *ownTimers_)
{
    setModel(model_.get());
    setItemDelegate(new SendTreeDelegate(this));
    header()->hide();
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(SingleSelection);
    // A click on the selected item renames it after a pause of its own
    // (mousePressEvent), not the item view's.
    setEditTriggers(EditKeyPressed);
    setExpandsOnDoubleClick(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(DragDrop);
    setAutoScroll(true);
    setAutoScrollMargin(kEdgeZone);
    setAutoExpandDelay(kHoverExpandDelay);
    // The root is the single top-level row, at row 0, column 0.
    expand(model_->index(0, 0));
    // Enabled by the first new tree or read workspace.
    setEnabled(false);

    // A click makes the item current before it selects it: both changes
    // tell the send-data view.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectionChanged(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectionChanged(); });
    connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { SelectionChanged(); });
    // Collapsing the root is undone at once, so it stays open.
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!index.parent().isValid())
            expand(index);
    });

    // Both rename ids open the same editor. Cut, copy and paste are handled here and get their
    // enabled state from the CanCut, CanCopy and CanPaste checks.
    OnCommand(ID_TREE_NEW_GROUP, [this] { OnNewGroup(); });
    OnCommand(ID_TREE_NEW_MESSAGE, [this] { OnNewMessage(); });
    OnCommand(ID_TREE_RENAME, [this] { OnRename(); });
    OnCommand(ID_TREE_RENAME_ITEM, [this] { OnRename(); });
    OnCommand(ID_TREE_DELETE, [this] { DeleteSelected(); });
    OnCommand(mfc::ID_EDIT_CUT, [this] { OnCutItem(); });
    OnCommand(mfc::ID_EDIT_COPY, [this] { OnCopyItem(); });
    OnCommand(mfc::ID_EDIT_PASTE, [this] { OnPasteItem(); });
    OnUpdateCommand(mfc::ID_EDIT_CUT, [this](mfc::CCmdUI& ui) { ui.Enable(CanCut()); });
    OnUpdateCommand(mfc::ID_EDIT_COPY, [this](mfc::CCmdUI& ui) { ui.Enable(CanCopy()); });
    OnUpdateCommand(mfc::ID_EDIT_PASTE, [this](mfc::CCmdUI& ui) { ui.Enable(CanPaste()); });
    OnUpdateCommand(ID_TREE_RENAME, [this](mfc::CCmdUI& ui) { ui.Enable(SelectedItem() != nullptr); });
}

CTreeViewEx::~CTreeViewEx()
{
    // Stops the rename timer so it cannot call into a view that is being destroyed.
    timers_.KillTimer(kRenameTimer);
    // The send-data view must not keep showing a store that goes now.
    hooks_.selectionChanged = {};
    // The view lets go of the model while model_ still lives; the member is destroyed only after
    // this body.
    setModel(nullptr);
}

void CTreeViewEx::NewTree(const std::string& path)
{
    model_->NewTree(path);
    expand(model_->index(0, 0));
    // The view stays disabled until a tree exists.
    setEnabled(true);
}

void CTreeViewEx::AdoptTree(std::unique_ptr<SendTreeItem> root, const std::string& path)
{
    model_->Adopt(std::move(root), path);
    SendTreeItem& adopted = model_->Root();
    expand(model_->IndexOf(adopted));
    // The root's first child, if any, becomes selected so the send-data view has something to
    // show.
    if (!adopted.children.empty())
        Select(adopted.children.front().get());
    scrollTo(model_->IndexOf(adopted));
    setEnabled(true);
}

SendTreeItem* CTreeViewEx::SelectedItem() const
{
    const QModelIndex current = currentIndex();
    // A current index that is not selected, as after Select(nullptr) or a right click, yields
    // null.
    if (!current.isValid() || !selectionModel()->isSelected(current))
        return nullptr;
    return model_->ItemOf(current);
}

CSendTreeObject* CTreeViewEx::SelectedMessage() const
{
    SendTreeItem* item = SelectedItem();
    return item && item->IsMessage() ? item->object.get() : nullptr;
}

// Passing null clears both the current index and the selection, so SelectedItem then returns null.
void CTreeViewEx::Select(SendTreeItem* item)
{
    if (!item) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
        return;
    }
    setCurrentIndex(model_->IndexOf(*item));
}

void CTreeViewEx::SelectionChanged()
{
    // The hook receives null for a group, the root or no selection.
    if (hooks_.selectionChanged)
        hooks_.selectionChanged(SelectedMessage());
}

SendTreeItem* CTreeViewEx::AddItem(SendTreeKind kind, const std::string& name, SendTreeItem* where)
{
    // The model places the item relative to where and may refuse it, in which case nothing
    // changes.
    SendTreeItem* item = model_->AddItem(kind, name, where);
    if (!item)
        return nullptr;
    // The message's parent is opened so the new row can be seen.
    if (item->IsMessage())
        expand(model_->IndexOf(*item->parent));
    const QModelIndex index = model_->IndexOf(*item);
    setCurrentIndex(index);
    scrollTo(index, PositionAtTop);
    // A nameless item opens its editor at once so the user names it.
    if (name.empty())
        edit(index);
    return item;
}

void CTreeViewEx::OnNewGroup()
{
    AddItem(SendTreeKind::Group, {}, SelectedItem());
}

void CTreeViewEx::OnNewMessage()
{
    AddItem(SendTreeKind::Message, {}, SelectedItem());
}

// A refused name returns without the base commit, so the model keeps the old name. The check sends
// the name to Windows-1252 and back. A name whose characters all exist in that code page comes
// back equal; any other character changes it and gets the name refused.
void CTreeViewEx::commitData(QWidget* editor)
{
    if (const auto* line = qobject_cast<QLineEdit*>(editor)) {
        const std::string name = line->text().toStdString();
        std::string refusal;
        if (name.empty())
            refusal = "An item of the send tree needs a name; the name is left as it was.";
        else if (platform::text::Cp1252ToUtf8(platform::text::Utf8ToCp1252(name)) != name)
            refusal = "The name \"" + name +
                      "\" holds characters that a workspace file cannot keep (it is written in Windows-1252); "
                      "the name is left as it was.";
        if (!refusal.empty()) {
            // Said once the editor has closed: a box shown now would take the
            // focus from the editor, whose leaving commits the name again and
            // closes the editor under this call.
            if (!refusalPending_) {
                refusalPending_ = true;
                QTimer::singleShot(0, this, [this, refusal] {
                    refusalPending_ = false;
                    mfc::CurrentDialogs().MessageBox(refusal, "TRZ", mfc::MB_OK | mfc::MB_ICONWARNING);
                });
            }
            return;
        }
    }
    QTreeView::commitData(editor);
}

void CTreeViewEx::OnRename()
{
    // The root is never renamed.
    if (SendTreeItem* item = SelectedItem(); item && item->kind != SendTreeKind::Root)
        edit(model_->IndexOf(*item));
}

bool CTreeViewEx::AskBeforeDelete(const SendTreeItem& item) const
{
    // The hook can skip the question. Otherwise No is the default button, so Enter keeps the item.
    if (hooks_.deleteWithoutQuestion && hooks_.deleteWithoutQuestion())
        return true;
    const std::string text = LoadResString(kStrDelete) + " \"" + item.name + "\" ?";
    return mfc::CurrentDialogs().MessageBox(text, LoadResString(kStrQuestion),
                                            mfc::MB_YESNO | mfc::MB_ICONQUESTION | mfc::MB_DEFBUTTON2) ==
           mfc::IDYES;
}

void CTreeViewEx::DeleteSelected()
{
    SendTreeItem* item = SelectedItem();
    if (!item || item->kind == SendTreeKind::Root)
        return;
    const bool confirmed = AskBeforeDelete(*item);
    // Takes the focus back from the message box.
    setFocus();
    if (confirmed)
        model_->DeleteItem(*item);
}

// Collapses every group below item, deepest groups first, but leaves item itself alone.
void CTreeViewEx::CollapseGroups(SendTreeItem& item)
{
    for (auto& child : item.children)
        if (!child->IsMessage()) {
            CollapseGroups(*child);
            collapse(model_->IndexOf(*child));
        }
}

// Returns null unless a name is being edited. It prefers the focused widget inside the view and
// otherwise looks for a line edit in the viewport.
QWidget* CTreeViewEx::ActiveEditor() const
{
    if (!IsEditingLabel())
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus))
        return focus;
    return viewport()->findChild<QLineEdit*>();
}

bool CTreeViewEx::CanCut() const
{
    // The root counts for cut but not for copy. A cut root puts its group block on the clipboard,
    // and DeleteSelected then refuses to remove it.
    return SelectedItem() != nullptr;
}

bool CTreeViewEx::CanCopy() const
{
    const SendTreeItem* item = SelectedItem();
    return item && item->kind != SendTreeKind::Root;
}

bool CTreeViewEx::CanPaste() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && (data->hasText() || data->hasFormat(clipboard::kGroupItem) || data->hasFormat(clipboard::kDataItem));
}

// A message goes to the clipboard as name, zero and bytes; a group or root goes as its group
// block.
void CTreeViewEx::PutOnClipboard(bool cut)
{
    SendTreeItem* item = SelectedItem();
    if (!item || (!cut && item->kind == SendTreeKind::Root))
        return;
    bool outOfMemory = false;
    {
        // Restored before the out-of-memory message shows.
        const mfc::CWaitCursor wait;
        auto data = std::make_unique<QMimeData>();
        try {
            if (item->IsMessage()) {
                // The name, a zero byte, the data to the end of the block.
                const std::string name = platform::text::Utf8ToCp1252(item->name);
                const std::vector<std::uint8_t> bytes = item->object->Bytes();
                QByteArray block(name.data(), static_cast<qsizetype>(name.size()));
                block.append('\0');
                block.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
                data->setData(clipboard::kDataItem, block);
            } else {
                const std::string block = GroupItemBlock(*item);
                data->setData(clipboard::kGroupItem, QByteArray(block.data(), static_cast<qsizetype>(block.size())));
            }
        } catch (const std::bad_alloc&) {
            // Out of memory leaves the clipboard untouched.
            outOfMemory = true;
        }
        if (!outOfMemory)
            QGuiApplication::clipboard()->setMimeData(data.release());
    }
    if (outOfMemory) {
        mfc::AfxMessageBox(LoadResString(kStrOutOfMemory));
        return;
    }
    // Deleting after the clipboard is set keeps the data even if the user answers No to the delete
    // question.
    if (cut)
        DeleteSelected();
}

void CTreeViewEx::OnCutItem()
{
    // While a name is being edited, cut, copy and paste act on the editor's text instead of the
    // tree.
    if (auto* edit = qobject_cast<QLineEdit*>(ActiveEditor())) {
        edit->cut();
        return;
    }
    PutOnClipboard(true);
}

void CTreeViewEx::OnCopyItem()
{
    if (auto* edit = qobject_cast<QLineEdit*>(ActiveEditor())) {
        edit->copy();
        return;
    }
    PutOnClipboard(false);
}

void CTreeViewEx::OnPasteItem()
{
    if (auto* edit = qobject_cast<QLineEdit*>(ActiveEditor())) {
        edit->paste();
        return;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    {
        const mfc::CWaitCursor wait;
        SendTreeItem* target = SelectedItem();
        // Formats are tried in order: group block, message item, then text.
        if (data->hasFormat(clipboard::kGroupItem)) {
            const QByteArray block = data->data(clipboard::kGroupItem);
            // A group block shorter than its count field is ignored.
            if (block.size() >= 4) {
                const QByteArray records = CountedBytes(block);
                // ReadRecords fills a temporary item, and AddItems puts what it holds at the
                // target.
                SendTreeItem pasted;
                ReadRecords(reinterpret_cast<const std::uint8_t*>(records.constData()),
                            static_cast<std::size_t>(records.size()), pasted, model_->Options());
                model_->AddItems(pasted, target);
                CollapseGroups(model_->Root());
                // With nothing selected, the pasted items show under the root.
                SendTreeItem& shown = target ? *target : model_->Root();
                expand(model_->IndexOf(shown));
                Select(&shown);
                scrollTo(model_->IndexOf(shown));
            }
        } else if (data->hasFormat(clipboard::kDataItem)) {
            const QByteArray block = data->data(clipboard::kDataItem);
            const qsizetype zero = block.indexOf('\0');
            // Without a zero, the whole block is the name and the message gets no bytes.
            const QByteArray name = zero < 0 ? block : block.left(zero);
            SendTreeItem* item = AddItem(
                SendTreeKind::Message,
                platform::text::Cp1252ToUtf8(std::string_view(name.constData(), static_cast<std::size_t>(name.size()))),
                target);
            if (zero >= 0 && item)
                item->object->Append(reinterpret_cast<const std::uint8_t*>(block.constData() + zero + 1),
                                     static_cast<std::size_t>(block.size() - zero - 1));
        } else if (data->hasText()) {
            // The text is cut at its first zero, and the string as HexTextToBytes leaves it
            // becomes the new message's bytes.
            std::string text = platform::text::Utf8ToCp1252(data->text().toStdString());
            text = text.substr(0, text.find('\0'));
            HexTextToBytes(text);
            if (SendTreeItem* item = AddItem(SendTreeKind::Message, {}, target))
                item->object->Append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        }
    }
    // The bytes were appended after AddItem had already reported the selection, so the send-data
    // view is told again to show them.
    SelectionChanged();
}

// For bytes 00 41 42, the hex data is 03 00 00 00 00 41 42 and the text is made from 01 41 42.
std::unique_ptr<QMimeData> CTreeViewEx::DragData(const SendTreeItem& item) const
{
    auto data = std::make_unique<QMimeData>();
    if (item.IsMessage()) {
        std::vector<std::uint8_t> bytes = item.object->Bytes();
        QByteArray hex(4, '\0');
        const auto count = static_cast<std::uint32_t>(bytes.size());
        for (int i = 0; i < 4; ++i)
            hex[i] = static_cast<char>((count >> (8 * i)) & 0xFF);
        hex.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        data->setData(clipboard::kHexData, hex);
        // Other programs read the bytes as text, which a zero would end.
        for (std::uint8_t& byte : bytes)
            if (byte == 0)
                byte = 1;
        data->setText(QString::fromStdString(platform::text::Cp1252ToUtf8(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))));
    } else {
        const std::string block = GroupItemBlock(item);
        data->setData(clipboard::kGroupItem, QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    }
    return data;
}

bool CTreeViewEx::CanDrop(const QMimeData& data, const SendTreeItem* target, const SendTreeItem* dragged) const
{
    // Hex data and text can be dropped anywhere.
    if (data.hasFormat(clipboard::kHexData) || data.hasText())
        return true;
    if (!data.hasFormat(clipboard::kGroupItem))
        return false;
    // A group may not land on itself or below itself, such as group A onto A's child. Drags from
    // elsewhere carry no dragged item and skip this check.
    if (dragged && !dragged->IsMessage()) {
        const SendTreeItem& at = target ? *target : model_->Root();
        if (at.IsSameOrBelow(*dragged))
            return false;
    }
    return true;
}

bool CTreeViewEx::DropData(const QMimeData& data, SendTreeItem* target, const SendTreeItem* dragged)
{
    if (!CanDrop(data, target, dragged))
        return false;
    SendTreeItem& at = target ? *target : model_->Root();
    // Hex data wins over a group block, and a group block wins over text.
    if (data.hasFormat(clipboard::kHexData)) {
        // Hex data is the bytes themselves, whatever they look like.
        const QByteArray bytes = CountedBytes(data.data(clipboard::kHexData));
        if (SendTreeItem* item = AddItem(SendTreeKind::Message, {}, &at))
            item->object->Append(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                 static_cast<std::size_t>(bytes.size()));
    } else if (data.hasFormat(clipboard::kGroupItem)) {
        const QByteArray records = CountedBytes(data.data(clipboard::kGroupItem));
        SendTreeItem dropped;
        ReadRecords(reinterpret_cast<const std::uint8_t*>(records.constData()),
                    static_cast<std::size_t>(records.size()), dropped, model_->Options());
        model_->AddItems(dropped, &at);
        CollapseGroups(model_->Root());
        expand(model_->IndexOf(at));
        Select(&at);
        scrollTo(model_->IndexOf(at));
    } else {
        std::string text = platform::text::Utf8ToCp1252(data.text().toStdString());
        text = text.substr(0, text.find('\0'));
        HexTextToBytes(text);
        if (SendTreeItem* item = AddItem(SendTreeKind::Message, {}, &at))
            item->object->Append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    SelectionChanged();
    return true;
}

// A move drops a copy first and removes the original here, without the delete question. The root
// is never removed, so moving it copies it.
void CTreeViewEx::FinishDrag(SendTreeItem& item, Qt::DropAction action)
{
    if (action == Qt::MoveAction && item.kind != SendTreeKind::Root)
        model_->DeleteItem(item);
}

const SendTreeItem* CTreeViewEx::DraggedBy(const QDropEvent* event) const
{
    // Only drags that started in this view have a known dragged item.
    return event->source() == this ? dragged_ : nullptr;
}

SendTreeItem* CTreeViewEx::ItemAt(const QPoint& point) const
{
    return model_->ItemOf(indexAt(point));
}

void CTreeViewEx::startDrag(Qt::DropActions)
{
    CancelSlowClick();
    // The dragged item is the current one, even when it is not selected.
    SendTreeItem* item = model_->ItemOf(currentIndex());
    if (!item)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(DragData(*item).release());
    dragged_ = item;
    // exec runs its own event loop until the drop ends, which is why dragged_ is set only for its
    // length.
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    dragged_ = nullptr;
    FinishDrag(*item, action);
}

// Refuses drops CanDrop rejects. When the source does not allow the chosen action, the event's
// proposed action stands.
void CTreeViewEx::AcceptDrag(QDropEvent* event)
{
    const SendTreeItem* target = ItemAt(event->position().toPoint());
    if (!event->mimeData() || !CanDrop(*event->mimeData(), target, DraggedBy(event))) {
        event->ignore();
        return;
    }
    // A plain drag moves, with Ctrl held it copies.
    const Qt::DropAction action =
        (event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
    if (event->possibleActions() & action)
        event->setDropAction(action);
    event->accept();
}

void CTreeViewEx::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptDrag(event);
}

void CTreeViewEx::dragMoveEvent(QDragMoveEvent* event)
{
    // Lets the view scroll at its edges and open groups the drag rests on.
    QTreeView::dragMoveEvent(event);
    // The selection follows the pointer, so the drop's target shows.
    if (const QModelIndex index = indexAt(event->position().toPoint()); index.isValid())
        setCurrentIndex(index);
    AcceptDrag(event);
}

void CTreeViewEx::dropEvent(QDropEvent* event)
{
    // Checks again at the drop, since the data or target may differ from the last move.
    AcceptDrag(event);
    if (!event->isAccepted())
        return;
    const Qt::DropAction action = event->dropAction();
    // On a refused drop the event is ignored, so the source's exec does not report a move and
    // FinishDrag deletes nothing.
    if (DropData(*event->mimeData(), ItemAt(event->position().toPoint()), DraggedBy(event)))
        event->setDropAction(action);
    else
        event->ignore();
    // Ends any edge scrolling the drag started.
    stopAutoScroll();
}

// Drops any pending slow-click rename.
void CTreeViewEx::CancelSlowClick()
{
    timers_.KillTimer(kRenameTimer);
    slowClicked_ = QPersistentModelIndex();
}

void CTreeViewEx::mousePressEvent(QMouseEvent* event)
{
    CancelSlowClick();
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a plain click on the item that was already selected may
    // rename it.
    pressedSelected_ = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
                               index.isValid() && index == currentIndex() && selectionModel()->isSelected(index) &&
                               !IsEditingLabel()
                           ? QPersistentModelIndex(index)
                           : QPersistentModelIndex();
    QTreeView::mousePressEvent(event);
}

// pressedSelected_ is cleared before the base handler, so each press is used by at most one
// release.
void CTreeViewEx::mouseReleaseEvent(QMouseEvent* event)
{
    const QPersistentModelIndex pressed = pressedSelected_;
    pressedSelected_ = QPersistentModelIndex();
    QTreeView::mouseReleaseEvent(event);
    // The rename waits until a double click can no longer come; a click
    // elsewhere, a key or the focus leaving before then cancels it.
    if (pressed.isValid() && event->button() == Qt::LeftButton && indexAt(event->position().toPoint()) == pressed &&
        (pressed.flags() & Qt::ItemIsEditable) && hasFocus()) {
        slowClicked_ = pressed;
        // The rename waits one double-click interval; a double click within it cancels the rename.
        timers_.SetTimer(kRenameTimer, std::chrono::milliseconds(QApplication::doubleClickInterval()));
    }
}

void CTreeViewEx::focusOutEvent(QFocusEvent* event)
{
    CancelSlowClick();
    QTreeView::focusOutEvent(event);
}

// The clicked index is persistent, so it becomes invalid if the item was removed meanwhile.
void CTreeViewEx::OnTimer(unsigned id)
{
    if (id != kRenameTimer)
        return;
    const QPersistentModelIndex clicked = slowClicked_;
    CancelSlowClick();
    // Only while the clicked item is still the selected one and the keys
    // still come here.
    if (clicked.isValid() && hasFocus() && clicked == currentIndex() && selectionModel()->isSelected(clicked) &&
        !IsEditingLabel())
        edit(clicked);
}

void CTreeViewEx::keyPressEvent(QKeyEvent* event)
{
    CancelSlowClick();
    // Enter sends the selected message through the hook and is consumed, so it never reaches the
    // base view.
    if (!IsEditingLabel() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (hooks_.sendIfConnected)
            hooks_.sendIfConnected();
        event->accept();
        return;
    }
    // Delete removes the item and still passes the key to the base view.
    if (event->key() == Qt::Key_Delete && !IsEditingLabel())
        DeleteSelected();
    QTreeView::keyPressEvent(event);
}

void CTreeViewEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    CancelSlowClick();
    // A double click sends and, through the base handler, also opens or closes a group.
    if (hooks_.sendIfConnected)
        hooks_.sendIfConnected();
    QTreeView::mouseDoubleClickEvent(event);
}

std::unique_ptr<QMenu> CTreeViewEx::BuildContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    const SendTreeItem* item = SelectedItem();
    const CSendTreeObject* message = SelectedMessage();
    const bool connected = hooks_.isConnected && hooks_.isConnected();
    // Send needs a connection and a selected message holding at least one byte.
    const bool canSend = connected && message && message->GetData().GetCount() > 0;
    const auto add = [&](int text, unsigned id, bool enabled) {
        // The part before a tab is the label, and the part after it is the shortcut.
        QAction* action = menu->addAction(MenuText(text).section('\t', 0, 0));
        action->setShortcut(QKeySequence(MenuText(text).section('\t', 1)));
        action->setEnabled(enabled);
        action->setData(id);
        action->setProperty(kCommandIdProperty, id);
        connect(action, &QAction::triggered, this, [this, id] { RunMenuCommand(id); });
        return action;
    };
    menu->setDefaultAction(add(kStrSend, ID_SEND, canSend));
    add(kStrSendRepeatedly, ID_SEND_REPEATEDLY, canSend);
    menu->addSeparator();
    add(kStrCut, mfc::ID_EDIT_CUT, item != nullptr);
    add(kStrCopy, mfc::ID_EDIT_COPY, item != nullptr);
    add(kStrPaste, mfc::ID_EDIT_PASTE, CanPaste());
    menu->addSeparator();
    add(kStrNewMessage, ID_TREE_NEW_MESSAGE, true);
    add(kStrNewGroup, ID_TREE_NEW_GROUP, true);
    add(kStrDeleteItem, ID_TREE_DELETE, item != nullptr);
    add(kStrRename, ID_TREE_RENAME_ITEM, item != nullptr);
    menu->addSeparator();
    add(kStrNewSendData, ID_WORKSPACE_NEW, true);
    add(kStrOpenSendData, ID_WORKSPACE_OPEN, true);
    add(kStrSaveSendData, ID_WORKSPACE_SAVE, true);
    add(kStrSaveSendDataAs, ID_WORKSPACE_SAVE_AS, true);
    return menu;
}

// Commands the view handles itself go through OnCmdMsg. Any others go to the routeCommand hook.
void CTreeViewEx::RunMenuCommand(unsigned id)
{
    // The tree's menu opens another workspace without writing this one.
    if (id == ID_WORKSPACE_OPEN) {
        if (hooks_.browseOpenWorkspace)
            hooks_.browseOpenWorkspace();
        return;
    }
    if (OnCmdMsg(id))
        return;
    if (hooks_.routeCommand)
        hooks_.routeCommand(id);
}

void CTreeViewEx::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->pos();
    // A mouse click off every item clears the selection, while a click on an item keeps the
    // previous selection. A menu from the keyboard needs a selected item and opens at the
    // bottom-left of its row.
    if (event->reason() == QContextMenuEvent::Mouse) {
        // A click off every item leaves nothing selected; a clicked item
        // is not selected by the click.
        if (!indexAt(event->pos()).isValid())
            Select(nullptr);
    } else {
        const QModelIndex current = currentIndex();
        if (!current.isValid() || !SelectedItem())
            return;
        at = visualRect(current).bottomLeft();
    }
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    if (hooks_.menuOpening)
        hooks_.menuOpening(menu.get());
    menu->exec(viewport()->mapToGlobal(at));
}

}  // namespace analyzer
