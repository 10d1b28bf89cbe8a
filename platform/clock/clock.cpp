/*
 * Implements the clocks: SystemClock waits for real time, while ManualClock moves only when slept
 * on or advanced. ManualClock keeps its steady tick and its wall time under one mutex.
 */
#include "platform/clock/clock.h"

#include <thread>

namespace platform {

std::uint32_t Clock::MillisecondsSince(Tick start) const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - start).count();
    // Negative spans clamp to 0. The cast keeps 32 bits, so the count wraps after 2^32 ms, about
    // 49.7 days.
    return elapsed < 0 ? 0u : static_cast<std::uint32_t>(elapsed);
}

void Clock::SleepUnless(std::chrono::milliseconds duration, std::condition_variable&,
                        std::unique_lock<std::mutex>& lock, const std::function<bool()>& cut)
{
    // The default checks cut once, then sleeps the whole duration with the lock released so other
    // threads can change what cut reads; it never wakes on the condition variable.
    if (cut())
        return;
    lock.unlock();
    Sleep(duration);
    lock.lock();
}

void SystemClock::Sleep(std::chrono::milliseconds duration)
{
    if (duration.count() > 0)
        std::this_thread::sleep_for(duration);
}

void SystemClock::SleepUnless(std::chrono::milliseconds duration, std::condition_variable& changed,
                              std::unique_lock<std::mutex>& lock, const std::function<bool()>& cut)
{
    // The predicate form rechecks cut after each wake, so spurious wake-ups do not end the sleep
    // early.
    changed.wait_for(lock, duration, cut);
}

SystemClock& SystemClock::Instance()
{
    static SystemClock clock;
    return clock;
}

ManualClock::ManualClock(WallTime wallStart) : wall_(wallStart) {}

Clock::Tick ManualClock::Now() const
{
    std::lock_guard lock(mutex_);
    return tick_;
}

Clock::WallTime ManualClock::WallNow() const
{
    std::lock_guard lock(mutex_);
    return wall_;
}

void ManualClock::Sleep(std::chrono::milliseconds duration)
{
    std::lock_guard lock(mutex_);
    // Every requested sleep is recorded, zero and negative ones too, though only positive ones
    // move the clocks.
    sleeps_.push_back(duration);
    if (duration.count() > 0) {
        tick_ += duration;
        wall_ += duration;
    }
}

void ManualClock::Advance(std::chrono::steady_clock::duration by)
{
    std::lock_guard lock(mutex_);
    tick_ += by;
    wall_ += std::chrono::duration_cast<WallTime::duration>(by);
}

void ManualClock::AdvanceTo(Tick to)
{
    std::lock_guard lock(mutex_);
    if (to > tick_) {
        // The wall time moves by the same span as the tick, converted to the system clock's
        // duration.
        wall_ += std::chrono::duration_cast<WallTime::duration>(to - tick_);
        tick_ = to;
    }
}

void ManualClock::SetWallTime(WallTime wall)
{
    std::lock_guard lock(mutex_);
    wall_ = wall;
}

std::vector<std::chrono::milliseconds> ManualClock::Sleeps() const
{
    std::lock_guard lock(mutex_);
    return sleeps_;
}

}  // namespace platform
