#pragma once
// One hive and its file: the tree as last read, read again when the file
// changed on disk, and written through on every change. A damaged file is
// reported once and kept as a copy before the first write replaces it.
#include "key_tree.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform::settings::detail {

using Report = std::function<void(const std::string&)>;

class HiveFile {
public:
    HiveFile(Hive hive, std::string path) : hive_(hive), path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // Reads the file when it is new or changed since the last read.
    Status refresh(const Report& report);
    const KeyNode& root() const { return root_; }

    // Writes root as the new content; on success it becomes the tree.
    Status commit(KeyNode root, const Report& report);

private:
    // What tells one version of the file from another: a rename gives a new
    // inode, an edit in place a new time or size.
    struct Signature {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::timespec modified{};
        bool operator==(const Signature& o) const;
    };

    Status load(const Report& report);
    Status keepDamagedCopy(const Report& report);
    static Result<Signature> signatureOf(const std::string& path);

    Hive hive_;
    std::string path_;
    std::optional<Signature> seen_;
    KeyNode root_;
    bool damaged_ = false;  // the file on disk holds what the tree lacks
};

}  // namespace platform::settings::detail
