/*
 * Decides which serial options, and which choices of a serial option, are carried. The five
 * flow-control options listed first are never carried, and one choice each of stop bits, DTR
 * control and RTS control is excluded.
 */
#include "analyzer/options/serial_support.h"

#include "analyzer/options/option_ids.h"

namespace analyzer {

bool IsSerialOptionCarried(int optionId)
{
    switch (optionId) {
    case OPTION_DSR_OUTPUT_CONTROL:
    case OPTION_DSR_SENSITIVITY:
    case OPTION_CONT_SEND_AFTER_XOFF:
    case OPTION_XON_LIMIT:
    case OPTION_XOFF_LIMIT:
        return false;
    default:
        return true;
    }
}

bool IsSerialChoiceCarried(int optionId, int choice)
{
    switch (optionId) {
    case OPTION_STOP_BITS:
        return choice != 1;  // 1,5
    case OPTION_DTR_CONTROL:
        return choice != 2;  // Handshake: the line is only held on
    case OPTION_RTS_CONTROL:
        return choice != 3;  // Toggle
    default:
        return true;
    }
}

}  // namespace analyzer
