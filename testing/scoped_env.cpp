/*
 * Test helpers that undo themselves: TempDir makes a unique folder under the system temp path and
 * removes it with everything in it when destroyed, and ScopedEnv sets a variable, then restores
 * its earlier value or unsets it when destroyed.
 */
#include "testing/scoped_env.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "trz-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX of templ in place, which is why the string's own buffer is
    // passed.
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name))
{
    // An unset variable leaves old_ empty, so the destructor unsets it instead of restoring an
    // empty value.
    if (const char* v = std::getenv(name_.c_str()))
        old_ = v;
    setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void MapOnlyPorts(std::vector<std::unique_ptr<ScopedEnv>>& env, const std::map<int, std::string>& lines)
{
    // TRZ_COM1 to TRZ_COM32 each get the mapped line, or else a path that does not exist; every
    // guard is kept in env, so all 32 are restored together.
    for (int n = 1; n <= 32; ++n) {
        const auto line = lines.find(n);
        env.push_back(std::make_unique<ScopedEnv>("TRZ_COM" + std::to_string(n),
                                                  line != lines.end() ? line->second : "/nonexistent/trz-test-port"));
    }
}

}  // namespace testing_support
