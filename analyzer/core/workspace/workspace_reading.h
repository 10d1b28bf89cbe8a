#pragma once
// What both workspace readers (and the writer's progress) share: the root a
// read file hangs below, the progress run and the clamp of a size to the
// progress's 32-bit range.
#include "analyzer/plugins/decoder_progress.h"
#include "analyzer/workspace/send_tree.h"
#include "analyzer/workspace/workspace_file.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace analyzer::workspace_reading {

inline std::uint32_t Clamped(std::uint64_t value)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

// The root item of the file at path, named after the file.
inline std::unique_ptr<SendTreeItem> NewRoot(const std::string& path)
{
    auto root = std::make_unique<SendTreeItem>();
    root->kind = SendTreeKind::Root;
    root->name = WorkspaceFileName(path);
    return root;
}

// The progress runs from Start to End whatever way the reader leaves.
class ProgressRun {
public:
    ProgressRun(trz::plugins::Progress& progress, std::uint64_t total) : progress_(progress)
    {
        progress_.Start(Clamped(total));
    }
    ~ProgressRun() { progress_.End(); }
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

private:
    trz::plugins::Progress& progress_;
};

}  // namespace analyzer::workspace_reading
