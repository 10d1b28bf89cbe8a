/*
 * Describes the Velden plugin by its name, a value and a factory that returns one decoder, created
 * on first use.
 */
#include "decoder_frame/plugin.h"
#include "velden_decoder.h"

namespace decoders {
namespace {

Decoder& Protocol()
{
    static VeldenDecoder decoder;
    return decoder;
}

}  // namespace

const PluginDescription& ThisPlugin()
{
    static const PluginDescription description{"Velden", 0x0A, Protocol};
    return description;
}

}  // namespace decoders
