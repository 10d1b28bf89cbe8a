#pragma once
// Freeing what a binding holds, the same on both sides of the extension
// agent interface.
#include "platform/snmp/snmp_extension.h"

namespace platform::snmp {

// Frees a dynamically held value (an object identifier's components, the
// bytes of a string type) and makes the value null.
void FreeAsnValue(AsnAny& value);

}  // namespace platform::snmp
