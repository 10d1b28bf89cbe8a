#pragma once
// The settings folder and whole-file reads; writes go through the files
// layer's whole-file replacement.
#include "platform/status/status.h"

#include <string>

namespace platform::settings::detail {

// Creates folder and its missing parents, private to the user.
Status MakeFolders(const std::string& folder);

// The whole content of a file.
Result<std::string> ReadWholeFile(int fd, const std::string& path);

}  // namespace platform::settings::detail
