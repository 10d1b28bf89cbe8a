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
    return slash == 0 ? "/" : path.substr(0, slash);
}

Status writeAll(int fd, std::string_view bytes, const std::string& path)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::System(errno, "cannot write " + path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return Status::Ok();
}

}  // namespace

std::string TemporaryPathFor(const std::string& path)
{
    // One name per process: within a process the store's lock keeps writers
    // apart, and two processes never share a temporary file.
    return path + "." + std::to_string(::getpid()) + ".tmp";
}

Status ReplaceFile(const std::string& path, std::string_view bytes)
{
    const std::string temp = TemporaryPathFor(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return Status::System(errno, "cannot create " + temp);
    Status status = writeAll(fd, bytes, temp);
    if (status.ok() && ::fsync(fd) != 0)
        status = Status::System(errno, "cannot flush " + temp);
    if (::close(fd) != 0 && status.ok())
        status = Status::System(errno, "cannot close " + temp);
    if (status.ok() && ::rename(temp.c_str(), path.c_str()) != 0)
        status = Status::System(errno, "cannot rename " + temp + " to " + path);
    if (!status.ok()) {
        ::unlink(temp.c_str());
        return status;
    }
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Status::Ok();
}

Status MakeFolders(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Status::Ok();
        return Status::System(ENOTDIR, "cannot use folder " + folder);
    }
    const std::string parent = parentOf(folder);
    if (parent != folder) {
        Status status = MakeFolders(parent);
        if (!status.ok())
            return status;
    }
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
