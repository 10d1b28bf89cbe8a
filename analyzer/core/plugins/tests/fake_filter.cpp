// A stand-in plug-in whose answers are chosen when it is built, for testing
// how the host discovers, chains and survives plug-ins.
#include <cstring>
#include <stdexcept>
#include <string>

#include "trz_filter.h"

#ifndef FAKE_BEHAVIOUR
#define FAKE_BEHAVIOUR 0
#endif
// 0 appends FAKE_TAG to its input, 1 answers false, 2 throws,
// 3 steps through its input and stops with its tag when cancelled.

namespace {

std::string g_data, g_attrs;
ProgressStartFn g_start;
ProgressStepFn g_step;
ProgressEndFn g_end;

}  // namespace

extern "C" {

#ifndef FAKE_NO_VERSION
TRZ_FILTER_EXPORT uint32_t GetInterfaceVersion(void) { return FAKE_VERSION; }
#endif

#ifdef FAKE_UNTERMINATED_NAME
// Fills the whole buffer and leaves out the terminating zero.
TRZ_FILTER_EXPORT uint32_t GetUIName(char* name)
{
    std::memset(name, 'x', FILTER_UI_NAME_SIZE);
    return FILTER_UI_NAME_SIZE;
}
#endif

#ifdef FAKE_NAME
TRZ_FILTER_EXPORT uint32_t GetUIName(char* name)
{
    std::strcpy(name, FAKE_NAME);
    return uint32_t(std::strlen(FAKE_NAME) + 1);
}
#endif

TRZ_FILTER_EXPORT TrzBool SetCallbackProgressAddr(ProgressStartFn start, ProgressStepFn step, ProgressEndFn end)
{
    g_start = start;
    g_step = step;
    g_end = end;
    return start && step && end;
}

TRZ_FILTER_EXPORT TrzBool Filter(const uint8_t* data, const uint8_t* attrs, int32_t count, uint8_t** outData,
                                 uint8_t** outAttrs, int32_t* outCount, uint32_t infoLevel)
{
    if (FAKE_BEHAVIOUR == 1)
        return false;
    if (FAKE_BEHAVIOUR == 2)
        throw std::runtime_error("fault");
    g_data.assign(reinterpret_cast<const char*>(data), count);
    g_attrs.assign(reinterpret_cast<const char*>(attrs), count);
    std::string tag = std::string(FAKE_TAG) + std::to_string(infoLevel);
    if (FAKE_BEHAVIOUR == 3) {
        g_start(uint32_t(count));
        for (int32_t i = 1; i <= count; ++i) {
            if (!g_step(uint32_t(i))) {
                g_data.resize(i);
                g_attrs.resize(i);
                tag = "!";
                break;
            }
        }
        g_end();
    }
    g_data += tag;
    g_attrs += std::string(tag.size(), '\x02');
    *outData = reinterpret_cast<uint8_t*>(g_data.data());
    *outAttrs = reinterpret_cast<uint8_t*>(g_attrs.data());
    *outCount = int32_t(g_data.size());
    return true;
}

}  // extern "C"
