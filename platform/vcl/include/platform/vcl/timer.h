#pragma once
// A window timer: OnTimer runs on the user-interface thread every Interval
// milliseconds while Enabled. A new timer is enabled with a 1000 ms interval;
// an interval of 0 never fires. Changing the interval of a running timer
// starts its period anew.
#include <QObject>
#include <QTimer>

#include <functional>

namespace platform::vcl {

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr);

    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // True while the timer actually counts (enabled with a non-zero interval).
    bool Running() const { return timer_.isActive(); }

    std::function<void()> OnTimer;

private:
    void Update();

    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = true;
};

}  // namespace platform::vcl
