#pragma once
// No process a test started stays behind it: every process that runs with
// XDG_RUNTIME_DIR set to the test's own runtime folder (a monitor host the
// test started, by hand or through the service, and whatever else it
// started there) is killed when the sweep goes, and also when the test
// program ends in any other way, a crash or a kill at its time-out
// included. A watcher outside the test program's process tree, which a
// test runner that ends the program and its children does not reach, waits
// for the program's end for that.
#include <string>

namespace testing_support {

class RuntimeSweep {
public:
    // Set XDG_RUNTIME_DIR to folder before starting anything that should
    // be swept.
    explicit RuntimeSweep(const std::string& folder);
    // Kills what runs there and returns once the watcher has.
    ~RuntimeSweep();
    RuntimeSweep(const RuntimeSweep&) = delete;
    RuntimeSweep& operator=(const RuntimeSweep&) = delete;

private:
    // Held by the test program alone: its close, at the sweep or at the
    // program's end, starts the watcher's sweep.
    int end_ = -1;
    // Ends (reads as closed) once the watcher has swept.
    int swept_ = -1;
};

}  // namespace testing_support
