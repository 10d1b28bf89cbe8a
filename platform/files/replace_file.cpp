#include "platform/files/replace_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

namespace {

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

Status failure(std::string_view what) { return Status::System(errno ? errno : EIO, what); }

}  // namespace

std::string TemporaryPathFor(const std::string& path)
{
    return path + "." + std::to_string(::getpid()) + ".tmp";
}

Status ReplaceFile(const std::string& path, std::string_view bytes)
{
    const std::string temp = TemporaryPathFor(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return failure("cannot create " + temp);
    Status result;
    // A replaced file keeps who may read it: a private file stays private.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0)
        result = failure("cannot set the permissions of " + temp);
    if (result.ok() && !writeAll(fd, bytes))
        result = failure("cannot write " + temp);
    if (result.ok() && ::fsync(fd) != 0)
        result = failure("cannot flush " + temp);
    if (::close(fd) != 0 && result.ok())
        result = failure("cannot close " + temp);
    if (result.ok() && ::rename(temp.c_str(), path.c_str()) != 0)
        result = failure("cannot rename " + temp + " to " + path);
    if (!result.ok()) {
        ::unlink(temp.c_str());
        return result;
    }
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return result;
}

}  // namespace platform::files
