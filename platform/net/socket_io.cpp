/*
 * Gives the socket classes an owning descriptor and calls to make a non-blocking, close-on-exec
 * IPv4 socket, bind it and read its bound address. It also has a poll loop that waits for
 * readiness up to an absolute deadline on the system clock, across early wake-ups and signal
 * interrupts.
 */
#include "socket_io.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net::detail {

void UniqueFd::reset()
{
    // Negative means no descriptor. Reset leaves -1, so a second call closes nothing.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

Result<UniqueFd> openSocket(int type)
{
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Status::FromErrno(errno);
    return UniqueFd(fd);
}

Status bindTo(int fd, const Endpoint& local)
{
    const sockaddr_in& address = local.address();
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Status::FromErrno(errno);
    return Status::Ok();
}

Result<Endpoint> localEndpoint(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return Status::FromErrno(errno);
    return Endpoint(address);
}

int pollUntil(int fd, short events, Clock::Tick deadline)
{
    for (;;) {
        // Rounding up turns 0.4 ms left into a 1 ms wait instead of a zero-wait poll that spins.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SystemClock::Instance().Now());
        // Capped at 2^30 ms so the value fits poll's int timeout. Past the deadline it is 0, for
        // one last look.
        const int wait = left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, wait);
        if (rc > 0)
            return 1;
        // An interrupted poll (EINTR) loops and waits again for the time still left.
        if (rc < 0 && errno != EINTR)
            return -1;
        // A zero result before the deadline means poll woke early and the loop waits again. Only
        // after the deadline is it a time-out.
        if (rc == 0 && SystemClock::Instance().Now() >= deadline)
            return 0;
    }
}

}  // namespace platform::net::detail
