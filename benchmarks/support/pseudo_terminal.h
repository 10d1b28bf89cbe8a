#pragma once
// A raw pseudo-terminal for the benchmarks: the benchmark holds the master
// and plays the far end of a line; the program under test, or the peer tool
// beside it, opens the slave as its port. The slave stays open here too, so
// that it keeps its raw settings and the master never sees a hang-up between
// the openings of a run.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <poll.h>
#include <span>
#include <stdlib.h>
#include <string>
#include <system_error>
#include <termios.h>
#include <thread>
#include <sys/types.h>
#include <unistd.h>

namespace benchmark_support {

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        char name[128];
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0
            || ::ptsname_r(master_, name, sizeof name) != 0)
            return;
        slavePath_ = name;
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t{};
        if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0)
            return;
        ::cfmakeraw(&t);
        ok_ = ::tcsetattr(slave_, TCSANOW, &t) == 0;
    }
    ~PseudoTerminal()
    {
        for (int fd : {master_, slave_})
            if (fd >= 0)
                ::close(fd);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return ok_; }
    const std::string& slavePath() const { return slavePath_; }
    int master() const { return master_; }

    // Writes every byte into the master in pieces of `piece` bytes, waiting
    // whenever the line is full; false when the line fails or stays full
    // for seconds.
    bool writeAll(std::span<const std::uint8_t> bytes, std::size_t piece) const
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const std::size_t n = std::min(piece, bytes.size() - sent);
            const ssize_t written = ::write(master_, bytes.data() + sent, n);
            if (written > 0) {
                sent += static_cast<std::size_t>(written);
                continue;
            }
            if (written < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            pollfd p{master_, POLLOUT, 0};
            if (::poll(&p, 1, 5000) == 0)
                return false;
        }
        return true;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    bool ok_ = false;
};

// Looks at cond every 100 microseconds, about as soon as an event loop
// would see a posted message, until it holds or `limit` has passed.
template <class Cond>
bool WaitUntil(Cond cond, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end)
            return cond();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Processor time that every thread of a process has used so far, in
// nanoseconds, from the scheduler's figures; 0 when they cannot be read.
inline std::uint64_t ProcessCpuNanoseconds(pid_t pid)
{
    std::uint64_t total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        std::uint64_t ns = 0;
        if (in >> ns)
            total += ns;
    }
    return total;
}

}  // namespace benchmark_support
