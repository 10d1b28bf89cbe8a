#include "analyzer/app/capture_connection.h"

#include "analyzer/common/resource_ids.h"
#include "platform/paths/com_map.h"
#include "platform/serial/termios_port.h"

namespace analyzer {

CaptureConnection::CaptureConnection(CaptureState& state, CaptureFrame& frame, const COptions& options)
    : messages_([this](const platform::mfc::Message& m) { engine_->OnMessage(m); }),
      timers_([this](unsigned id) { engine_->OnTimer(id); }),
      captureOptions_(options)
{
    engine_ = std::make_unique<CaptureEngine>(CaptureEngine::Environment{
        state, frame, captureOptions_, messages_, timers_,
        [] { return std::make_shared<platform::serial::TermiosPort>(); },
        [](const std::string& name, std::string& device) {
            auto path = platform::paths::ComDevicePath(name);
            if (!path.ok())
                return false;
            device = path.value();
            return true;
        },
        clock_});

    OnCommand(ID_CONNECT, [this] { engine_->OnConnect(); });
    OnUpdateCommand(ID_CONNECT, [this](platform::mfc::CCmdUI& ui) {
        ui.SetText(engine_->ConnectMenuText());
        ui.SetCheck(engine_->IsConnected());
        ui.Enable(true);
    });
}

CaptureConnection::~CaptureConnection()
{
    engine_.reset();
}

}  // namespace analyzer
