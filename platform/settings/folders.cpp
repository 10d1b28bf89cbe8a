/*
 * Works out where settings live. TRZ_CONFIG_DIR wins if it is set and non-empty. Otherwise the
 * folder is XDG_CONFIG_HOME/TRZ when that variable is absolute, or the home folder's .config/TRZ.
 */
#include "platform/settings/folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform::settings {

namespace {

std::string homeFolder()
{
    // HOME is used first, then the password database, then "/" as a last resort.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

}  // namespace

std::string XdgBaseFolder(const char* xdgVariable, std::string_view belowHome)
{
    // A relative value is invalid under the XDG rules and is ignored.
    if (const char* value = std::getenv(xdgVariable); value && value[0] == '/')
        return value;
    return homeFolder() + "/" + std::string(belowHome);
}

std::string ConfigFolder()
{
    if (const char* dir = std::getenv("TRZ_CONFIG_DIR"); dir && *dir)
        return dir;
    return XdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/TRZ";
}

}  // namespace platform::settings
