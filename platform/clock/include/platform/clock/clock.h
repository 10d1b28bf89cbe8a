#pragma once
// The one time source of the programs: a tick count for time-outs, the wall
// clock for what the windows show, and a sleep. Real code uses SystemClock;
// tests inject a ManualClock so that time-outs and periods are exact and cost
// no real time. No Qt.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace platform {

class Clock {
public:
    using Tick = std::chrono::steady_clock::time_point;
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;
    virtual Tick Now() const = 0;
    virtual WallTime WallNow() const = 0;
    // Blocks the calling thread for `duration` (0 or less returns at once).
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
    // A sleep that cut() ends early: none at all when it holds already, and
    // the real clock wakes when it comes to hold while `changed` is notified.
    // `lock` holds the mutex that guards what cut() reads. A clock whose time
    // only moves when slept on passes the whole duration in one Sleep.
    virtual void SleepUnless(std::chrono::milliseconds duration, std::condition_variable& changed,
                             std::unique_lock<std::mutex>& lock, const std::function<bool()>& cut);

    // The milliseconds since `start`, as the managers' 32-bit tick counts.
    std::uint32_t MillisecondsSince(Tick start) const;
};

class SystemClock final : public Clock {
public:
    Tick Now() const override { return std::chrono::steady_clock::now(); }
    WallTime WallNow() const override { return std::chrono::system_clock::now(); }
    void Sleep(std::chrono::milliseconds duration) override;
    void SleepUnless(std::chrono::milliseconds duration, std::condition_variable& changed,
                     std::unique_lock<std::mutex>& lock, const std::function<bool()>& cut) override;

    // The one real clock of the process.
    static SystemClock& Instance();
};

// Moves only when told to, or when someone sleeps on it: Sleep returns at once
// and moves the clock forward by the duration. Every sleep is recorded. The
// wall time moves with the tick count. FakePort moves it when a read or a wait
// would have waited, by exactly as long as it would have waited.
class ManualClock final : public Clock {
public:
    explicit ManualClock(WallTime wallStart = WallTime{});

    Tick Now() const override;
    WallTime WallNow() const override;
    void Sleep(std::chrono::milliseconds duration) override;

    void Advance(std::chrono::steady_clock::duration by);
    // Moves to `to` when that is later than now; never backwards.
    void AdvanceTo(Tick to);
    void SetWallTime(WallTime wall);
    std::vector<std::chrono::milliseconds> Sleeps() const;

private:
    mutable std::mutex mutex_;
    Tick tick_{};
    WallTime wall_;
    std::vector<std::chrono::milliseconds> sleeps_;
};

}  // namespace platform
