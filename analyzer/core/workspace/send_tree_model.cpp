/*
 * Shows the send tree to Qt views as a one-column model whose single top-level row is the root
 * item, with each index carrying its SendTreeItem as the internal pointer. Edits go through
 * AddItem, AddItems, DeleteItem, Rename and Adopt, which wrap the tree changes in the matching
 * insert, remove, reset and data-changed signals. After each addition, Sort moves rows under a
 * layout change and keeps persistent indexes on their items. Renames alone never reorder.
 */
#include "analyzer/workspace/send_tree_model.h"

#include "analyzer/common/string_table.h"

#include <algorithm>

namespace analyzer {

namespace {

constexpr int kStrErrorLoading = 126;

int ImageOf(const SendTreeItem& item)
{
    switch (item.kind) {
    case SendTreeKind::Root:
        return 4;
    case SendTreeKind::Group:
        return 0;
    case SendTreeKind::Message:
        return 2;
    }
    return 0;
}

}  // namespace

// Starts out showing the load-error text as both root name and path. path_ is read from root_, so
// root_ must be declared before it.
CSendTreeModel::CSendTreeModel(const StoreOptions& options, QObject* parent)
    : QAbstractItemModel(parent), options_(options), root_(MakeRoot(LoadResString(kStrErrorLoading))),
      path_(root_->name)
{
}

CSendTreeModel::~CSendTreeModel() = default;

std::unique_ptr<SendTreeItem> CSendTreeModel::MakeRoot(const std::string& name) const
{
    auto root = std::make_unique<SendTreeItem>();
    root->kind = SendTreeKind::Root;
    root->name = name;
    return root;
}

SendTreeItem* CSendTreeModel::ItemOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    // Every index this model creates points at a SendTreeItem, so the cast holds once the owner
    // check has passed.
    return static_cast<SendTreeItem*>(index.internalPointer());
}

QModelIndex CSendTreeModel::IndexOf(const SendTreeItem& item) const
{
    return createIndex(item.Row(), 0, const_cast<SendTreeItem*>(&item));
}

void CSendTreeModel::NewTree(const std::string& path)
{
    Adopt(MakeRoot(WorkspaceFileName(path)), path);
}

void CSendTreeModel::ShowLoadError()
{
    const std::string text = LoadResString(kStrErrorLoading);
    // The error text doubles as the path, so the root's tooltip shows it where a file path would
    // be.
    Adopt(MakeRoot(text), text);
}

void CSendTreeModel::Adopt(std::unique_ptr<SendTreeItem> root, const std::string& path)
{
    beginResetModel();
    root_ = std::move(root);
    // Forced so that any tree handed in acts as the root and has no parent.
    root_->kind = SendTreeKind::Root;
    root_->parent = nullptr;
    path_ = path;
    endResetModel();
}

SendTreeItem* CSendTreeModel::AddItem(SendTreeKind kind, const std::string& name, SendTreeItem* where)
{
    if (kind == SendTreeKind::Root)
        return nullptr;
    // A message as target hands over its parent, so new items go beside it. A null target means
    // the root.
    SendTreeItem& parent = (where ? *where : *root_).InsertionParent();
    // The item is appended at the end so the insert signal names a real row. Sort then moves it
    // into place, and the returned pointer survives because only the owning pointers move.
    const int row = static_cast<int>(parent.children.size());
    beginInsertRows(IndexOf(parent), row, row);
    SendTreeItem& item = AppendItem(parent, kind, name, options_);
    endInsertRows();
    Sort(parent);
    return &item;
}

SendTreeItem& CSendTreeModel::AddItems(SendTreeItem& from, SendTreeItem* where)
{
    SendTreeItem& parent = (where ? *where : *root_).InsertionParent();
    if (from.children.empty())
        return parent;
    const int first = static_cast<int>(parent.children.size());
    // Announces rows first to first+n-1. Example: two pasted items into a group with one child
    // announce rows 1 to 2.
    beginInsertRows(IndexOf(parent), first, first + static_cast<int>(from.children.size()) - 1);
    for (auto& child : from.children) {
        child->parent = &parent;
        parent.children.push_back(std::move(child));
    }
    // The moved-from slots now hold null pointers, so they are cleared. The caller is left with an
    // empty from.
    from.children.clear();
    endInsertRows();
    Sort(parent);
    return parent;
}

void CSendTreeModel::DeleteItem(SendTreeItem& item)
{
    // The root itself is never removed. Deleting it removes only its children, and the model keeps
    // its one top row.
    if (!item.parent) {
        if (item.children.empty())
            return;
        beginRemoveRows(IndexOf(item), 0, static_cast<int>(item.children.size()) - 1);
        item.children.clear();
        endRemoveRows();
        return;
    }
    SendTreeItem& parent = *item.parent;
    const int row = item.Row();
    beginRemoveRows(IndexOf(parent), row, row);
    // Erasing the owning pointer destroys the item and its whole subtree.
    parent.children.erase(parent.children.begin() + row);
    endRemoveRows();
}

void CSendTreeModel::Rename(SendTreeItem& item, const std::string& name)
{
    // No re-sort happens here. The new name finds its place at the next addition under the same
    // parent.
    item.name = name;
    const QModelIndex index = IndexOf(item);
    emit dataChanged(index, index);
}

void CSendTreeModel::Sort(SendTreeItem& parent)
{
    auto& children = parent.children;
    // When the children are already in order, no layout signals are sent.
    if (children.size() < 2 ||
        std::is_sorted(children.begin(), children.end(),
                       [](const auto& a, const auto& b) { return SendTreeNameLess(a->name, b->name); }))
        return;
    const QModelIndex parentIndex = IndexOf(parent);
    emit layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)}, VerticalSortHint);
    // Every persistent index of the model is remembered by item, so its row can be recomputed
    // after the sort. Indexes that resolve to no item pass through unchanged.
    const QModelIndexList before = persistentIndexList();
    std::vector<SendTreeItem*> order;
    for (const QModelIndex& index : before)
        order.push_back(ItemOf(index));
    SortChildren(parent);
    QModelIndexList after;
    for (std::size_t i = 0; i < order.size(); ++i)
        after.push_back(order[i] ? createIndex(order[i]->Row(), before[static_cast<int>(i)].column(), order[i])
                                 : before[static_cast<int>(i)]);
    changePersistentIndexList(before, after);
    emit layoutChanged({QPersistentModelIndex(parentIndex)}, VerticalSortHint);
}

QModelIndex CSendTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, root_.get()) : QModelIndex();
    const SendTreeItem* item = ItemOf(parent);
    if (!item || row >= static_cast<int>(item->children.size()))
        return {};
    return createIndex(row, 0, item->children[static_cast<std::size_t>(row)].get());
}

QModelIndex CSendTreeModel::parent(const QModelIndex& child) const
{
    const SendTreeItem* item = ItemOf(child);
    if (!item || !item->parent)
        return {};
    return IndexOf(*item->parent);
}

int CSendTreeModel::rowCount(const QModelIndex& parent) const
{
    // The invisible top level has the root as its only row, matching index().
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    const SendTreeItem* item = ItemOf(parent);
    return item ? static_cast<int>(item->children.size()) : 0;
}

int CSendTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant CSendTreeModel::data(const QModelIndex& index, int role) const
{
    const SendTreeItem* item = ItemOf(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(item->name);
    case Qt::ToolTipRole:
        return item->kind == SendTreeKind::Root ? QVariant(QString::fromStdString(path_)) : QVariant();
    case ImageRole:
        return ImageOf(*item);
    default:
        return {};
    }
}

bool CSendTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    SendTreeItem* item = ItemOf(index);
    // The root's name follows the file and cannot be edited.
    if (!item || role != Qt::EditRole || item->kind == SendTreeKind::Root)
        return false;
    Rename(*item, value.toString().toStdString());
    return true;
}

Qt::ItemFlags CSendTreeModel::flags(const QModelIndex& index) const
{
    const SendTreeItem* item = ItemOf(index);
    // The empty area outside any item still accepts drops.
    if (!item)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (item->kind != SendTreeKind::Root)
        flags |= Qt::ItemIsEditable;
    return flags;
}

}  // namespace analyzer
