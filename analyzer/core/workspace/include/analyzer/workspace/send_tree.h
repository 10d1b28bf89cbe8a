#pragma once
// The send tree's items: one root named after the workspace file, groups
// that nest to any depth, and messages, each of which owns the store of its
// bytes. The tree is plain data; CSendTreeModel shows it to the windows, and
// the workspace file and the clipboard blocks are written from it.
#include "analyzer/document/comm_data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace analyzer {

// The kinds as the item records number them; the root has no record kind.
enum class SendTreeKind : std::uint8_t {
    Root = 0,
    Group = 1,
    Message = 2,
};

// A message's bytes: an unlimited store, every byte sent and without a time.
class CSendTreeObject {
public:
    explicit CSendTreeObject(const StoreOptions& options) : data_(false, options) {}
    CCommData& GetData() { return data_; }
    const CCommData& GetData() const { return data_; }
    // The message's bytes, added as sent; false when memory ran out.
    bool Append(const std::uint8_t* bytes, std::size_t count);
    std::vector<std::uint8_t> Bytes() const;

private:
    CCommData data_;
};

struct SendTreeItem {
    SendTreeKind kind = SendTreeKind::Group;
    // UTF-8; the files and clipboard blocks hold it in Windows-1252.
    std::string name;
    // Messages only.
    std::unique_ptr<CSendTreeObject> object;
    SendTreeItem* parent = nullptr;
    std::vector<std::unique_ptr<SendTreeItem>> children;

    bool IsMessage() const { return kind == SendTreeKind::Message; }
    // Where an item added "at" this one goes: beside a message, into a
    // group or the root.
    SendTreeItem& InsertionParent() { return IsMessage() ? *parent : *this; }
    // Whether this item is other or lies somewhere below it.
    bool IsSameOrBelow(const SendTreeItem& other) const;
    int Row() const;
};

// The name an item gets when it is made without one: "New Group" or
// "New Message".
std::string DefaultItemName(SendTreeKind kind);

// A new item of kind named name (the default name when empty), last among
// parent's children; a message gets its empty store. Siblings are not sorted.
SendTreeItem& AppendItem(SendTreeItem& parent, SendTreeKind kind, const std::string& name,
                         const StoreOptions& options);

// Sorts the children by name, letters compared without case; items of equal
// names keep their order.
void SortChildren(SendTreeItem& parent);
// Whether a comes before b in that order.
bool SendTreeNameLess(const std::string& a, const std::string& b);

// The part of a workspace path after its last "\" or "/": the root's name.
std::string WorkspaceFileName(const std::string& path);

}  // namespace analyzer
