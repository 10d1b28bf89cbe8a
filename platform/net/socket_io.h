#pragma once
// Helpers shared by the socket classes; not part of the library's interface.
#include "platform/clock/clock.h"
#include "platform/net/endpoint.h"
#include "platform/status/status.h"

#include <chrono>
#include <utility>

namespace platform::net::detail {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset();

private:
    int fd_ = -1;
};

// A non-blocking IPv4 socket of type (SOCK_STREAM, SOCK_DGRAM), closed on exec.
Result<UniqueFd> openSocket(int type);

Status bindTo(int fd, const Endpoint& local);

// The address and port the system gave fd.
Result<Endpoint> localEndpoint(int fd);

// Waits until fd is ready for events or deadline passes (a deadline already
// past still looks once). 1 when ready, 0 on time-out, -1 with errno. A
// socket waits in the kernel, so deadlines are on the real clock.
int pollUntil(int fd, short events, Clock::Tick deadline);

}  // namespace platform::net::detail
