#pragma once
// The analyzer's command-line words for the monitor drivers. Each word may
// carry one leading '-' or '/' and is compared without case; the first
// argument that is one of them acts and ends the program.
#include <string>
#include <vector>

namespace analyzer {

enum class DriverWord { None, InstallTrzmon, InstallTrqmon, UninstallDrivers };

// arguments[0] is the program.
DriverWord FindDriverWord(const std::vector<std::string>& arguments);

// The capture file the shell asks to open: the first argument after the
// program that is not a switch ("-..."); empty for none. A leading '/'
// starts a path here, not a switch.
std::string ShellFileArgument(const std::vector<std::string>& arguments);

}  // namespace analyzer
