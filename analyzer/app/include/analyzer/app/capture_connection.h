#pragma once
// The capture engine as this program runs it: serial ports opened through
// termios by their COM names, the connection settings from the options, the
// steady clock, and a message window and timers that bring the engine its
// messages, repeated sending and break ends on the user-interface thread;
// the main frame's own timer brings it the 370 ms poll. Handles the Connect
// command, which binds the inline filter chosen in the options first.
#include "analyzer/app/options_capture_options.h"
#include "analyzer/app/qt_socket_watcher.h"
#include "analyzer/capture/capture_engine.h"
#include "analyzer/plugins/inline_filter_host.h"
#include "platform/mfc/command.h"
#include "platform/mfc/qt/qt_messages.h"
#include "platform/clock/clock.h"

#include <memory>

namespace analyzer {

class CaptureConnection : public platform::mfc::CCmdTarget, private trz::plugins::InlineFilterTarget {
public:
    // All four must outlive the connection; the frame is told what the
    // engine reports. appKey opens the program's settings key, below which
    // each inline filter gets its own.
    // portIndexOf and hogHooks serve the replacement driver's monitors.
    CaptureConnection(CaptureState& state, CaptureFrame& frame, const COptions& options,
                      const trz::plugins::FilterCatalog& filters, trz::plugins::InlineFilterHost::AppKey appKey,
                      TrqMonMonitor::PortIndexer portIndexOf, HogThread::Hooks hogHooks);
    ~CaptureConnection() override;
    CaptureConnection(const CaptureConnection&) = delete;
    CaptureConnection& operator=(const CaptureConnection&) = delete;

    CaptureEngine& Engine() { return *engine_; }
    trz::plugins::InlineFilterHost& InlineFilters() { return *inlineHost_; }

    // Binds the inline filter named in the options and asks it to show its
    // settings; false when none is bound or it declined.
    bool ShowInlineFilterProperties();

private:
    class KeyHook;
    void Connect();
    bool QueueTransmitData(const uint8_t* data, uint32_t length) override;
    bool AddInlineFilterData(const uint8_t* data, uint32_t length, uint32_t attribute, uint32_t timeLow,
                             uint32_t timeHigh) override;

    // Outlives the engine, which stops it.
    HogThread hog_;
    platform::mfc::QtMessageWindow messages_;
    platform::mfc::QtTimers timers_;
    platform::SystemClock clock_;
    QtSocketWatcher socketWatcher_;
    COptionsCaptureOptions captureOptions_;
    const COptions& options_;
    std::unique_ptr<CaptureEngine> engine_;
    // Unloaded before the engine goes: a plug-in's last words reach it.
    std::unique_ptr<trz::plugins::InlineFilterHost> inlineHost_;
    std::unique_ptr<KeyHook> keyHook_;
};

}  // namespace analyzer
