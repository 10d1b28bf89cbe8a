// A workspace file from anywhere, opened as the analyzer opens one: its
// header and version, then the item records or, below version 1.22, the
// older text form. A file that is refused at its header is refused with the
// header's reason; a file that reads whole is saved (always as item
// records) and opened again, and must give the same tree, its groups sorted
// by name as item records always read (the text form keeps the file's
// order).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analyzer/plugins/decoder_progress.h"
#include "analyzer/workspace/workspace_file.h"
#include "fuzz_folder.h"
#include "workspace_fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_workspace_file: %s\n", what);
    std::abort();
}

void SortAll(analyzer::SendTreeItem& item)
{
    analyzer::SortChildren(item);
    for (auto& child : item.children)
        SortAll(*child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_support::WriteFuzzFile("fuzz_workspace_file", "in.trz", data, size);
    const std::string again = fuzz_support::FuzzFolder("fuzz_workspace_file") + "/again.trz";

    const fuzz_support::FuzzStoreOptions options;
    trz::plugins::NoProgress progress;
    const analyzer::WorkspaceProbe probe = analyzer::ProbeWorkspaceHeader(path);
    analyzer::WorkspaceLoad load = analyzer::ReadWorkspace(path, options, progress);
    if (probe.result != analyzer::WorkspaceProbe::Result::Ok) {
        if (load.ok() || load.message != probe.message || load.message.empty())
            Fail("a file refused at its header is not refused with the header's reason");
        return 0;
    }
    if (!load.ok()) {
        if (load.message.empty())
            Fail("a file that cannot be read gives no reason");
        return 0;
    }

    const analyzer::WorkspaceSave saved = analyzer::WriteWorkspaceFile(again, *load.root, progress);
    if (saved.result != analyzer::WorkspaceSave::Result::Saved)
        Fail("a tree read from a file cannot be saved");
    const analyzer::WorkspaceProbe probeAgain = analyzer::ProbeWorkspaceHeader(again);
    if (probeAgain.result != analyzer::WorkspaceProbe::Result::Ok || probeAgain.IsTextForm())
        Fail("a saved file's header does not read as this program's");
    const analyzer::WorkspaceLoad reread = analyzer::ReadWorkspace(again, options, progress);
    SortAll(*load.root);
    if (!reread.ok() || fuzz_support::ListItems(*load.root) != fuzz_support::ListItems(*reread.root))
        Fail("a saved tree does not read back the same");
    return 0;
}
