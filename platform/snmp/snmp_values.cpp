/*
 * Frees the malloc'd part of a binding's value according to its type and resets it to null, so
 * calling it again does nothing.
 */
#include "platform/snmp/snmp_values.h"

#include <cstdlib>

namespace platform::snmp {

void FreeAsnValue(AsnAny& value)
{
    switch (value.asnType) {
    case ASN_OBJECTIDENTIFIER:
        std::free(value.asnValue.object.ids);
        value.asnValue.object = {};
        break;
    case ASN_OCTETSTRING:
    case ASN_IPADDRESS:
    case ASN_OPAQUE:
    case ASN_SEQUENCE:
        // A string not marked dynamic is only forgotten, not freed.
        if (value.asnValue.string.dynamic)
            std::free(value.asnValue.string.stream);
        value.asnValue.string = {};
        break;
    default:
        break;
    }
    value.asnType = ASN_NULL;
}

}  // namespace platform::snmp
