/*
 * Builds and orders the in-memory send tree, in which items own their children through unique
 * pointers and point back to their parent. Messages keep their bytes in a CSendTreeObject store.
 * AppendItem creates every item here, supplying default names and message stores. SortChildren and
 * SendTreeNameLess set the name order that the model and the record reader keep.
 */
#include "analyzer/workspace/send_tree.h"

#include "analyzer/common/string_table.h"

#include <algorithm>

namespace analyzer {

namespace {

constexpr int kStrNewGroup = 124;
constexpr int kStrNewMessage = 125;

// Lowers only 'A' to 'Z'. Every other byte, including the UTF-8 bytes of non-ASCII names, compares
// by its unsigned value, so "b" sorts before "M".
unsigned char Folded(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

bool CSendTreeObject::Append(const std::uint8_t* bytes, std::size_t count)
{
    if (count == 0)
        return true;
    // The store counts in signed 32-bit ints, so bytes that would push its total past INT32_MAX
    // are refused rather than added.
    if (count > static_cast<std::size_t>(INT32_MAX - data_.GetCount()))
        return false;
    return data_.AddBytes(bytes, ATTR_SENT, static_cast<std::int32_t>(count), 0, 0);
}

std::vector<std::uint8_t> CSendTreeObject::Bytes() const
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(data_.GetCount()));
    if (!bytes.empty())
        data_.CopyData(0, bytes.data(), data_.GetCount());
    return bytes;
}

bool SendTreeItem::IsSameOrBelow(const SendTreeItem& other) const
{
    // Walks up the parent chain from this item, so the result is true when other is this item or
    // one of its ancestors.
    for (const SendTreeItem* item = this; item; item = item->parent)
        if (item == &other)
            return true;
    return false;
}

int SendTreeItem::Row() const
{
    if (!parent)
        return 0;
    const auto& siblings = parent->children;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    return static_cast<int>(it - siblings.begin());
}

std::string DefaultItemName(SendTreeKind kind)
{
    return LoadResString(kind == SendTreeKind::Message ? kStrNewMessage : kStrNewGroup);
}

SendTreeItem& AppendItem(SendTreeItem& parent, SendTreeKind kind, const std::string& name,
                         const StoreOptions& options)
{
    auto item = std::make_unique<SendTreeItem>();
    item->kind = kind;
    item->name = name.empty() ? DefaultItemName(kind) : name;
    if (kind == SendTreeKind::Message)
        item->object = std::make_unique<CSendTreeObject>(options);
    item->parent = &parent;
    parent.children.push_back(std::move(item));
    // The item lives on the heap, so this reference stays valid when later additions grow the
    // parent's vector.
    return *parent.children.back();
}

bool SendTreeNameLess(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Folded(x) < Folded(y); });
}

void SortChildren(SendTreeItem& parent)
{
    // The sort is stable, so names that differ only in ASCII case keep the order they were added
    // in.
    std::stable_sort(parent.children.begin(), parent.children.end(),
                     [](const auto& a, const auto& b) { return SendTreeNameLess(a->name, b->name); });
}

std::string WorkspaceFileName(const std::string& path)
{
    // Both separators count, so "C:\data\old.trz" and "/x/old.trz" both give "old.trz". A path
    // with neither separator is returned whole.
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace analyzer
