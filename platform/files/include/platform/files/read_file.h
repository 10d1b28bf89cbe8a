#pragma once
// Whole-file reading: the file's bytes at once, for readers that parse from
// memory. No Qt.
#include "platform/status/status.h"

#include <string>

namespace platform::files {

// Every byte of the file. The status names the step that failed ("cannot
// open a", "cannot read a") and carries its errno.
Result<std::string> ReadFile(const std::string& path);

}  // namespace platform::files
