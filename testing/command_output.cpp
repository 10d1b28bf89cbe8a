/*
 * Runs the command through popen, gathers its whole standard output in 4096-byte reads, and
 * returns empty when it cannot start or exits with a nonzero status.
 */
#include "testing/command_output.h"

#include <cstdio>

namespace testing_support {

std::string CommandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    return pclose(pipe) == 0 ? output : std::string();
}

}  // namespace testing_support
