#pragma once
// Whole-file replacement that never leaves a half-written file behind.
#include "platform/settings/status.h"

#include <string>
#include <string_view>

namespace platform::settings::detail {

// files::ReplaceFile: the bytes reach the disk in a temporary file that is
// renamed over path. On failure path is untouched.
Status ReplaceFile(const std::string& path, std::string_view bytes);

// Creates folder and its missing parents, private to the user.
Status MakeFolders(const std::string& folder);

// The whole content of a file.
Result<std::string> ReadWholeFile(int fd, const std::string& path);

}  // namespace platform::settings::detail
