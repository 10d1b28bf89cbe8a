/*
 * Finds the running program's folder by reading the /proc/self/exe link, giving an empty string
 * when reading fails.
 */
#include "plugins/program_dir.h"

#include <filesystem>
#include <system_error>

namespace trz::plugins {

std::string ProgramDir()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return exe.parent_path().string();
}

}  // namespace trz::plugins
