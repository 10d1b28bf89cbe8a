/*
 * Builds the capture engine with a termios port factory, a COM-name resolver, the clock, the
 * socket watcher and the hog thread, and binds an inline filter host that sees key presses through
 * an application-wide event filter. Messages and timers reach the engine through lambdas that
 * dereference engine_, which is set only in the constructor body. Connect binds the filter named
 * in the options before the engine opens a line other than TCP/UDP. The host calls back into
 * QueueTransmitData and AddInlineFilterData, which forward to the engine. Teardown runs in
 * reverse: key hook, filter host, host target, then engine.
 */
#include "analyzer/app/capture_connection.h"

#include "analyzer/common/resource_ids.h"
#include "platform/paths/com_map.h"
#include "platform/serial/termios_port.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace analyzer {

namespace {
// Message code the filter host receives for every key press; the Qt key and its modifier flags
// travel in the message's two parameters.
constexpr unsigned WM_KEYDOWN = 0x0100;
}

// The application's message hook for the keys: a key pressed with Ctrl in
// terminal mode goes to the view untouched; any other key is offered to the
// bound inline filter, which may keep it. Qt has already matched its
// shortcuts by then.
class CaptureConnection::KeyHook : public QObject {
public:
    KeyHook(trz::plugins::InlineFilterHost& host, const CaptureState& state) : host_(host), state_(state)
    {
        // Installed on the application object, the hook sees events for every object before they
        // are delivered; the destructor removes it only if the application still exists.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~KeyHook() override
    {
        if (auto* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !host_.IsBound())
            return QObject::eventFilter(receiver, event);
        // A key passed on to a parent widget comes here again: it is one
        // message, taken where it is first delivered.
        const QObject* focus = QGuiApplication::focusObject();
        // Returning false lets the event go on to its receiver unfiltered; with no focus object,
        // every receiver is offered the key.
        if (focus != nullptr && receiver != focus)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        platform::mfc::Message message{WM_KEYDOWN, static_cast<std::uintptr_t>(key->key()),
                                       static_cast<std::intptr_t>(key->modifiers().toInt())};
        const bool terminalCtrlKey = state_.terminalMode && key->modifiers().testFlag(Qt::ControlModifier);
        // A true answer from the host consumes the key, so Qt does not deliver it further.
        return host_.PreTranslateMessage(message, terminalCtrlKey, {});
    }

private:
    trz::plugins::InlineFilterHost& host_;
    const CaptureState& state_;
};

CaptureConnection::CaptureConnection(CaptureState& state, CaptureFrame& frame, const COptions& options,
                                     const trz::plugins::FilterCatalog& filters,
                                     trz::plugins::InlineFilterHost::AppKey appKey,
                                     TrqMonMonitor::PortIndexer portIndexOf, HogThread::Hooks hogHooks)
    : hog_(SystemTickCounters::Instance(), std::move(hogHooks)),
      messages_([this](const platform::mfc::Message& m) { engine_->OnMessage(m); }),
      timers_([this](unsigned id) { engine_->OnTimer(id); }),
      captureOptions_(options),
      options_(options)
{
    // The resolver leaves device untouched and answers false when the COM name has no device path;
    // 5000 ms is given twice, the second time with the socket watcher.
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
        clock_, std::chrono::milliseconds(5000), &socketWatcher_, std::chrono::milliseconds(5000),
        std::move(portIndexOf), &hog_});
    inlineHost_ = std::make_unique<trz::plugins::InlineFilterHost>(filters, filters.programDir, std::move(appKey));
    // SetTarget is static, so the target is shared and is cleared explicitly in the destructor.
    inlineHost_->SetTarget(this);
    // Created last, once the host it calls into exists.
    keyHook_ = std::make_unique<KeyHook>(*inlineHost_, state);

    // The Connect item is always enabled; its text and check mark follow the engine's connection
    // state.
    OnCommand(ID_CONNECT, [this] { Connect(); });
    OnUpdateCommand(ID_CONNECT, [this](platform::mfc::CCmdUI& ui) {
        ui.SetText(engine_->ConnectMenuText());
        ui.SetCheck(engine_->IsConnected());
        ui.Enable(true);
    });
}

CaptureConnection::~CaptureConnection()
{
    // The hook goes first so that no key reaches a host being unloaded; the host is unloaded and
    // the static target cleared while the engine still exists.
    keyHook_.reset();
    inlineHost_.reset();
    trz::plugins::InlineFilterHost::SetTarget(nullptr);
    engine_.reset();
}

void CaptureConnection::Connect()
{
    // The TCP/UDP link carries no inline filter; the serial line and the
    // monitors do, bound before the line opens.
    if (!engine_->IsConnected() && captureOptions_.ConnectionType() != TYPE_ETHERNET) {
        // Reloaded from the options on every Connect made while disconnected, so a changed choice
        // takes effect; the engine gets null when nothing is bound.
        inlineHost_->LoadInlineFilter(options_.GetValueText(OPTION_INLINE_FILTER));
        engine_->SetInlineFilter(inlineHost_->IsBound() ? inlineHost_.get() : nullptr);
    }
    // Runs in every case; when already connected, the filter is left as it was.
    engine_->OnConnect();
}

bool CaptureConnection::ShowInlineFilterProperties()
{
    const bool shown = inlineHost_->ShowInlineFilterProperties(options_.GetValueText(OPTION_INLINE_FILTER));
    // While connected, the engine keeps the filter it opened with.
    if (!engine_->IsConnected())
        engine_->SetInlineFilter(inlineHost_->IsBound() ? inlineHost_.get() : nullptr);
    return shown;
}

bool CaptureConnection::QueueTransmitData(const uint8_t* data, uint32_t length)
{
    return engine_->QueueTransmitData(data, length);
}

bool CaptureConnection::AddInlineFilterData(const uint8_t* data, uint32_t length, uint32_t attribute,
                                            uint32_t timeLow, uint32_t timeHigh)
{
    // The plug-in interface delivers attribute as a plain integer, which is cast to DataAttr as it
    // is.
    return engine_->AddInlineFilterData(data, length, static_cast<DataAttr>(attribute), timeLow, timeHigh);
}

}  // namespace analyzer
