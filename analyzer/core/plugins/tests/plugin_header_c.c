/* Plug-ins may be written in plain C: the interface header must build as C,
 * and its records must take the host's functions in the specified order. */
#include "trz_filter.h"

static void Start(uint32_t total) { (void)total; }
static TrzBool Step(uint32_t position) { return position != 0; }
static void End(void) {}
static TrzBool Send(const uint8_t* data, uint32_t length) { return data != 0 && length > 0; }
static TrzBool Monitor(const uint8_t* data, uint32_t length, uint32_t attribute, uint32_t timeLow,
                       uint32_t timeHigh)
{
    return data != 0 && length > 0 && (attribute | timeLow | timeHigh) != 0;
}

int PluginHeaderBuildsAsC(void)
{
    const DecoderCallbacks decoder = {Start, Step, End};
    const InlineFilterCallbacks inlineFilter = {Send, Monitor};
    /* The declaration's type is checked without the host linking a plug-in. */
    TrzBool (*filter)(const uint8_t*, const uint8_t*, int32_t, uint8_t**, uint8_t**, int32_t*, uint32_t) = 0;
    (void)sizeof(filter = Filter);
    return decoder.ProgressStep(1) && inlineFilter.DllToTrzSendData((const uint8_t*)"x", 1) &&
           (FILTER_INTERFACE_VERSION | FILTER_INLINE_FLAG) == 0x8004u && FILTER_UI_NAME_SIZE == 100u;
}
