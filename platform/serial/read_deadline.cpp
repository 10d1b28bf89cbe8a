/*
 * Turns Timeouts into the moment one read or write gives up: a total end fixed at construction
 * and, for reads only, an interval end that moves with each bytesArrived call; end() returns the
 * earlier of the two, or nullopt when neither is set.
 */
#include "read_deadline.h"

#include <algorithm>

namespace platform::serial::detail {

namespace {

std::optional<ReadDeadline::duration> totalLimit(std::chrono::milliseconds multiplier,
                                                 std::chrono::milliseconds constant,
                                                 std::size_t count)
{
    if (multiplier.count() == 0 && constant.count() == 0)
        return std::nullopt;
    // Example: multiplier 2ms, constant 100ms and 50 bytes give 2ms * 50 + 100ms = 200ms after
    // start.
    return multiplier * static_cast<long long>(count) + constant;
}

}  // namespace

ReadDeadline::ReadDeadline(time_point start, std::optional<duration> total,
                           std::optional<duration> interval)
    : interval_(interval)
{
    if (total)
        totalEnd_ = start + *total;
}

ReadDeadline ReadDeadline::forRead(time_point start, const Timeouts& t, std::size_t count)
{
    std::optional<duration> interval;
    if (t.readInterval.count() > 0)
        interval = t.readInterval;
    return ReadDeadline(start, totalLimit(t.readTotalMultiplier, t.readTotalConstant, count),
                        interval);
}

ReadDeadline ReadDeadline::forWrite(time_point start, const Timeouts& t, std::size_t count)
{
    return ReadDeadline(start, totalLimit(t.writeTotalMultiplier, t.writeTotalConstant, count),
                        std::nullopt);
}

std::optional<ReadDeadline::time_point> ReadDeadline::end() const
{
    std::optional<time_point> end = totalEnd_;
    // The interval counts only from a first arrival, so the wait for the first byte is bounded by
    // the total alone. Example: total end at 500ms, last byte at 420ms, interval 50ms gives 470ms.
    if (interval_ && lastArrival_) {
        const time_point gapEnd = *lastArrival_ + *interval_;
        end = end ? std::min(*end, gapEnd) : gapEnd;
    }
    return end;
}

}  // namespace platform::serial::detail
