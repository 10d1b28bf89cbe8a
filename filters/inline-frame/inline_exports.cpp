// The nine entry points of an inline plug-in, shared by both. No exception
// ever leaves them: the host is C and could not catch it.
#include "inline_frame/inline_app.h"

#include <cstring>

using inline_frame::ThisPlugin;

extern "C" {

TRZ_FILTER_EXPORT uint32_t GetInterfaceVersion(void) { return FILTER_INTERFACE_VERSION | FILTER_INLINE_FLAG; }

TRZ_FILTER_EXPORT uint32_t GetUIName(char* name)
{
    try {
        const std::string& ui = ThisPlugin().UiName();
        const size_t length = std::min<size_t>(ui.size(), FILTER_UI_NAME_SIZE - 1);
        std::memcpy(name, ui.data(), length);
        name[length] = '\0';
        return static_cast<uint32_t>(length + 1);
    } catch (...) {
        return 0;
    }
}

TRZ_FILTER_EXPORT TrzBool Init(TrzSettingsKey key, const InlineFilterCallbacks* callbacks)
{
    try {
        return ThisPlugin().Init(key, callbacks) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

TRZ_FILTER_EXPORT uint32_t TrzToDllSendData(const uint8_t* data, uint32_t length)
{
    try {
        ThisPlugin().SendFromUser(data, length);
    } catch (...) {
    }
    return 1;
}

TRZ_FILTER_EXPORT uint32_t TrzToDllReciveData(const uint8_t* data, uint32_t length)
{
    try {
        ThisPlugin().Receive(data, length);
    } catch (...) {
    }
    return 1;
}

TRZ_FILTER_EXPORT uint32_t TrzToDllMonitorData(const uint8_t* data, uint32_t length, uint32_t attribute,
                                               uint32_t timeLow, uint32_t timeHigh)
{
    try {
        ThisPlugin().Monitor(data, length, attribute, timeLow, timeHigh);
    } catch (...) {
    }
    return 1;
}

TRZ_FILTER_EXPORT TrzBool Properties(void)
{
    try {
        return ThisPlugin().Properties() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// The dialog's keys reach its own widgets through Qt; the plug-in has
// nothing to take from the host's messages.
TRZ_FILTER_EXPORT int32_t PreTranslateMessage(void*) { return 0; }

TRZ_FILTER_EXPORT void OnIdle(void)
{
    try {
        ThisPlugin().Idle();
    } catch (...) {
    }
}

}  // extern "C"
