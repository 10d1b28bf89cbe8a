#pragma once
// A child process a test started (a host, a peer, a program on a port),
// killed and reaped when its guard goes: a failed assertion that returns
// early never leaves it running, nor the test program waiting on it (a host
// ends only once no program holds its port).
#include <chrono>
#include <optional>
#include <sys/types.h>

namespace testing_support {

// Whether the process has ended: gone, or a zombie that whoever adopted it
// has not reaped yet (a host started through the service is nobody's child).
bool ProcessEnded(pid_t pid);

class ChildProcess {
public:
    explicit ChildProcess(pid_t pid = -1) : pid_(pid) {}
    ~ChildProcess() { Kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess& operator=(pid_t pid);

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }
    // Its wait status once it has ended within the limit; none (and still
    // running) otherwise.
    std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // SIGTERM; its wait status when it ended within the limit, else it is
    // killed and the answer is none.
    std::optional<int> Stop(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // SIGKILL and reaped at once.
    void Kill();

private:
    pid_t pid_;
};

}  // namespace testing_support
