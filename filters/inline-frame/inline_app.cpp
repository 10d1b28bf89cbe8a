/*
 * The shared inline plug-in object. Init copies the host's callbacks and reads the common
 * settings. The exports count bytes and pass them between the host, the document and the derived
 * engine. Exit writes the settings back once. Properties creates the dialog on first use, Idle
 * refreshes its counters, and without a running Qt application the dialog is released rather than
 * destroyed.
 */
#include "inline_frame/inline_app.h"

#include "inline_frame/inline_dialog.h"

#include <QCoreApplication>

#include <algorithm>

namespace inline_frame {

InlineFilterApp::InlineFilterApp(std::string uiName, const platform::Clock& clock)
    : uiName_(std::move(uiName)), clock_(clock)
{
}

InlineFilterApp::~InlineFilterApp()
{
    // Without a running application the widgets cannot be destroyed; their
    // values were stored with every change.
    if (dialog_ && !QCoreApplication::instance())
        (void)dialog_.release();
}

bool InlineFilterApp::Init(void* key, const InlineFilterCallbacks* callbacks)
{
    // With no callbacks the table stays zeroed, so Init returns false and Send and Show do
    // nothing.
    if (callbacks)
        callbacks_ = *callbacks;
    key_ = SettingsKey(key);
    if (const auto text = key_.ReadString("WindowPos")) {
        if (const auto read = ParsePlacement(*text)) {
            placement = *read;
            placementValid = true;
        }
    }
    // Out-of-range stations are clamped, so 0 becomes 1 and 300 becomes 255; a show value above 2
    // becomes kShowNothing.
    if (const auto number = key_.ReadNumber("Station ID"))
        stationId = std::clamp(*number, kStationMin, kStationMax);
    if (const auto number = key_.ReadNumber("Show data"))
        showData = std::min<uint32_t>(*number, kShowNothing);
    // The derived plug-in reads its own settings after the common ones, from the same key.
    ReadSettings(key_);
    return callbacks_.DllToTrzSendData != nullptr && callbacks_.DllToTrzMonitorData != nullptr;
}

bool InlineFilterApp::Send(std::span<const uint8_t> bytes)
{
    if (!callbacks_.DllToTrzSendData || bytes.empty())
        return false;
    return callbacks_.DllToTrzSendData(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0;
}

bool InlineFilterApp::Show(std::span<const uint8_t> bytes, uint32_t attribute)
{
    if (!callbacks_.DllToTrzMonitorData || bytes.empty())
        return false;
    return callbacks_.DllToTrzMonitorData(bytes.data(), static_cast<uint32_t>(bytes.size()), attribute, 0, 0) != 0;
}

bool InlineFilterApp::Show(const std::string& text, uint32_t attribute)
{
    return Show(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), attribute);
}

void InlineFilterApp::SendFromUser(const uint8_t* data, uint32_t length)
{
    if (data == nullptr || length == 0)
        return;
    const std::span bytes(data, length);
    // The user's bytes appear in the document as sent before they are forwarded, and they are
    // counted even if Send fails.
    Show(bytes, kAttrSent);
    Send(bytes);
    counters.sent += length;
}

void InlineFilterApp::Receive(const uint8_t* data, uint32_t length)
{
    if (data == nullptr || length == 0)
        return;
    // Bytes are counted before the engine sees them, so the counter includes whatever the engine
    // rejects.
    counters.received += length;
    OnReceive(std::span(data, length));
}

void InlineFilterApp::Monitor(const uint8_t* data, uint32_t length, uint32_t attribute, uint32_t timeLow,
                              uint32_t timeHigh)
{
    // Unlike Show, this passes the host's own timestamp through rather than zeros.
    if (callbacks_.DllToTrzMonitorData)
        callbacks_.DllToTrzMonitorData(data, length, attribute, timeLow, timeHigh);
}

bool InlineFilterApp::Properties()
{
    // A second request shows the dialog that is already there.
    if (!dialog_)
        dialog_ = std::make_unique<InlineFilterDialog>(*this);
    dialog_->setWindowTitle(QString::fromStdString(uiName_));
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    return true;
}

void InlineFilterApp::Idle()
{
    OnIdleWork();
    if (dialog_)
        dialog_->RefreshCounters();
}

void InlineFilterApp::Exit()
{
    // A second call returns at once, so settings are written only once, even if Exit runs again.
    if (exited_)
        return;
    exited_ = true;
    if (dialog_) {
        // Destroying the dialog stores its values into this object first, so they are included in
        // what is written below.
        if (QCoreApplication::instance())
            dialog_.reset();
        else
            (void)dialog_.release();
    }
    if (!key_.valid())
        return;
    // A placement never read nor taken from the dialog is not written: it
    // would put the dialog at 0,0 next time.
    if (placementValid)
        key_.WriteString("WindowPos", FormatPlacement(placement));
    key_.WriteNumber("Station ID", stationId);
    key_.WriteNumber("Show data", showData);
    // The derived plug-in's settings are written last, after the common ones.
    WriteSettings(key_);
}

}  // namespace inline_frame
