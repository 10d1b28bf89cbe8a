#pragma once
// The control lines of an open serial port as the Control pane drives them:
// the states the capture engine keeps and its line operations.
#include <chrono>

namespace analyzer {

struct LineStates {
    bool rts = false;
    bool dtr = false;
    bool xoff = false;
    bool breakOn = false;
};

class LineControl {
public:
    virtual ~LineControl() = default;
    // A serial send/receive connection is up: the lines can be driven.
    virtual bool IsSerialConnectionUp() const = 0;
    virtual LineStates GetLineStates() const = 0;
    virtual void SetRts(bool on) = 0;
    virtual void SetDtr(bool on) = 0;
    virtual void SetXoff(bool on) = 0;
    // The engine ends the break after the period and clears its state.
    virtual void StartBreak(std::chrono::milliseconds period) = 0;
};

}  // namespace analyzer
