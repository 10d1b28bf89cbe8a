#pragma once
// When a read or a write has to give up, under the time-outs of timeouts.h.
// Shared by every Port so that they all count time the same way.
#include "platform/clock/clock.h"
#include "platform/serial/timeouts.h"

#include <cstddef>
#include <optional>

namespace platform::serial::detail {

class ReadDeadline {
public:
    using time_point = Clock::Tick;
    using duration = std::chrono::steady_clock::duration;

    ReadDeadline(time_point start, std::optional<duration> total, std::optional<duration> interval);
    static ReadDeadline forRead(time_point start, const Timeouts& timeouts, std::size_t count);
    static ReadDeadline forWrite(time_point start, const Timeouts& timeouts, std::size_t count);

    // Bytes came at `at`: the interval limit counts from here.
    void bytesArrived(time_point at) { lastArrival_ = at; }
    // The moment to give up if nothing more comes; nullopt: never.
    std::optional<time_point> end() const;

private:
    std::optional<time_point> totalEnd_;
    std::optional<duration> interval_;
    std::optional<time_point> lastArrival_;
};

}  // namespace platform::serial::detail
