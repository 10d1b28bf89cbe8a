/*
 * Wraps a QTimer whose timeout calls OnTimer. When a clock is given, the QTimer only wakes the
 * object, and a tick comes once that clock has moved by the interval since the period began, so a
 * manual clock decides when ticks happen.
 */
#include "platform/vcl/timer.h"

#include <chrono>

namespace platform::vcl {

TTimer::TTimer(QObject* parent, const platform::Clock* clock) : QObject(parent), clock_(clock)
{
    connect(&timer_, &QTimer::timeout, this, [this] { Wake(); });
    Update();
}

void TTimer::SetInterval(int milliseconds)
{
    // Negative values clamp to zero, which Update treats as stopped.
    interval_ = milliseconds < 0 ? 0 : milliseconds;
    Update();
}

void TTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Update();
}

void TTimer::Update()
{
    // Every setting change restarts the period; the timer runs again only when enabled with a
    // positive interval.
    timer_.stop();
    if (enabled_ && interval_ > 0) {
        if (clock_)
            start_ = clock_->Now();
        timer_.start(interval_);
    }
}

void TTimer::Wake()
{
    if (!clock_) {
        if (OnTimer)
            OnTimer();
        return;
    }
    // Rounded up, so a remainder of 0.4 ms sleeps 1 ms rather than ticking early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(start_ + std::chrono::milliseconds(interval_) -
                                                                    clock_->Now());
    if (left.count() > 0) {
        // Woken before the clock says the period is over: sleep the rest.
        timer_.start(int(left.count()));
        return;
    }
    TickIfDue();
}

void TTimer::TickIfDue()
{
    if (!clock_ || !timer_.isActive() || clock_->Now() - start_ < std::chrono::milliseconds(interval_))
        return;
    // The next period begins now; OnTimer may change or stop it.
    start_ = clock_->Now();
    // Restores the full interval after Wake shortened the QTimer to the rest of a period.
    if (timer_.interval() != interval_)
        timer_.start(interval_);
    if (OnTimer)
        OnTimer();
}

}  // namespace platform::vcl
