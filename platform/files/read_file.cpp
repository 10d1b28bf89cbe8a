#include "platform/files/read_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

Result<std::string> ReadFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Status::System(errno, "cannot open " + path);
    std::string bytes;
    struct stat info {};
    // One read of the size the file has; a file that grows meanwhile (or
    // reports no size, as /proc files do) is read on to its end.
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (true) {
        if (bytes.capacity() == filled)
            bytes.reserve(filled ? filled * 2 : 65536);
        bytes.resize(bytes.capacity());
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return Status::System(error, "cannot read " + path);
        }
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(filled);
    return bytes;
}

}  // namespace platform::files
