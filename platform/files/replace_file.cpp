#include "platform/files/replace_file.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

namespace {

// The kernel's own limit on links followed in one path.
constexpr int kMaxLinks = 40;

constexpr std::string_view kTemporarySuffix = ".tmp";

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

// The process that wrote the temporary file `name` for the file `base`, when
// name is exactly what TemporaryPathFor gives: base, ".", the process id in
// decimal as getpid() prints it, ".tmp". Anything else is not ours.
std::optional<pid_t> temporaryOwner(std::string_view name, std::string_view base)
{
    if (!name.starts_with(base))
        return std::nullopt;
    name.remove_prefix(base.size());
    if (name.size() <= 1 + kTemporarySuffix.size() || name.front() != '.' || !name.ends_with(kTemporarySuffix))
        return std::nullopt;
    const std::string_view digits = name.substr(1, name.size() - 1 - kTemporarySuffix.size());
    if (digits.front() == '0')
        return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    long long pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || end != digits.data() + digits.size() || pid > INT_MAX)
        return std::nullopt;
    return static_cast<pid_t>(pid);
}

// A process that is gone can no longer be writing its temporary file. One
// that exists, under any user, may still be saving the same file.
bool hasEnded(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the temporary files of target left by saves that were killed
// half-way. Only regular files with exactly our name pattern go.
void removeLeftovers(const std::string& target)
{
    DIR* folder = ::opendir(parentOf(target).c_str());
    if (!folder)
        return;
    const std::string base = nameOf(target);
    const int fd = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        const auto owner = temporaryOwner(entry->d_name, base);
        if (!owner || *owner == ::getpid() || !hasEnded(*owner))
            continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(folder);
}

}  // namespace

std::string TemporaryPathFor(const std::string& path)
{
    return path + "." + std::to_string(::getpid()) + std::string(kTemporarySuffix);
}

Result<std::string> SaveTarget(const std::string& path)
{
    std::string current = path;
    for (int followed = 0;; ++followed) {
        struct stat st {};
        // A missing file, or one we cannot look at, is saved under its own
        // name; the save itself then reports what is wrong.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (followed == kMaxLinks)
            return Status::System(ELOOP, "cannot follow the link " + path);
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target);
        if (n < 0)
            return failure("cannot read the link " + current);
        if (static_cast<std::size_t>(n) == sizeof target)
            return Status::System(ENAMETOOLONG, "cannot read the link " + current);
        // A relative link is relative to the folder that holds it.
        const std::string next(target, static_cast<std::size_t>(n));
        const auto slash = current.find_last_of('/');
        const bool absolute = !next.empty() && next.front() == '/';
        current = absolute || slash == std::string::npos ? next : current.substr(0, slash + 1) + next;
    }
}

Status ReplaceFile(const std::string& path, std::string_view bytes)
{
    // Renaming over a symbolic link would replace the link itself: the new
    // content goes where the link leads, and the link stays.
    const auto resolved = SaveTarget(path);
    if (!resolved.ok())
        return resolved.status();
    const std::string& target = *resolved;
    const std::string temp = TemporaryPathFor(target);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return failure("cannot create " + temp);
    Status result;
    // A replaced file keeps who may read it: a private file stays private.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0)
        result = failure("cannot set the permissions of " + temp);
    if (result.ok() && !writeAll(fd, bytes))
        result = failure("cannot write " + temp);
    if (result.ok() && ::fsync(fd) != 0)
        result = failure("cannot flush " + temp);
    if (::close(fd) != 0 && result.ok())
        result = failure("cannot close " + temp);
    if (result.ok() && ::rename(temp.c_str(), target.c_str()) != 0)
        result = failure("cannot rename " + temp + " to " + target);
    if (!result.ok()) {
        ::unlink(temp.c_str());
        return result;
    }
    removeLeftovers(target);
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(parentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return result;
}

}  // namespace platform::files
