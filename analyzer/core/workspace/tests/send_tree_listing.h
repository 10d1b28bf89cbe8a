#pragma once
// The send tree as the golden listings of the tests write it: one line per
// item below the root, depth first: depth, G or M, name, data in hex pairs.
#include "analyzer/workspace/send_tree.h"

#include <cstdio>
#include <string>

namespace analyzer::testing_listing {

inline void ListChildren(const SendTreeItem& item, int depth, std::string& out)
{
    for (const auto& child : item.children) {
        out += std::to_string(depth) + '\t' + (child->IsMessage() ? 'M' : 'G') + '\t' + child->name + '\t';
        if (child->IsMessage()) {
            std::string hex;
            for (std::uint8_t byte : child->object->Bytes()) {
                char pair[4];
                std::snprintf(pair, sizeof pair, "%02X ", byte);
                hex += pair;
            }
            if (!hex.empty())
                hex.pop_back();
            out += hex;
        }
        out += '\n';
        ListChildren(*child, depth + 1, out);
    }
}

inline std::string Listing(const SendTreeItem& root)
{
    std::string out;
    ListChildren(root, 1, out);
    return out;
}

}  // namespace analyzer::testing_listing
