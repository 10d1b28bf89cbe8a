/*
 * Gives the inline filter host one slave app, built on first use with the system clock.
 */
#include "modbus_slave.h"

namespace inline_frame {

InlineFilterApp& ThisPlugin()
{
    static modbus_slave::ModbusSlaveApp app(platform::SystemClock::Instance());
    return app;
}

}  // namespace inline_frame
