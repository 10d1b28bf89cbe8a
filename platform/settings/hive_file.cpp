#include "hive_file.h"

#include "atomic_file.h"
#include "regedit_format.h"

#include "platform/files/replace_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::settings::detail {

namespace {

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The whole content of path, read only when it is a regular file; st gets
// what the file was when it was read. Opening never waits: a pipe with no
// writer, or a terminal, in the file's place would otherwise hold every
// settings call for ever.
Result<std::string> readRegular(const std::string& path, struct stat& st)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Status::System(errno, "cannot open " + path);
    FileCloser closer{fd};
    if (::fstat(fd, &st) != 0)
        return Status::System(errno, "cannot read " + path);
    if (S_ISDIR(st.st_mode))
        return Status::System(EISDIR, "cannot read " + path);
    if (!S_ISREG(st.st_mode))
        return Status::Error(StatusCode::SystemError, "cannot read " + path + ": not a regular file");
    return ReadWholeFile(fd, path);
}

}  // namespace

bool HiveFile::Signature::operator==(const Signature& o) const
{
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
}

Result<HiveFile::Signature> HiveFile::signatureOf(const std::string& path)
{
    struct stat st {};
    Signature sig;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return sig;
        return Status::System(errno, "cannot read " + path);
    }
    sig.exists = true;
    sig.device = st.st_dev;
    sig.inode = st.st_ino;
    sig.size = st.st_size;
    sig.modified = st.st_mtim;
    return sig;
}

Status HiveFile::refresh(const Report& report)
{
    auto now = signatureOf(path_);
    if (!now.ok())
        return now.status();
    if (seen_ && *seen_ == *now)
        return Status::Ok();
    if (!now->exists) {
        root_ = KeyNode{};
        damaged_ = false;
        seen_ = *now;
        return Status::Ok();
    }
    return load(report);
}

Status HiveFile::load(const Report& report)
{
    struct stat st {};
    auto text = readRegular(path_, st);
    if (!text.ok())
        return text.status();

    ParsedHive parsed = ParseHive(*text, hive_);
    root_ = std::move(parsed.root);
    damaged_ = false;
    if (!parsed.isRegedit && !text->empty()) {
        damaged_ = true;
        if (report)
            report(path_ + ": not a REGEDIT4 file; it is not used, and a copy is kept beside it before it is "
                           "next written");
    }
    for (const auto& line : parsed.broken) {
        damaged_ = true;
        if (report)
            report(path_ + ": line " + std::to_string(line.number) + " skipped (" + line.reason + "): " + line.text);
    }

    Signature sig;
    sig.exists = true;
    sig.device = st.st_dev;
    sig.inode = st.st_ino;
    sig.size = st.st_size;
    sig.modified = st.st_mtim;
    seen_ = sig;
    return Status::Ok();
}

Status HiveFile::keepDamagedCopy(const Report& report)
{
    for (int n = 0;; ++n) {
        const std::string copy = path_ + ".broken" + (n ? "." + std::to_string(n) : std::string());
        // A hard link keeps the very bytes that were read, without copying;
        // where the hive is a symbolic link, to the file it leads to, which
        // the write that follows replaces.
        if (::linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, copy.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (report)
                report(path_ + ": the damaged file is kept as " + copy);
            return Status::Ok();
        }
        if (errno == EEXIST)
            continue;
        // Some file systems have no hard links: copy the bytes instead.
        if (::access(copy.c_str(), F_OK) == 0)
            continue;
        struct stat st {};
        auto bytes = readRegular(path_, st);
        if (!bytes.ok())
            return bytes.status();
        Status status = files::ReplaceFile(copy, *bytes);
        if (status.ok() && report)
            report(path_ + ": the damaged file is kept as " + copy);
        return status;
    }
}

Status HiveFile::commit(KeyNode root, const Report& report)
{
    Status status = MakeFolders(folderOf(path_));
    if (!status.ok())
        return status;
    if (damaged_ && seen_ && seen_->exists) {
        status = keepDamagedCopy(report);
        if (!status.ok())
            return status;
        damaged_ = false;
    }
    status = files::ReplaceFile(path_, SerializeHive(root, hive_));
    if (!status.ok())
        return status;
    root_ = std::move(root);
    auto sig = signatureOf(path_);
    // Unknown means "read it again next time", which is always safe.
    if (sig.ok())
        seen_ = *sig;
    else
        seen_.reset();
    return Status::Ok();
}

}  // namespace platform::settings::detail
