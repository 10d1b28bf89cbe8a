#pragma once
// What a decoder plug-in adds to the shared entry points: its name, its
// protocol and the attribute of its "* Aborted" line.
#include <cstdint>

#include "decoder_frame/decoder.h"

namespace decoders {

struct PluginDescription {
    const char* uiName;
    uint8_t abortedAttr;
    Decoder& (*decoder)();
};

// Defined once in each plug-in library.
const PluginDescription& ThisPlugin();

}  // namespace decoders
