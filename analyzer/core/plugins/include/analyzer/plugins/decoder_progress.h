#pragma once
// Progress of the long operations: a decoder run and a capture file's load
// or save. The operation is handed a Progress; the window side supplies the
// display that shows it.
#include <cstdint>

#include "trz_filter.h"

namespace trz::plugins {

class Progress {
public:
    virtual ~Progress() = default;
    // A total of 0 counts as 1.
    virtual void Start(uint32_t total) = 0;
    // Called for every unit done; false when the user cancelled.
    virtual bool Step(uint32_t position) = 0;
    virtual void End() = 0;
};

// Shows nothing and never cancels.
class NoProgress final : public Progress {
public:
    void Start(uint32_t) override {}
    bool Step(uint32_t) override { return true; }
    void End() override {}
};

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

// Progress in thousandths of the total on a display, which is touched only
// when the shown value changes; Esc held asks whether to cancel. After "No"
// it asks again only once Esc has been let go and is held again: the key
// that said "No" is still down when the run goes on.
class DisplayedProgress final : public Progress {
public:
    explicit DisplayedProgress(ProgressDisplay& display) : display_(display) {}
    void Start(uint32_t total) override;
    bool Step(uint32_t position) override;
    void End() override;

private:
    ProgressDisplay& display_;
    uint32_t total_ = 1;
    int shown_ = -1;
    bool declinedWhileHeld_ = false;
};

// The plug-ins' progress functions take no context, so a run binds its
// Progress to them while the plug-ins are loaded. Without a binding they
// show nothing and never cancel.
class ProgressBinding {
public:
    explicit ProgressBinding(Progress& progress);
    ~ProgressBinding();
    ProgressBinding(const ProgressBinding&) = delete;
    ProgressBinding& operator=(const ProgressBinding&) = delete;

private:
    Progress* previous_;
};

// The functions handed to the plug-ins through SetCallbackProgressAddr.
void ProgressStart(uint32_t total);
TrzBool ProgressStep(uint32_t position);
void ProgressEnd();

}  // namespace trz::plugins
