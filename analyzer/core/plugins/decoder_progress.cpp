#include "analyzer/plugins/decoder_progress.h"

namespace trz::plugins {
namespace {

ProgressDisplay* g_display = nullptr;
uint32_t g_total = 1;
int g_shown = -1;

}  // namespace

ActiveProgress::ActiveProgress(ProgressDisplay& display) : previous_(g_display) { g_display = &display; }
ActiveProgress::~ActiveProgress() { g_display = previous_; }

void ProgressStart(uint32_t total)
{
    g_total = total == 0 ? 1 : total;
    g_shown = 0;
    if (g_display != nullptr) {
        g_display->open();
        g_display->setValue(0);
    }
}

// A plug-in calls this for every unit it decodes; the display is touched
// only when the shown value changes.
TrzBool ProgressStep(uint32_t position)
{
    const int value = static_cast<int>(uint64_t(position) * 1000 / g_total);
    if (value == g_shown)
        return true;
    g_shown = value;
    if (g_display == nullptr)
        return true;
    g_display->setValue(value);
    if (g_display->escapeHeld() && g_display->confirmCancel())
        return false;
    return true;
}

void ProgressEnd()
{
    if (g_display != nullptr)
        g_display->close();
}

}  // namespace trz::plugins
