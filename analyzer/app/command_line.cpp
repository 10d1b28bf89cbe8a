/*
 * Scans the arguments after the program name for a driver word or for a file the shell asks to
 * open.
 */
#include "analyzer/app/command_line.h"

#include <algorithm>
#include <cctype>

namespace analyzer {

DriverWord FindDriverWord(const std::vector<std::string>& arguments)
{
    // Starting at 1 skips the program; the first match wins, so "/InstallDriverTrzmon
    // -UninstallDrivers" answers InstallTrzmon.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string word = arguments[i];
        // Only one leading sign is stripped: "--uninstalldrivers" keeps a '-' and matches nothing.
        if (!word.empty() && (word.front() == '-' || word.front() == '/'))
            word.erase(0, 1);
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (word == "installdrivertrzmon")
            return DriverWord::InstallTrzmon;
        if (word == "installdrivertrqmon")
            return DriverWord::InstallTrqmon;
        if (word == "uninstalldrivers")
            return DriverWord::UninstallDrivers;
    }
    return DriverWord::None;
}

std::string ShellFileArgument(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (!arguments[i].empty() && arguments[i].front() != '-')
            return arguments[i];
    return {};
}

}  // namespace analyzer
