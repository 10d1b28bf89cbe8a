#pragma once
// A window timer: OnTimer runs on the user-interface thread every Interval
// milliseconds while Enabled. A new timer is enabled with a 1000 ms interval;
// an interval of 0 never fires. Changing the interval of a running timer
// starts its period anew.
//
// A timer given a clock measures its period on that clock: it ticks only once
// the clock has moved by the interval since the period began, so a test's
// ManualClock holds it until the test moves the clock.
#include "platform/clock/clock.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace platform::vcl {

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr, const platform::Clock* clock = nullptr);

    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // True while the timer actually counts (enabled with a non-zero interval).
    bool Running() const { return timer_.isActive(); }
    // With a clock: ticks now when the clock says the period is over, as the
    // timer's own wake-up does; the clock may have been moved by hand.
    void TickIfDue();

    std::function<void()> OnTimer;

private:
    void Update();
    void Wake();

    QTimer timer_;
    const platform::Clock* clock_ = nullptr;
    platform::Clock::Tick start_{};
    int interval_ = 1000;
    bool enabled_ = true;
};

}  // namespace platform::vcl
