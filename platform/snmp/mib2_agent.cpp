// inetmib1.so: the MIB-II extension agent of this computer. It answers the
// interface count, the interface table and the IP address table, read
// afresh for every query.
#include "platform/snmp/mib2_tables.h"

#include <iterator>

#define MIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The root of the agent's view: mib-2. The agent keeps it.
std::uint32_t kMib2[] = {1, 3, 6, 1, 2, 1};

}  // namespace

MIB_EXPORT int32_t SnmpExtensionInit(uint32_t, intptr_t* trapEvent, AsnObjectIdentifier* supportedView)
{
    if (trapEvent != nullptr)
        *trapEvent = 0;
    if (supportedView != nullptr)
        *supportedView = {static_cast<std::uint32_t>(std::size(kMib2)), kMib2};
    return 1;
}

MIB_EXPORT int32_t SnmpExtensionInitEx(AsnObjectIdentifier*)
{
    return 0;
}

MIB_EXPORT int32_t SnmpExtensionQuery(uint8_t pduType, SnmpVarBindList* bindings, int32_t* errorStatus,
                                      int32_t* errorIndex)
{
    std::vector<platform::snmp::MibInterface> interfaces;
    std::vector<platform::snmp::MibAddress> addresses;
    platform::snmp::ReadSystemInterfaces(interfaces, addresses);
    return platform::snmp::AnswerQuery(platform::snmp::BuildMib2View(interfaces, addresses), pduType, bindings,
                                       errorStatus, errorIndex);
}

MIB_EXPORT int32_t SnmpExtensionTrap(AsnObjectIdentifier*, int32_t*, int32_t*, uint32_t*, SnmpVarBindList*)
{
    return 0;
}
