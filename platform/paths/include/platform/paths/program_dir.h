#pragma once
#include "platform/settings/status.h"

#include <string>

namespace platform::paths {

// The folder of the running executable, from /proc/self/exe, without a
// trailing slash. Plug-ins and language files are looked for there.
settings::Result<std::string> ProgramDir();

}  // namespace platform::paths
