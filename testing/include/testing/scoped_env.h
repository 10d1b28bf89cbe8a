#pragma once
// Test isolation: a temporary folder that is removed afterwards, and an
// environment variable set for the lifetime of an object.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Maps COM1..COM32 for the process: the given ports to their lines, every
// other port to a device that does not exist, so a test never touches the
// machine's own lines.
void MapOnlyPorts(std::vector<std::unique_ptr<ScopedEnv>>& env, const std::map<int, std::string>& lines);

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace testing_support
