#pragma once
// The host's progress functions that decoder plug-ins call during a run. They
// drive the progress display that is active at the time, which the window
// side supplies.
#include <cstdint>

#include "trz_filter.h"

namespace trz::plugins {

class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void open() = 0;
    virtual void setValue(int value) = 0;  // 0 to 1000
    virtual void close() = 0;
    // Whether the Esc key is held right now.
    virtual bool escapeHeld() = 0;
    // Asks "Cancel Operation ?" (Yes, No; No the default); true for Yes.
    virtual bool confirmCancel() = 0;
};

// Makes display the one the progress functions drive, for its lifetime.
class ActiveProgress {
public:
    explicit ActiveProgress(ProgressDisplay& display);
    ~ActiveProgress();
    ActiveProgress(const ActiveProgress&) = delete;
    ActiveProgress& operator=(const ActiveProgress&) = delete;

private:
    ProgressDisplay* previous_;
};

// Plain functions for the plug-ins. Without an active display they count
// silently and never cancel.
void ProgressStart(uint32_t total);
TrzBool ProgressStep(uint32_t position);
void ProgressEnd();

}  // namespace trz::plugins
