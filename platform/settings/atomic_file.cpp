/*
 * Supports the settings store with two helpers: creating a folder chain and reading a descriptor
 * to its end. MakeFolders recurses up to the first existing ancestor, then creates each missing
 * level on the way back with mode 0700, private to the user. ReadWholeFile appends 64 KiB chunks
 * until read returns 0.
 */
#include "atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::settings::detail {

namespace {

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // Examples: "/a" gives "/", "a/b" gives "a", and "a" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Status MakeFolders(const std::string& folder)
{
    struct stat st {};
    // An existing path must be a folder; a file in its place gives ENOTDIR.
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Status::Ok();
        return Status::System(ENOTDIR, "cannot use folder " + folder);
    }
    const std::string parent = parentOf(folder);
    // For "/" or "." the parent is the path itself, which ends the recursion.
    if (parent != folder) {
        Status status = MakeFolders(parent);
        if (!status.ok())
            return status;
    }
    // EEXIST counts as success: the folder may have appeared between the stat and the mkdir.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Status::System(errno, "cannot create folder " + folder);
    return Status::Ok();
}

Result<std::string> ReadWholeFile(int fd, const std::string& path)
{
    std::string bytes;
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal is retried rather than reported.
            if (errno == EINTR)
                continue;
            return Status::System(errno, "cannot read " + path);
        }
        if (n == 0)
            return bytes;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace platform::settings::detail
