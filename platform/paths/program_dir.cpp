/*
 * Finds the running executable's folder by reading the /proc/self/exe link and cutting it at the
 * last slash. readlink writes no terminator, so its length is used directly. A result that fills
 * the buffer may be truncated, so it is refused.
 */
#include "platform/paths/program_dir.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace platform::paths {

platform::Result<std::string> ProgramDir()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n < 0)
        return platform::Status::System(errno, "cannot read /proc/self/exe");
    if (static_cast<std::size_t>(n) == sizeof buf)
        return platform::Status::System(ENAMETOOLONG, "cannot read /proc/self/exe");
    std::string exe(buf, static_cast<std::size_t>(n));
    const auto slash = exe.find_last_of('/');
    if (slash == std::string::npos)
        return platform::Status::System(ENOENT, "cannot read /proc/self/exe");
    // An executable in the root folder gives "/" rather than an empty string.
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

}  // namespace platform::paths
