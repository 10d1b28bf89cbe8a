#pragma once
// The capture engine as this program runs it: serial ports opened through
// termios by their COM names, the connection settings from the options, the
// steady clock, and a message window and timers that bring the engine its
// messages, repeated sending and break ends on the user-interface thread;
// the main frame's own timer brings it the 370 ms poll. Handles the Connect
// command.
#include "analyzer/app/options_capture_options.h"
#include "analyzer/capture/capture_engine.h"
#include "platform/mfc/command.h"
#include "platform/mfc/qt/qt_messages.h"
#include "platform/clock/clock.h"

#include <memory>

namespace analyzer {

class CaptureConnection : public platform::mfc::CCmdTarget {
public:
    // All three must outlive the connection; the frame is told what the
    // engine reports.
    CaptureConnection(CaptureState& state, CaptureFrame& frame, const COptions& options);
    ~CaptureConnection() override;
    CaptureConnection(const CaptureConnection&) = delete;
    CaptureConnection& operator=(const CaptureConnection&) = delete;

    CaptureEngine& Engine() { return *engine_; }

private:
    platform::mfc::QtMessageWindow messages_;
    platform::mfc::QtTimers timers_;
    platform::SystemClock clock_;
    COptionsCaptureOptions captureOptions_;
    std::unique_ptr<CaptureEngine> engine_;
};

}  // namespace analyzer
