#include "analyzer/plugins/decoder_progress.h"

namespace trz::plugins {
namespace {

// Set only while a run has its plug-ins loaded.
Progress* g_bound = nullptr;

}  // namespace

void DisplayedProgress::Start(uint32_t total)
{
    total_ = total == 0 ? 1 : total;
    shown_ = 0;
    declinedWhileHeld_ = false;
    display_.open();
    display_.setValue(0);
}

// A plug-in calls this for every unit it decodes; the display is touched
// only when the shown value changes.
bool DisplayedProgress::Step(uint32_t position)
{
    const int value = static_cast<int>(uint64_t(position) * 1000 / total_);
    if (value == shown_)
        return true;
    shown_ = value;
    display_.setValue(value);
    if (!display_.escapeHeld()) {
        declinedWhileHeld_ = false;
        return true;
    }
    if (declinedWhileHeld_)
        return true;
    if (display_.confirmCancel())
        return false;
    declinedWhileHeld_ = true;
    return true;
}

void DisplayedProgress::End() { display_.close(); }

ProgressBinding::ProgressBinding(Progress& progress) : previous_(g_bound) { g_bound = &progress; }
ProgressBinding::~ProgressBinding() { g_bound = previous_; }

void ProgressStart(uint32_t total)
{
    if (g_bound != nullptr)
        g_bound->Start(total);
}

TrzBool ProgressStep(uint32_t position) { return g_bound == nullptr || g_bound->Step(position); }

void ProgressEnd()
{
    if (g_bound != nullptr)
        g_bound->End();
}

}  // namespace trz::plugins
