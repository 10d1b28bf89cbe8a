#pragma once
// Whole-file replacement that never leaves a half-written file behind: the
// bytes go to a temporary file beside the target, reach the disk, and are
// renamed over it. Settings hives and capture files are saved this way.
#include "platform/status/status.h"

#include <string>
#include <string_view>

namespace platform::files {

// The temporary file beside path that a replacement is written to first. One
// name per process: two programs never share a temporary file.
std::string TemporaryPathFor(const std::string& path);

// The file that a save of path lands in: path itself, or, when path is a
// symbolic link (or a chain of them), the file at its end, which need not
// exist yet. A link that leads round in a circle gives ELOOP.
Result<std::string> SaveTarget(const std::string& path);

// Writes bytes to the temporary file of SaveTarget(path), flushes them, gives
// them the permissions of the file they replace, and renames them over that
// target: a symbolic link stays and leads to the new content. On failure the
// target is untouched and no temporary file is left; the status names the
// step that failed ("cannot rename a.tmp to a") and carries its errno.
// Temporary files of the same target left by saves whose process has ended
// (killed half-way) are removed after a successful replacement.
Status ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace platform::files
