#include "platform/vcl/timer.h"

namespace platform::vcl {

TTimer::TTimer(QObject* parent) : QObject(parent)
{
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (OnTimer)
            OnTimer();
    });
    Update();
}

void TTimer::SetInterval(int milliseconds)
{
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
    timer_.stop();
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
}

}  // namespace platform::vcl
