#pragma once
// The part of MIB-II (RFC 1213) an agent of ours answers: the interface
// count, the interface table and the IP address table, kept as one view
// ordered by object identifier, and the GET / GETNEXT answers over it.
#include "platform/snmp/snmp_extension.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform::snmp {

using Oid = std::vector<std::uint32_t>;

struct MibValue {
    std::uint8_t type = ASN_NULL;  // ASN_INTEGER, ASN_OCTETSTRING or ASN_IPADDRESS
    std::int32_t number = 0;
    std::string bytes;
};

using MibView = std::map<Oid, MibValue>;

struct MibInterface {
    std::int32_t index = 0;      // ifIndex
    std::string description;     // ifDescr
    std::int32_t type = 1;       // ifType
    std::string physicalAddress; // ifPhysAddress
};

struct MibAddress {
    std::uint32_t address = 0;   // network order
    std::uint32_t mask = 0;      // network order
    std::int32_t interfaceIndex = 0;
};

// The view of these rows; ifNumber is the number of interfaces.
MibView BuildMib2View(const std::vector<MibInterface>& interfaces, const std::vector<MibAddress>& addresses);

// The interfaces and IPv4 addresses of this computer's network namespace.
void ReadSystemInterfaces(std::vector<MibInterface>& interfaces, std::vector<MibAddress>& addresses);

// SnmpExtensionQuery over the view: GET answers the named object, GETNEXT
// the first one after the name (or the end-of-view exception, name
// unchanged). Returns 0 only for a call without its arguments.
std::int32_t AnswerQuery(const MibView& view, std::uint8_t pduType, SnmpVarBindList* bindings,
                         std::int32_t* errorStatus, std::int32_t* errorIndex);

}  // namespace platform::snmp
