/*
 * Binds at most one inline plug-in library at a time and routes traffic both ways. A bind resolves
 * seven entry points, opens the plug-in's own settings key under "InlineFilters" and calls Init
 * with two static callbacks. The engine's send, receive and monitor calls, the message hook and
 * the idle hook reach the plug-in only while those entries are set, and Release empties them
 * together. The callbacks take no host pointer, so they reach the engine through one file-wide
 * target that SetTarget sets and every host shares.
 */
#include "analyzer/plugins/inline_filter_host.h"

#include <utility>

namespace trz::plugins {
namespace {

// Read by both callbacks; while null they answer 0 without touching anything.
InlineFilterTarget* g_target = nullptr;

}  // namespace

// Cuts to kInlineKeyNameLimit bytes before replacing characters, so a 100-byte name keeps its
// first 64, each with backslashes and control characters turned into '_'.
std::string InlineFilterKeyName(const std::string& uiName)
{
    std::string name = uiName.substr(0, kInlineKeyNameLimit);
    for (char& c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    // "." and ".." name no key of their own in a path.
    if (name.find_first_not_of('.') == std::string::npos)
        name = "_" + name;
    return name;
}

InlineFilterHost::InlineFilterHost(const FilterCatalog& catalog, std::string programDir, AppKey appKey)
    : catalog_(catalog), programDir_(std::move(programDir)), appKey_(std::move(appKey))
{
}

InlineFilterHost::~InlineFilterHost() { UnloadInlineFilter(); }

void InlineFilterHost::SetTarget(InlineFilterTarget* target) { g_target = target; }

void InlineFilterHost::Release()
{
    // The library goes first because unloading makes the plug-in write its settings through key_,
    // which must still be open.
    library_.unload();
    key_.reset();
    name_.clear();
    // Clearing every entry is what the forwarding methods test, so nothing reaches a released
    // library.
    entries_ = {};
}

bool InlineFilterHost::UnloadInlineFilter()
{
    Release();
    return true;
}

bool InlineFilterHost::LoadInlineFilter(const std::string& name)
{
    // Asking again for the bound name keeps the plug-in and its settings untouched; any other name
    // unbinds first, so two plug-ins are never bound together.
    if (library_.loaded()) {
        if (name_ == name)
            return true;
        UnloadInlineFilter();
    }
    const std::string path = InlineFilterPathFromName(catalog_, name);
    if (path.empty())
        return false;
    library_ = FilterLibrary(ResolveFilterPath(programDir_, path));
    if (!library_.loaded())
        return false;
    // name_ is set before the lookups; every failure below goes through Release, which clears it
    // again.
    name_ = name;
    entries_.init = library_.symbol<decltype(entries_.init)>("Init");
    entries_.send = library_.symbol<decltype(entries_.send)>("TrzToDllSendData");
    entries_.receive = library_.symbol<decltype(entries_.receive)>("TrzToDllReciveData");
    entries_.monitor = library_.symbol<decltype(entries_.monitor)>("TrzToDllMonitorData");
    entries_.properties = library_.symbol<decltype(entries_.properties)>("Properties");
    entries_.preTranslate = library_.symbol<decltype(entries_.preTranslate)>("PreTranslateMessage");
    entries_.idle = library_.symbol<decltype(entries_.idle)>("OnIdle");
    // All seven entries are required, so the forwarding methods never meet a half-resolved
    // plug-in.
    if (!entries_.init || !entries_.send || !entries_.receive || !entries_.monitor || !entries_.properties ||
        !entries_.preTranslate || !entries_.idle) {
        Release();
        return false;
    }
    // A bound plug-in has always had its Init: without its key it is not bound.
    platform::Result<platform::settings::Key> own = platform::Status::NotOpen();
    // The chain is application key, then "InlineFilters", then the sanitised plug-in name; a
    // failure at any step leaves own as NotOpen and the library is released, so no plug-in stays
    // loaded without its Init.
    if (appKey_) {
        if (auto app = appKey_(); app.ok())
            if (auto filters = app->Create(kInlineFiltersKey); filters.ok())
                own = filters->Create(InlineFilterKeyName(name));
    }
    if (!own.ok()) {
        Release();
        return false;
    }
    key_ = std::make_unique<platform::settings::Key>(std::move(own).value());
    // The struct lives on this stack frame and dies when Init returns, so the plug-in must keep
    // copies of the pointers, not the struct.
    const InlineFilterCallbacks callbacks{&DllToTrzSendData, &DllToTrzMonitorData};
    entries_.init(key_.get(), &callbacks);
    return true;
}

bool InlineFilterHost::ShowInlineFilterProperties(const std::string& name)
{
    LoadInlineFilter(name);
    // A failed bind leaves properties null, so the answer is then false.
    return entries_.properties ? entries_.properties() != 0 : false;
}

bool InlineFilterHost::PreTranslateMessage(platform::mfc::Message& message, bool terminalCtrlKey,
                                           const std::function<bool()>& framework)
{
    if (terminalCtrlKey)
        return false;
    // When the framework handles the message the plug-in never sees it.
    if (framework && framework())
        return true;
    return entries_.preTranslate ? entries_.preTranslate(&message) != 0 : false;
}

bool InlineFilterHost::OnIdle(bool frameworkWantsMore)
{
    if (frameworkWantsMore)
        return true;
    // The plug-in's OnIdle returns nothing, so once the framework is done, no more idle time is
    // asked for.
    if (entries_.idle)
        entries_.idle();
    return false;
}

void InlineFilterHost::TrzToDllSendData(const std::uint8_t* bytes, std::uint32_t length)
{
    if (entries_.send)
        entries_.send(bytes, length);
}

void InlineFilterHost::TrzToDllReciveData(const std::uint8_t* bytes, std::uint32_t length)
{
    if (entries_.receive)
        entries_.receive(bytes, length);
}

void InlineFilterHost::TrzToDllMonitorData(const std::uint8_t* bytes, std::uint32_t length, std::uint8_t attribute,
                                           std::uint32_t timeLow, std::uint32_t timeHigh)
{
    if (entries_.monitor)
        entries_.monitor(bytes, length, attribute, timeLow, timeHigh);
}

TrzBool InlineFilterHost::DllToTrzSendData(const uint8_t* data, uint32_t length)
{
    // Zero length, null data or no target give 0 before the engine is asked.
    if (length < 1 || data == nullptr || g_target == nullptr)
        return 0;
    return g_target->QueueTransmitData(data, length) ? 1 : 0;
}

TrzBool InlineFilterHost::DllToTrzMonitorData(const uint8_t* data, uint32_t length, uint32_t attribute,
                                              uint32_t timeLow, uint32_t timeHigh)
{
    if (length < 1 || data == nullptr || g_target == nullptr)
        return 0;
    return g_target->AddInlineFilterData(data, length, attribute, timeLow, timeHigh) ? 1 : 0;
}

}  // namespace trz::plugins
