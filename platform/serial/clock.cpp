/*
 * Implements a settable clock whose reads and moves share one mutex, so threads may use it
 * together; advanceTo never moves time backwards.
 */
#include "platform/serial/clock.h"

namespace platform::serial {

FakeClock::time_point FakeClock::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void FakeClock::advance(std::chrono::steady_clock::duration by)
{
    std::lock_guard lock(mutex_);
    now_ += by;
}

void FakeClock::advanceTo(time_point to)
{
    std::lock_guard lock(mutex_);
    if (to > now_)
        now_ = to;
}

}  // namespace platform::serial
