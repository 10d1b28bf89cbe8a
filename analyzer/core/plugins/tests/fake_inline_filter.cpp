// A stand-in inline plug-in that reports each call through the host's
// callbacks, so a test sees what the host handed it and in which order.
#include <cstring>
#include <string>

#include "platform/settings/settings_c.h"
#include "trz_filter.h"

namespace {

// This copy of the host's callbacks is taken by Init and stays zeroed until then, which Report
// checks before calling.
InlineFilterCallbacks g_callbacks{};
TrzSettingsKey g_key = nullptr;
// Counts the Init calls so the text written at unload shows how often the plug-in was initialised.
int g_inits = 0;

// Reports carry attribute 5 and zero times, and nothing is sent before Init has stored a monitor
// callback.
void Report(const std::string& text, uint32_t attribute = 5)
{
    if (g_callbacks.DllToTrzMonitorData)
        g_callbacks.DllToTrzMonitorData(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                        attribute, 0, 0);
}

// Writes at unload, as a real plug-in stores its settings then.
struct Unload {
    // Runs when the library's static objects are destroyed at unload, and writes only if Init
    // handed it a key, so that key must still be alive then.
    ~Unload()
    {
        if (g_key != nullptr) {
            const std::string text = "unloaded after " + std::to_string(g_inits) + " Init";
            // The stored size includes the terminating zero.
            TrzSettingsSetValue(g_key, "Last", TRZ_SETTINGS_STRING, reinterpret_cast<const uint8_t*>(text.c_str()),
                                uint32_t(text.size() + 1));
        }
    }
} g_unload;

}  // namespace

extern "C" {

// The inline flag in the version is what makes the host list this library among the inline
// filters.
TRZ_FILTER_EXPORT uint32_t GetInterfaceVersion(void) { return FILTER_INTERFACE_VERSION | FILTER_INLINE_FLAG; }

TRZ_FILTER_EXPORT uint32_t GetUIName(char* name)
{
    std::strcpy(name, FAKE_NAME);
    return uint32_t(std::strlen(FAKE_NAME) + 1);
}

// Init always stores the key, counts and reports, but it succeeds only when both callbacks were
// given; a null callbacks pointer keeps the earlier copy.
TRZ_FILTER_EXPORT TrzBool Init(TrzSettingsKey key, const InlineFilterCallbacks* callbacks)
{
    g_key = key;
    if (callbacks)
        g_callbacks = *callbacks;
    ++g_inits;
    Report("Init");
    return g_callbacks.DllToTrzSendData && g_callbacks.DllToTrzMonitorData;
}

TRZ_FILTER_EXPORT uint32_t TrzToDllSendData(const uint8_t* data, uint32_t length)
{
    Report("Send " + std::to_string(length));
    // The bytes go straight back through the host's send callback, so a test sees them in its
    // target's sent data.
    g_callbacks.DllToTrzSendData(data, length);
    return 1;
}

TRZ_FILTER_EXPORT uint32_t TrzToDllReciveData(const uint8_t* data, uint32_t length)
{
    Report("Receive " + std::string(reinterpret_cast<const char*>(data), length));
    return 1;
}

TRZ_FILTER_EXPORT uint32_t TrzToDllMonitorData(const uint8_t* data, uint32_t length, uint32_t attribute,
                                               uint32_t timeLow, uint32_t timeHigh)
{
    // Monitor data is echoed back to the host unchanged.
    return g_callbacks.DllToTrzMonitorData(data, length, attribute, timeLow, timeHigh);
}

#ifndef FAKE_NO_PROPERTIES
// A library built without this export is the incomplete case that the host refuses to bind.
TRZ_FILTER_EXPORT TrzBool Properties(void)
{
    Report("Properties");
    return 1;
}
#endif

TRZ_FILTER_EXPORT int32_t PreTranslateMessage(void* message)
{
    Report("Message");
    // The answer is simply whether a message was passed in.
    return message != nullptr;
}

TRZ_FILTER_EXPORT void OnIdle(void) { Report("Idle"); }

}  // extern "C"
