/*
 * Decides from a workspace file's first two lines which form it has, and hands it to the binary or
 * the text reader. It also reads the binary form itself and writes files, always in the binary
 * form under the current version's header. ProbeWorkspaceHeader must succeed before either reader
 * runs. ReadBinaryWorkspace and WriteWorkspaceFile each wrap their work in a ProgressRun, so the
 * progress ends on every return. A load gives either a root or a message, never a partly read
 * tree.
 */
#include "analyzer/workspace/workspace_file.h"

#include "analyzer/common/program_version.h"
#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "analyzer/document/section_text_file.h"
#include "analyzer/plugins/decoder_progress.h"
#include "analyzer/workspace/send_tree_record.h"
#include "platform/files/read_file.h"
#include "platform/files/replace_file.h"
#include "workspace_reading.h"
#include "workspace_texts.h"

#include <cstdio>

namespace analyzer {

using workspace_reading::NewRoot;
using workspace_reading::ProgressRun;
using workspace_texts::CouldNotRead;
using workspace_texts::SystemText;

namespace {

// Ids of texts in the string table.
constexpr int kStrNotTrz = 239;
constexpr int kStrCouldNotSave = 250;

// A decimal number from text at pos; none when no digit stands there. Very
// long numbers stay at the largest value rather than wrapping.
bool ReadNumber(const std::string& text, std::size_t& pos, std::uint64_t& value)
{
    const std::size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        const auto digit = static_cast<std::uint64_t>(text[pos] - '0');
        // The check comes before the multiplication, so the value never grows past UINT32_MAX;
        // once it is there, every further digit keeps it there.
        value = value > (UINT32_MAX - digit) / 10 ? UINT32_MAX : value * 10 + digit;
        ++pos;
    }
    // True only when at least one digit was taken.
    return pos > start;
}

// "2.00" or "1.21": major and minor; blanks before either number are
// allowed, anything after the minor part is ignored.
bool ParseVersion(const std::string& text, std::uint64_t& major, std::uint64_t& minor)
{
    std::size_t pos = 0;
    const auto blanks = [&] {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
    };
    blanks();
    // "1.100" gives major 1 and minor 100, not a fraction. "2" fails because it has no dot, and
    // "two.00" because it has no leading digit.
    if (!ReadNumber(text, pos, major) || pos >= text.size() || text[pos] != '.')
        return false;
    ++pos;
    blanks();
    return ReadNumber(text, pos, minor);
}

}  // namespace

WorkspaceProbe ProbeWorkspaceHeader(const std::string& path)
{
    WorkspaceProbe probe;
    CSectionTextFile file;
    // The probe reads only the first two lines, so a file cut right after its header still probes
    // as Ok.
    const platform::Status opened = file.Open(path, true);
    if (!opened.ok()) {
        probe.result = WorkspaceProbe::Result::CannotOpen;
        probe.message = SystemText(opened) + "\n" + path;
        return probe;
    }
    file.ReadLine();
    // An empty file is refused here as well.
    if (file.GetSectionName() != kProgramFileDescription) {
        probe.result = WorkspaceProbe::Result::NotTrz;
        probe.message = LoadResString(kStrNotTrz);
        return probe;
    }
    file.ReadLine();
    // The version text is the section name of the second line, with its brackets removed.
    if (!ParseVersion(file.GetSectionName(), probe.major, probe.minor)) {
        // A file cut inside its header lands here too: it is not passed
        // over in silence.
        probe.result = WorkspaceProbe::Result::NoVersion;
        probe.message = CouldNotRead(path, "The file's header holds no version.");
        return probe;
    }
    probe.result = WorkspaceProbe::Result::Ok;
    return probe;
}

WorkspaceLoad ReadWorkspace(const std::string& path, const StoreOptions& options, trz::plugins::Progress& progress)
{
    const WorkspaceProbe probe = ProbeWorkspaceHeader(path);
    if (probe.result != WorkspaceProbe::Result::Ok)
        return {nullptr, probe.message};
    // IsTextForm decides from the major and minor numbers just parsed.
    return probe.IsTextForm() ? ReadTextWorkspace(path, options, progress)
                              : ReadBinaryWorkspace(path, options, progress);
}

WorkspaceLoad ReadBinaryWorkspace(const std::string& path, const StoreOptions& options,
                                  trz::plugins::Progress& progress)
{
    // The whole file is read into memory, so the records are parsed from one buffer.
    const auto file = platform::files::ReadFile(path);
    if (!file.ok())
        return {nullptr, CouldNotRead(path, SystemText(file.status()))};
    const std::string& bytes = file.value();
    // This check also keeps the subtraction below from wrapping.
    if (bytes.size() < kWorkspaceHeaderSize)
        return {nullptr, CouldNotRead(path, "The file ends inside its header.")};

    auto root = NewRoot(path);
    // The progress spans the whole file, header included, and the header size is passed on as the
    // position where the records start.
    const ProgressRun run(progress, bytes.size());
    const RecordReadResult read =
        ReadRecords(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kWorkspaceHeaderSize,
                    bytes.size() - kWorkspaceHeaderSize, *root, options, &progress, kWorkspaceHeaderSize);
    // ReadRecords keeps the items it read before a damaged record, but the whole file is refused,
    // and root is freed on return.
    if (!read.ok()) {
        RecordReadResult inFile = read;
        // Error offsets count from the first record; adding the header size makes the message
        // point into the file.
        inFile.offset += kWorkspaceHeaderSize;
        return {nullptr, CouldNotRead(path, RecordErrorText(inFile))};
    }
    return {std::move(root), {}};
}

std::string WorkspaceHeaderText()
{
    char version[32];
    // The minor number is zero-padded to two digits, so 2 and 0 give "2.00", and 1 and 21 give
    // "1.21".
    std::snprintf(version, sizeof version, "%d.%02d", kProgramVersionMajor, kProgramVersionMinor);
    return std::string("[") + kProgramFileDescription + "]\n[" + version + "]\n";
}

WorkspaceSave WriteWorkspaceFile(const std::string& path, const SendTreeItem& root,
                                 trz::plugins::Progress& progress)
{
    std::string bytes = WorkspaceHeaderText();
    // The exact record length lets one reservation hold the whole file and gives the progress its
    // total.
    const std::uint64_t total = bytes.size() + ChildRecordsSize(root);
    bytes.reserve(static_cast<std::size_t>(total));
    {
        // The scope makes the progress end before the file is written.
        const ProgressRun run(progress, total);
        // The header length is passed as the position where the records start. On cancel the
        // function returns before the disk is touched, leaving any existing file as it was.
        if (!AppendChildRecords(bytes, root, &progress, static_cast<std::uint32_t>(bytes.size())))
            return {WorkspaceSave::Result::Cancelled, {}};
    }
    // The whole file goes out in one replace, and a failed replace leaves what was already at
    // path.
    const platform::Status written = platform::files::ReplaceFile(path, bytes);
    if (!written.ok())
        return {WorkspaceSave::Result::Failed, LoadResString(kStrCouldNotSave) + "\n" + path + "\n" + SystemText(written)};
    return {WorkspaceSave::Result::Saved, {}};
}

}  // namespace analyzer
