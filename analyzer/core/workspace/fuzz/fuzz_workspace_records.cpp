// Item records from anywhere (a workspace file's body, a clipboard block, a
// drop), read as the send tree reads them. Records that read whole are
// written again and must read back to the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analyzer/workspace/send_tree_record.h"

namespace {

struct FuzzStoreOptions final : analyzer::StoreOptions {
    analyzer::RowRules GetRowRules() const override { return {16, analyzer::BREAK_NO, 13}; }
    std::int32_t GetMaxDocumentSize() const override { return 0; }
};

void List(const analyzer::SendTreeItem& item, int depth, std::string& out)
{
    for (const auto& child : item.children) {
        out += std::to_string(depth) + (child->IsMessage() ? 'M' : 'G') + child->name + '\0';
        if (child->IsMessage()) {
            const auto bytes = child->object->Bytes();
            out.append(bytes.begin(), bytes.end());
            out += '\n';
        }
        List(*child, depth + 1, out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzStoreOptions options;
    analyzer::SendTreeItem root;
    root.kind = analyzer::SendTreeKind::Root;
    const analyzer::RecordReadResult read = analyzer::ReadRecords(data, size, root, options);
    if (read.ok() && read.offset != size)
        std::abort();
    if (!read.ok())
        return 0;

    std::string written;
    if (!analyzer::AppendChildRecords(written, root) || written.size() != analyzer::ChildRecordsSize(root))
        std::abort();
    analyzer::SendTreeItem again;
    again.kind = analyzer::SendTreeKind::Root;
    if (!analyzer::ReadRecords(reinterpret_cast<const std::uint8_t*>(written.data()), written.size(), again,
                               options)
             .ok())
        std::abort();
    std::string before, after;
    List(root, 1, before);
    List(again, 1, after);
    if (before != after)
        std::abort();
    return 0;
}
