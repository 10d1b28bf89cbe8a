// An extension agent whose rows the test scripts: the same tables and query
// answers as the real agent, over interfaces and addresses given through
// ScriptMibAgent, with an interface count and an init answer of the test's
// choice.
#include "platform/snmp/mib2_tables.h"
#include "scripted_agent.h"

#include <cstring>

#define MIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

platform::snmp::MibView view;
int32_t initAnswer = 1;

}  // namespace

MIB_EXPORT void ScriptMibAgent(const ScriptedInterface* interfaces, uint32_t interfaceCount,
                               const ScriptedAddress* addresses, uint32_t addressCount, int32_t ifNumber,
                               int32_t init)
{
    std::vector<platform::snmp::MibInterface> i;
    for (uint32_t k = 0; k < interfaceCount; ++k)
        i.push_back({interfaces[k].index, interfaces[k].description, interfaces[k].type,
                     std::string(reinterpret_cast<const char*>(interfaces[k].address), interfaces[k].addressLength)});
    std::vector<platform::snmp::MibAddress> a;
    for (uint32_t k = 0; k < addressCount; ++k) {
        platform::snmp::MibAddress row;
        std::memcpy(&row.address, addresses[k].address, 4);
        std::memcpy(&row.mask, addresses[k].mask, 4);
        row.interfaceIndex = addresses[k].interfaceIndex;
        a.push_back(row);
    }
    view = platform::snmp::BuildMib2View(i, a);
    if (ifNumber >= 0)
        view[{1, 3, 6, 1, 2, 1, 2, 1, 0}].number = ifNumber;
    initAnswer = init;
}

MIB_EXPORT int32_t SnmpExtensionInit(uint32_t, intptr_t* trapEvent, AsnObjectIdentifier*)
{
    if (trapEvent != nullptr)
        *trapEvent = 0;
    return initAnswer;
}

MIB_EXPORT int32_t SnmpExtensionQuery(uint8_t pduType, SnmpVarBindList* bindings, int32_t* errorStatus,
                                      int32_t* errorIndex)
{
    return platform::snmp::AnswerQuery(view, pduType, bindings, errorStatus, errorIndex);
}
