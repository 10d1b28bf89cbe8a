#pragma once
// What the workspace fuzz targets share: the store options of the messages
// they read, and a tree's items as one string to compare two trees by.
#include <cstdint>
#include <string>

#include "analyzer/document/store_options.h"
#include "analyzer/workspace/send_tree.h"

namespace fuzz_support {

struct FuzzStoreOptions final : analyzer::StoreOptions {
    analyzer::RowRules GetRowRules() const override { return {16, analyzer::BREAK_NO, 13}; }
    std::int32_t GetMaxDocumentSize() const override { return 0; }
};

// The items below item (depth, kind, name and a message's bytes of each, in
// order).

inline void ListItems(const analyzer::SendTreeItem& item, int depth, std::string& out)
{
    for (const auto& child : item.children) {
        out += std::to_string(depth) + (child->IsMessage() ? 'M' : 'G') + child->name + '\0';
        if (child->IsMessage()) {
            const auto bytes = child->object->Bytes();
            out.append(bytes.begin(), bytes.end());
            out += '\n';
        }
        ListItems(*child, depth + 1, out);
    }
}

inline std::string ListItems(const analyzer::SendTreeItem& root)
{
    std::string out;
    ListItems(root, 1, out);
    return out;
}

}  // namespace fuzz_support
