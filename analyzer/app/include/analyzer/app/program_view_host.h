#pragma once
// The data views' host as the program runs it: commands through the
// application's command chain, document settings and terminal mode from the
// application's state, typed characters through the capture engine.
#include "analyzer/app/options_capture_options.h"
#include "analyzer/capture/capture_state.h"
#include "analyzer/ui/views/data_view_host.h"
#include "platform/mfc/qt/win_app.h"

#include <functional>

namespace analyzer {

class ProgramViewHost final : public DataViewHost {
public:
    // checksumMenu fills the context menu's checksum submenu (the main
    // frame's); trqmonOpen: the replacement serial driver was opened at
    // the start. Every reference must outlive the host.
    ProgramViewHost(platform::mfc::CWinApp& app, CaptureEngine& engine, const CaptureState& state,
                    const COptions& options, const DocumentFlags& flags, bool trqmonOpen,
                    std::function<void(QMenu&)> checksumMenu);

    void RouteCommand(unsigned id) override { app_.RouteCommand(id); }
    platform::mfc::CCmdUI UpdateCommand(unsigned id) override { return app_.UpdateCommand(id); }
    void BuildChecksumMenu(QMenu& menu) override;
    bool OffersRelativeTimeZero() const override;
    DocumentFlags Flags() const override { return flags_; }
    bool TerminalMode() const override { return state_.terminalMode; }
    CaptureEngine::TypedEcho SendTypedByte(std::uint8_t byte) override { return engine_.SendTypedByte(byte); }

private:
    platform::mfc::CWinApp& app_;
    CaptureEngine& engine_;
    const CaptureState& state_;
    COptionsCaptureOptions options_;
    const DocumentFlags& flags_;
    bool trqmonOpen_;
    std::function<void(QMenu&)> checksumMenu_;
};

}  // namespace analyzer
