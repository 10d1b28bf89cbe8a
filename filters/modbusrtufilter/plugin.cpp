/*
 * Registers the Modbus RTU decoder as this plug-in, with one decoder built on first use and shared
 * by every call.
 */
#include "decoder_frame/plugin.h"
#include "modbus/modbus_rtu.h"

namespace decoders {
namespace {

Decoder& Protocol()
{
    static ModbusRtuDecoder decoder;
    return decoder;
}

}  // namespace

const PluginDescription& ThisPlugin()
{
    static const PluginDescription description{"Modbus RTU", 0x0A, Protocol};
    return description;
}

}  // namespace decoders
