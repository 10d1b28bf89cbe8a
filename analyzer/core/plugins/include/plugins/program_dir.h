#pragma once
#include <string>

namespace trz::plugins {

// The folder of the running program, from /proc/self/exe; never the current
// folder. Empty when it cannot be read.
std::string ProgramDir();

}  // namespace trz::plugins
