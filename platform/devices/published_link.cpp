/*
 * Builds and parses link targets of the form /proc/<pid>/root<path>, which resolve only while that
 * process runs.
 */
#include "platform/devices/published_link.h"

#include <charconv>

namespace platform::devices {

namespace {

constexpr std::string_view kProc = "/proc/";
constexpr std::string_view kRoot = "/root/";

}  // namespace

std::string PathThroughProcess(pid_t pid, const std::string& path)
{
    // The path is appended right after "/root": pid 42 and /dev/pts/3 give
    // /proc/42/root/dev/pts/3.
    return std::string(kProc) + std::to_string(pid) + "/root" + path;
}

std::optional<pid_t> ProcessOfPath(const std::string& target)
{
    const std::string_view text(target);
    if (!text.starts_with(kProc))
        return std::nullopt;
    const char* digits = text.data() + kProc.size();
    const char* end = text.data() + text.size();
    pid_t pid = 0;
    const auto [after, error] = std::from_chars(digits, end, pid);
    // Rejects missing digits, overflow, a pid of zero or below, and anything after the digits
    // other than /root/.
    if (error != std::errc() || after == digits || pid <= 0 ||
        !std::string_view(after, static_cast<std::size_t>(end - after)).starts_with(kRoot))
        return std::nullopt;
    return pid;
}

}  // namespace platform::devices
