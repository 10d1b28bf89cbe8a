#pragma once
// The links a driver's host publishes in the runtime folder (its ports) lead
// through the host's own view of the file system, /proc/<pid>/root/...:
// they lead somewhere only while that process runs. A program that opens one
// after the host has ended (killed, crashed) finds nothing, never what the
// system has given the same name since, such as the number of a
// pseudo-terminal that another terminal session took.
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform::devices {

// The link target that leads to the absolute path while process pid runs.
std::string PathThroughProcess(pid_t pid, const std::string& path);
// The process a target of that form leads through; none for any other.
std::optional<pid_t> ProcessOfPath(const std::string& target);

}  // namespace platform::devices
