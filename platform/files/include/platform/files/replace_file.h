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

// Writes bytes to TemporaryPathFor(path), flushes them, gives them the
// permissions of the file they replace, and renames them over path. On
// failure path is untouched and no temporary file is left; the status names
// the step that failed ("cannot rename a.tmp to a") and carries its errno.
Status ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace platform::files
