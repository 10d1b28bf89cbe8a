#pragma once
// The id of a process that has ended and been reaped: what a program killed
// half-way leaves in the names of its files (such as its temporary files).
#include <sys/types.h>

namespace testing_support {

pid_t EndedProcessId();

}  // namespace testing_support
