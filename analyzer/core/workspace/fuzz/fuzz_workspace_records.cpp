// Item records from anywhere (a workspace file's body, a clipboard block, a
// drop), read as the send tree reads them. Records that read whole are
// written again and must read back to the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analyzer/workspace/send_tree_record.h"
#include "workspace_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz_support::FuzzStoreOptions options;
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
    if (fuzz_support::ListItems(root) != fuzz_support::ListItems(again))
        std::abort();
    return 0;
}
