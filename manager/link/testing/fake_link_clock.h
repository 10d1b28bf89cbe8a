#pragma once
// The link's clock read from the fake serial port's clock, so that the time a
// FakePort lets pass is the time the link sees.
#include "platform/serial/clock.h"
#include "platform/vcl/clock.h"

namespace dvq::link::testing {

class FakeLinkClock final : public platform::vcl::Clock {
public:
    explicit FakeLinkClock(platform::serial::FakeClock& serial) : serial_(serial) {}
    Tick Now() const override { return serial_.now(); }
    WallTime WallNow() const override { return WallTime{} + (serial_.now().time_since_epoch()); }
    void Sleep(std::chrono::milliseconds duration) override { serial_.advance(duration); }

private:
    platform::serial::FakeClock& serial_;
};

}  // namespace dvq::link::testing
