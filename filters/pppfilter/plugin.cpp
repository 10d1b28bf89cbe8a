#include "decoder_frame/plugin.h"
#include "ppp_decoder.h"

namespace decoders {
namespace {

Decoder& Protocol()
{
    static PppDecoder decoder;
    return decoder;
}

}  // namespace

const PluginDescription& ThisPlugin()
{
    // Its lines, the "* Aborted" one too, keep the direction colour.
    static const PluginDescription description{"PPP", 0x0E, Protocol};
    return description;
}

}  // namespace decoders
