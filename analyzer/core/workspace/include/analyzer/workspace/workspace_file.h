#pragma once
// The workspace file (".trz"): the line "[TRZ]", a line with the writer's
// version in brackets ("[2.00]"), 13 bytes in all, then the item records of
// every child of the root (send_tree_record.h) to the end of the file. Files
// of a version below 1.22 hold the older sectioned text form instead, which
// is read but never written.
//
// Reading is all or nothing: a file that cannot be read whole gives no tree
// and a message saying why, so that the caller keeps its tree and its path
// and a later save cannot replace the file with a part of it. Writing goes
// to a temporary file that is renamed over the old one.
#include "analyzer/workspace/send_tree.h"

#include <cstdint>
#include <memory>
#include <string>

namespace trz::plugins {
class Progress;
}

namespace analyzer {

inline constexpr std::size_t kWorkspaceHeaderSize = 13;
// Versions below this (major × 100 + minor) are in the text form.
inline constexpr std::uint64_t kFirstBinaryVersion = 122;

struct WorkspaceProbe {
    enum class Result {
        Ok,
        CannotOpen,  // the file cannot be read
        NotTrz,      // the first line is not "[TRZ]"
        NoVersion,   // the second line is not two numbers (or is missing)
    };
    Result result = Result::CannotOpen;
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    // What to show the user when the result is not Ok.
    std::string message;

    std::uint64_t Version() const { return major * 100 + minor; }
    bool IsTextForm() const { return Version() < kFirstBinaryVersion; }
};

// Reads the two header lines. The name in the first must be the program's
// file description exactly (case counts); the second is read as
// "major.minor", each number in decimal.
WorkspaceProbe ProbeWorkspaceHeader(const std::string& path);

struct WorkspaceLoad {
    // The whole tree, its root named after the file; none when the file
    // could not be read whole.
    std::unique_ptr<SendTreeItem> root;
    // Why not, for the user; empty when there is nothing to say.
    std::string message;
    bool ok() const { return root != nullptr; }
};

// The header, then the form its version asks for.
WorkspaceLoad ReadWorkspace(const std::string& path, const StoreOptions& options,
                            trz::plugins::Progress& progress);
// One form, the header already probed. The binary reader skips the first 13
// bytes whatever they hold.
WorkspaceLoad ReadBinaryWorkspace(const std::string& path, const StoreOptions& options,
                                  trz::plugins::Progress& progress);
WorkspaceLoad ReadTextWorkspace(const std::string& path, const StoreOptions& options,
                                trz::plugins::Progress& progress);

// The header line of this program's version: "[TRZ]\n[2.00]\n".
std::string WorkspaceHeaderText();

struct WorkspaceSave {
    enum class Result { Saved, Cancelled, Failed };
    Result result = Result::Failed;
    // For Failed: the three lines "Coult not save file", the path and the
    // system's text.
    std::string message;
};

// Writes the tree below root to path in the binary form. A cancelled or
// failed save leaves the file that was there as it was.
WorkspaceSave WriteWorkspaceFile(const std::string& path, const SendTreeItem& root,
                                 trz::plugins::Progress& progress);

}  // namespace analyzer
