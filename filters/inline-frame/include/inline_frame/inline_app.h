#pragma once
// The application object of an inline plug-in: its settings, counters and
// callbacks, the modeless settings and statistics dialog, and the exports'
// behaviour that both inline plug-ins share. A plug-in derives from it, adds
// its protocol engine, and calls Exit() from its own destructor, so that its
// settings are written while it still exists.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "inline_frame/settings_key.h"
#include "platform/clock/clock.h"
#include "trz_filter.h"

namespace inline_frame {

class InlineFilterDialog;

// What the plug-ins hand the document with their bytes and texts.
enum Attribute : uint32_t {
    kAttrReceived = 0,
    kAttrSent = 1,
    kAttrError = 2,
    kAttrTimeout = 3,
    kAttrRowReceived = 8,
    kAttrRowSent = 9,
};

enum ShowData : uint32_t { kShowRaw = 0, kShowDecoded = 1, kShowNothing = 2 };

struct Counters {
    uint32_t received = 0, sent = 0, requests = 0, invalid = 0;
};

inline constexpr uint32_t kStationMin = 1;
inline constexpr uint32_t kStationMax = 255;

class InlineFilterApp {
public:
    InlineFilterApp(std::string uiName, const platform::Clock& clock);
    virtual ~InlineFilterApp();
    InlineFilterApp(const InlineFilterApp&) = delete;
    InlineFilterApp& operator=(const InlineFilterApp&) = delete;

    const std::string& UiName() const { return uiName_; }
    const platform::Clock& clock() const { return clock_; }

    // The exports.
    bool Init(void* key, const InlineFilterCallbacks* callbacks);
    void SendFromUser(const uint8_t* data, uint32_t length);
    void Receive(const uint8_t* data, uint32_t length);
    void Monitor(const uint8_t* data, uint32_t length, uint32_t attribute, uint32_t timeLow, uint32_t timeHigh);
    bool Properties();
    void Idle();
    // The end of the library: the dialog goes (storing its values) and the
    // settings are written.
    void Exit();

    // For the protocol engines.
    bool Send(std::span<const uint8_t> bytes);
    bool Show(std::span<const uint8_t> bytes, uint32_t attribute);
    bool Show(const std::string& text, uint32_t attribute);

    Counters counters;
    uint32_t stationId = 1;
    uint32_t showData = kShowRaw;
    Placement placement;
    bool placementValid = false;

    InlineFilterDialog* dialog() const { return dialog_.get(); }

    // The dialog asks for these.
    virtual void ExtendDialog(InlineFilterDialog&) {}
    // Values of the plug-in's own controls into its settings.
    virtual void StoreDialogValues(InlineFilterDialog&) {}
    // After "&Reset".
    virtual void ResetCounters() { counters = {}; }
    virtual void RefreshDialog(InlineFilterDialog&) {}

protected:
    virtual void ReadSettings(const SettingsKey&) {}
    virtual void WriteSettings(const SettingsKey&) {}
    virtual void OnReceive(std::span<const uint8_t> bytes) = 0;
    virtual void OnIdleWork() {}

private:
    std::string uiName_;
    const platform::Clock& clock_;
    InlineFilterCallbacks callbacks_{};
    SettingsKey key_;
    std::unique_ptr<InlineFilterDialog> dialog_;
    bool exited_ = false;
};

// Each plug-in supplies its one application object.
InlineFilterApp& ThisPlugin();

}  // namespace inline_frame
