#pragma once
// A folder of its own for a fuzz target's files, made at the first call of
// the process (a process runs one target) and named after it: in
// $TMPDIR when it is set, else in /dev/shm where there is one (the saves
// sync each file, which a disk makes slow), else in /tmp.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace fuzz_support {

inline const std::string& FuzzFolder(const char* target)
{
    static const std::string folder = [target] {
        const char* tmp = std::getenv("TMPDIR");
        struct stat shm {};
        const bool shmFolder = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode);
        const std::string base = tmp && *tmp ? tmp : shmFolder ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/" + target + ".XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

// The bytes as a file of that name in the target's folder; its path.
inline std::string WriteFuzzFile(const char* target, const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzFolder(target) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        std::abort();
    return path;
}

}  // namespace fuzz_support
