#pragma once
// What a shell command writes on its standard output, for tests that check
// their results with a tool of the system; empty when it could not run or
// ended with a failure.
#include <string>

namespace testing_support {

std::string CommandOutput(const std::string& command);

}  // namespace testing_support
