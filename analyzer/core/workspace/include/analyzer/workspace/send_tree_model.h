#pragma once
// CSendTreeModel: the send tree as the windows see it, one column of item
// names under the root. It owns the tree and is the only way the windows
// change it, so that every view hears of every change.
#include "analyzer/workspace/send_tree.h"

#include <QAbstractItemModel>

#include <memory>
#include <string>

namespace analyzer {

class CSendTreeModel : public QAbstractItemModel {
public:
    // The item's image: 0 group, 2 message (3 while selected), 4 root.
    static constexpr int ImageRole = Qt::UserRole + 1;

    // options: the row rules of the messages' stores; kept by the caller.
    explicit CSendTreeModel(const StoreOptions& options, QObject* parent = nullptr);
    ~CSendTreeModel() override;

    const StoreOptions& Options() const { return options_; }
    SendTreeItem& Root() { return *root_; }
    const SendTreeItem& Root() const { return *root_; }
    // The full path of the workspace file; the root's tool tip.
    const std::string& WorkspacePath() const { return path_; }

    // The item of an index; none for an index of no item.
    SendTreeItem* ItemOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const SendTreeItem& item) const;

    // An empty tree whose root is named after path (the part after its last
    // "\" or "/").
    void NewTree(const std::string& path);
    // An empty tree whose root and path are "Error loading file.".
    void ShowLoadError();
    // The tree read from path takes the place of the one shown.
    void Adopt(std::unique_ptr<SendTreeItem> root, const std::string& path);

    // A new item at where (none: the root): beside a message, into a group
    // or the root, last; then the siblings are sorted by name. An empty
    // name gives "New Group" or "New Message". None for the root kind.
    SendTreeItem* AddItem(SendTreeKind kind, const std::string& name, SendTreeItem* where);
    // Moves every child of from below where's insertion parent and sorts
    // them in; returns that parent.
    SendTreeItem& AddItems(SendTreeItem& from, SendTreeItem* where);
    // Removes the item with everything below it and their stores; the root
    // only loses its children.
    void DeleteItem(SendTreeItem& item);
    // Any text, also empty; the siblings keep their order.
    void Rename(SendTreeItem& item, const std::string& name);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void Sort(SendTreeItem& parent);
    std::unique_ptr<SendTreeItem> MakeRoot(const std::string& name) const;

    const StoreOptions& options_;
    std::unique_ptr<SendTreeItem> root_;
    std::string path_;
};

}  // namespace analyzer
