/*
 * A stop flag that can be waited on alongside other descriptors. It wraps an eventfd counter:
 * signal makes the counter non-zero, reset clears it, and isSignalled tests it without changing
 * it.
 */
#include "platform/serial/wake_event.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::serial {

WakeEvent::WakeEvent()
    : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

WakeEvent::~WakeEvent()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void WakeEvent::signal()
{
    // The counter only has to be non-zero; repeated signals add up harmlessly.
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}

void WakeEvent::reset()
{
    std::uint64_t value = 0;
    // Reading an eventfd returns the whole counter and sets it to zero, so one reset clears any
    // number of signals. Being non-blocking, it returns at once when nothing is set.
    [[maybe_unused]] ssize_t n = ::read(fd_, &value, sizeof value);
}

bool WakeEvent::isSignalled() const
{
    pollfd p{fd_, POLLIN, 0};
    // A zero timeout only looks, and consumes nothing.
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

}  // namespace platform::serial
