/*
 * Describes this plug-in to the decoder frame: its name, a number, and a function returning one
 * shared IpDecoder.
 */
#include "decoder_frame/plugin.h"
#include "ip_decoder.h"

namespace decoders {
namespace {

Decoder& Protocol()
{
    static IpDecoder decoder;
    return decoder;
}

}  // namespace

const PluginDescription& ThisPlugin()
{
    static const PluginDescription description{"TCP/UDP/IP", 0x0A, Protocol};
    return description;
}

}  // namespace decoders
