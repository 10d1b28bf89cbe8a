#pragma once
// The drive folder stands for the "c:\" drive that some programs name their
// files on: "c:\dvqwi.ini" becomes <drive folder>/dvqwi.ini.
#include "platform/status/status.h"

#include <string>
#include <string_view>

namespace platform::paths {

// $TRZ_DRIVE_C, else the string value "DriveC" of the machine hive's key
// Software\TRZ\Paths, else $XDG_DATA_HOME/TRZ/c (~/.local/share/TRZ/c).
std::string DriveFolder();

// Maps a "c:\" path (either slash, "C:" in any case) into the drive folder;
// the folders of the path become folders below it and the file name is kept.
// Refuses with InvalidName any other drive, a relative or a Linux path, and
// ".." anywhere, so the result never lies outside the drive folder. Creates
// nothing.
platform::Result<std::string> MapDrivePath(std::string_view windowsPath);

}  // namespace platform::paths
