#pragma once
// The time source of the serial layer and of its callers' time-outs. Real
// code uses SteadyClock; tests inject a FakeClock so that time-outs are
// exact and cost no waiting.
#include <chrono>
#include <mutex>

namespace platform::serial {

class Clock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual time_point now() const = 0;
};

class SteadyClock final : public Clock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
};

// Moves only when told to. FakePort moves it when a read or a wait would
// have waited, by exactly as long as it would have waited.
class FakeClock final : public Clock {
public:
    time_point now() const override;
    void advance(std::chrono::steady_clock::duration by);
    // Moves to `to` when that is later than now; never backwards.
    void advanceTo(time_point to);

private:
    mutable std::mutex mutex_;
    time_point now_{};
};

}  // namespace platform::serial
