/*
 * Publishes one shared Modbus TCP decoder through the plug-in description, which reaches it
 * through Protocol.
 */
#include "decoder_frame/plugin.h"
#include "modbus_tcp.h"

namespace decoders {
namespace {

Decoder& Protocol()
{
    static ModbusTcpDecoder decoder;
    return decoder;
}

}  // namespace

const PluginDescription& ThisPlugin()
{
    static const PluginDescription description{"Modbus TCP", 0x0A, Protocol};
    return description;
}

}  // namespace decoders
