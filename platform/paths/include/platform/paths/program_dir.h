#pragma once
#include "platform/status/status.h"

#include <string>

namespace platform::paths {

// The folder of the running executable, from /proc/self/exe, without a
// trailing slash. Plug-ins and language files are looked for there.
platform::Result<std::string> ProgramDir();

}  // namespace platform::paths
