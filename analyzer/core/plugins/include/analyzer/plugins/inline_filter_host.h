#pragma once
// The inline filter binding: at most one inline plug-in takes part in the
// line at a time. While bound it is handed what the user sends, what the
// line brings and the monitor items, and it reaches the line and the capture
// document only through the two callbacks it was given at Init.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "analyzer/capture/capture_frame.h"
#include "analyzer/plugins/filter_catalog.h"
#include "analyzer/plugins/filter_library.h"
#include "platform/mfc/messages.h"
#include "platform/settings/store.h"
#include "platform/status/status.h"
#include "trz_filter.h"

namespace trz::plugins {

inline constexpr const char* kInlineFiltersKey = "InlineFilters";
inline constexpr std::size_t kInlineKeyNameLimit = 64;

// Where the plug-in's two callbacks go: the capture engine.
class InlineFilterTarget {
public:
    virtual ~InlineFilterTarget() = default;
    // False when not connected.
    virtual bool QueueTransmitData(const uint8_t* data, uint32_t length) = 0;
    // False when the document refused the bytes (it then ends the connection).
    virtual bool AddInlineFilterData(const uint8_t* data, uint32_t length, uint32_t attribute, uint32_t timeLow,
                                     uint32_t timeHigh) = 0;
};

// The settings key name for a plug-in's user-interface name: the store's key
// separator (a backslash) and control characters become '_', and the length is bounded, so a name
// can never reach outside "InlineFilters".
std::string InlineFilterKeyName(const std::string& uiName);

class InlineFilterHost final : public analyzer::InlineFilterSink {
public:
    using AppKey = std::function<platform::Result<platform::settings::Key>()>;

    // catalog lists the plug-ins; programDir is where their paths start;
    // appKey opens the application's settings key.
    InlineFilterHost(const FilterCatalog& catalog, std::string programDir, AppKey appKey);
    // Unloads the bound plug-in, which writes its settings.
    ~InlineFilterHost() override;
    InlineFilterHost(const InlineFilterHost&) = delete;
    InlineFilterHost& operator=(const InlineFilterHost&) = delete;

    // The callbacks' receiver; none makes them answer false. One host
    // receives them at a time: the callbacks carry no context.
    static void SetTarget(InlineFilterTarget* target);

    // Binds the plug-in listed under name ("Inline filter"); true when it is
    // bound, at once when it already is. Another bound plug-in is unloaded
    // first.
    bool LoadInlineFilter(const std::string& name);
    bool UnloadInlineFilter();
    // Binds, then asks the plug-in to show its settings.
    bool ShowInlineFilterProperties(const std::string& name);

    bool IsBound() const { return library_.loaded(); }
    const std::string& BoundName() const { return name_; }

    // The application's message hook. A key pressed with Ctrl in terminal
    // mode is left to the view; otherwise the framework's own
    // pre-translation goes first, then the plug-in's.
    bool PreTranslateMessage(platform::mfc::Message& message, bool terminalCtrlKey,
                             const std::function<bool()>& framework);
    // The idle hook: the plug-in's turn comes once the framework wants no
    // more idle time. Answers whether more idle time is wanted.
    bool OnIdle(bool frameworkWantsMore);

    // Engine call sites.
    void TrzToDllSendData(const std::uint8_t* bytes, std::uint32_t length) override;
    void TrzToDllReciveData(const std::uint8_t* bytes, std::uint32_t length) override;
    void TrzToDllMonitorData(const std::uint8_t* bytes, std::uint32_t length, std::uint8_t attribute,
                             std::uint32_t timeLow, std::uint32_t timeHigh) override;

    // The two host callbacks as the plug-in receives them.
    static TrzBool DllToTrzSendData(const uint8_t* data, uint32_t length);
    static TrzBool DllToTrzMonitorData(const uint8_t* data, uint32_t length, uint32_t attribute, uint32_t timeLow,
                                       uint32_t timeHigh);

private:
    struct Entries {
        decltype(&::Init) init = nullptr;
        decltype(&::TrzToDllSendData) send = nullptr;
        decltype(&::TrzToDllReciveData) receive = nullptr;
        decltype(&::TrzToDllMonitorData) monitor = nullptr;
        decltype(&::Properties) properties = nullptr;
        decltype(&::PreTranslateMessage) preTranslate = nullptr;
        decltype(&::OnIdle) idle = nullptr;
    };
    void Release();

    const FilterCatalog& catalog_;
    std::string programDir_;
    AppKey appKey_;
    FilterLibrary library_;
    std::string name_;
    Entries entries_;
    // Handed to the plug-in at Init; it must outlive the library, whose
    // unloading writes through it.
    std::unique_ptr<platform::settings::Key> key_;
};

}  // namespace trz::plugins
