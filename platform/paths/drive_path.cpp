#include "platform/paths/drive_path.h"

#include "platform/settings/folders.h"
#include "platform/settings/store.h"

#include <cstdlib>
#include <vector>

namespace platform::paths {

using platform::Result;
using platform::Status;
using platform::StatusCode;

std::string DriveFolder()
{
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("TRZ_DRIVE_C"); dir && *dir)
        return dir;
    auto key = settings::Store::Default().Open(settings::Hive::LocalMachine, "Software\\TRZ\\Paths");
    if (key.ok())
        if (auto dir = key->QueryString("DriveC"); dir.ok() && !dir->empty())
            return *dir;
    return settings::XdgBaseFolder("XDG_DATA_HOME", ".local/share") + "/TRZ/c";
}

Result<std::string> MapDrivePath(std::string_view windowsPath)
{
    const auto refuse = [&] {
        return Status::Error(StatusCode::InvalidName,
                             "\"" + std::string(windowsPath) + "\" is not a path on drive c:");
    };
    const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    // Needs "c:" and a separator, at least three characters. An embedded NUL is refused because
    // the result would be cut short when used as a C string.
    if (windowsPath.size() < 3 || (windowsPath[0] != 'c' && windowsPath[0] != 'C') || windowsPath[1] != ':' ||
        !isSeparator(windowsPath[2]) || windowsPath.find('\0') != std::string_view::npos)
        return refuse();

    std::string mapped = DriveFolder();
    std::string_view rest = windowsPath.substr(3);
    while (!rest.empty()) {
        std::size_t end = 0;
        // Each pass takes one name up to the next separator. remove_prefix also skips that
        // separator unless the name ran to the end.
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        const std::string_view name = rest.substr(0, end);
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        // Doubled separators give empty names. With ".", they are dropped: "Logs\\\\.\\a.log"
        // yields "/Logs/a.log".
        if (name.empty() || name == ".")
            continue;
        // ".." is refused even when it would stay inside the folder, as in "c:\\Logs\\..\\a.log".
        if (name == "..")
            return refuse();
        mapped += '/';
        mapped += name;
    }
    // "c:\\" yields the drive folder itself, with no trailing slash.
    return mapped;
}

}  // namespace platform::paths
