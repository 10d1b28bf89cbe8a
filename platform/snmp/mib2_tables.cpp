/*
 * Builds the MIB-II view from this computer's interfaces and answers GET and GETNEXT over it.
 * ReadSystemInterfaces fills interface and address rows from getifaddrs. BuildMib2View turns those
 * rows into a map from object identifier to value. AnswerQuery looks each binding's name up in
 * that map and writes malloc'd names and values into the caller's bindings through SetName and
 * SetValue.
 */
#include "platform/snmp/mib2_tables.h"

#include "platform/snmp/snmp_values.h"

#include <ifaddrs.h>
#include <net/if_arp.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::snmp {

namespace {

// ifType values (IANAifType) by the system's hardware type.
std::int32_t InterfaceType(unsigned short hardwareType)
{
    // Any hardware type not listed here answers 1, so every interface gets some ifType.
    switch (hardwareType) {
    case ARPHRD_ETHER: return 6;        // ethernetCsmacd
    case ARPHRD_LOOPBACK: return 24;    // softwareLoopback
    case ARPHRD_PPP: return 23;         // ppp
    case ARPHRD_SLIP: return 28;        // slip
    case ARPHRD_IEEE80211: return 71;   // ieee80211
    case ARPHRD_INFINIBAND: return 199; // infiniband
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT: return 131;        // tunnel
    default: return 1;                  // other
    }
}

// Replaces target with a malloc'd copy of value. Integers go in place; every other type is copied
// as a byte string marked dynamic, so FreeAsnValue on either side frees it. The old value is freed
// first, as the interface's ownership rule asks. Returns false when malloc fails, leaving target
// null.
bool SetValue(AsnAny& target, const MibValue& value)
{
    FreeAsnValue(target);
    if (value.type == ASN_INTEGER) {
        target.asnType = ASN_INTEGER;
        target.asnValue.number = value.number;
        return true;
    }
    // An empty string still gets one byte, so stream is not null; its length stays 0.
    auto* stream = static_cast<std::uint8_t*>(std::malloc(value.bytes.empty() ? 1 : value.bytes.size()));
    if (stream == nullptr)
        return false;
    if (!value.bytes.empty())
        std::memcpy(stream, value.bytes.data(), value.bytes.size());
    target.asnType = value.type;
    target.asnValue.string = {stream, static_cast<std::uint32_t>(value.bytes.size()), 1};
    return true;
}

// Copies oid into a fresh array before freeing the old components, so a failed malloc leaves the
// binding's name as it was.
bool SetName(AsnObjectIdentifier& name, const Oid& oid)
{
    auto* ids = static_cast<std::uint32_t*>(std::malloc(oid.size() * sizeof(std::uint32_t)));
    if (ids == nullptr)
        return false;
    std::memcpy(ids, oid.data(), oid.size() * sizeof(std::uint32_t));
    std::free(name.ids);
    name.ids = ids;
    name.idLength = static_cast<std::uint32_t>(oid.size());
    return true;
}

}  // namespace

MibView BuildMib2View(const std::vector<MibInterface>& interfaces, const std::vector<MibAddress>& addresses)
{
    MibView view;
    const auto integer = [](std::int32_t n) { return MibValue{ASN_INTEGER, n, {}}; };
    const auto octets = [](std::uint8_t type, std::string bytes) { return MibValue{type, 0, std::move(bytes)}; };
    view[{1, 3, 6, 1, 2, 1, 2, 1, 0}] = integer(static_cast<std::int32_t>(interfaces.size()));
    for (const MibInterface& i : interfaces) {
        // Interface rows are keyed by column, then ifIndex, so all ifIndex values sort before all
        // ifDescr values. With interfaces 1 and 2 the order is 2.2.1.1.1, 2.2.1.1.2, 2.2.1.2.1 and
        // so on. A repeated index overwrites the earlier row.
        const auto row = [&](std::uint32_t column) {
            return Oid{1, 3, 6, 1, 2, 1, 2, 2, 1, column, static_cast<std::uint32_t>(i.index)};
        };
        view[row(1)] = integer(i.index);
        view[row(2)] = octets(ASN_OCTETSTRING, i.description);
        view[row(3)] = integer(i.type);
        // Columns 4 and 5 are not held, so GETNEXT from a column-3 name moves straight to column
        // 6.
        view[row(6)] = octets(ASN_OCTETSTRING, i.physicalAddress);
    }
    for (const MibAddress& a : addresses) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(&a.address);
        const auto row = [&](std::uint32_t column) {
            return Oid{1, 3, 6, 1, 2, 1, 4, 20, 1, column, b[0], b[1], b[2], b[3]};
        };
        // The value is the same four bytes, copied as they stand in network order.
        view[row(1)] = octets(ASN_IPADDRESS, std::string(reinterpret_cast<const char*>(&a.address), 4));
        view[row(2)] = integer(a.interfaceIndex);
        view[row(3)] = octets(ASN_IPADDRESS, std::string(reinterpret_cast<const char*>(&a.mask), 4));
    }
    return view;
}

// getifaddrs reads the tables through netlink, so it sees the network
// namespace the program runs in (the files under /sys/class/net show the
// namespace sysfs was mounted in). Its link entries give the index, the
// hardware type and address of every interface, its IPv4 entries the
// addresses and masks.
void ReadSystemInterfaces(std::vector<MibInterface>& interfaces, std::vector<MibAddress>& addresses)
{
    // Both lists are cleared first, so when getifaddrs fails the caller gets empty lists and the
    // view holds only ifNumber 0.
    interfaces.clear();
    addresses.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return;
    // Keyed by ifIndex, so the link and address entries of one interface merge into one row and
    // the interfaces come out sorted by index.
    std::map<std::int32_t, MibInterface> byIndex;
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        // Entries without an address carry nothing to read.
        if (a->ifa_addr == nullptr)
            continue;
        if (a->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            MibInterface& i = byIndex[link->sll_ifindex];
            i.index = link->sll_ifindex;
            i.description = a->ifa_name;
            i.type = InterfaceType(link->sll_hatype);
            // A loopback has no hardware address, whatever zeros the system
            // shows for it.
            if (link->sll_hatype != ARPHRD_LOOPBACK)
                i.physicalAddress.assign(reinterpret_cast<const char*>(link->sll_addr),
                                         std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr));
        } else if (a->ifa_addr->sa_family == AF_INET) {
            // IPv4 entries carry only the name. if_nametoindex gives 0 when no interface has that
            // name, and the address is then dropped.
            const auto index = static_cast<std::int32_t>(if_nametoindex(a->ifa_name));
            if (index == 0)
                continue;
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            const auto* mask = reinterpret_cast<const sockaddr_in*>(a->ifa_netmask);
            // A missing netmask is stored as 0.0.0.0.
            addresses.push_back({in->sin_addr.s_addr, mask != nullptr ? mask->sin_addr.s_addr : 0u, index});
            // An interface known only by its address has no link entry.
            MibInterface& i = byIndex[index];
            i.index = index;
            // A link entry always sets the description, so the row ends with the interface name
            // whichever entry comes first. The type stays 1 (other) when no link entry shows up.
            if (i.description.empty())
                i.description = a->ifa_name;
        }
    }
    freeifaddrs(list);
    for (auto& [index, i] : byIndex)
        interfaces.push_back(std::move(i));
}

// Answers the bindings in order and stops at the first that fails. Bindings before it stay
// answered and those after it stay untouched; errorIndex is 1-based.
std::int32_t AnswerQuery(const MibView& view, std::uint8_t pduType, SnmpVarBindList* bindings,
                         std::int32_t* errorStatus, std::int32_t* errorIndex)
{
    if (bindings == nullptr || errorStatus == nullptr || errorIndex == nullptr)
        return 0;
    *errorStatus = SNMP_ERRORSTATUS_NOERROR;
    *errorIndex = 0;
    // Any other request kind fails as a whole with GENERR and index 0.
    if (pduType != SNMP_PDU_GET && pduType != SNMP_PDU_GETNEXT) {
        *errorStatus = SNMP_ERRORSTATUS_GENERR;
        return 1;
    }
    for (std::uint32_t i = 0; i < bindings->len; ++i) {
        SnmpVarBind& binding = bindings->list[i];
        // std::map compares vectors element by element, which is object identifier order, so find
        // and upper_bound work on names directly.
        const Oid name(binding.name.ids, binding.name.ids + binding.name.idLength);
        const auto fail = [&](std::int32_t status) {
            *errorStatus = status;
            *errorIndex = static_cast<std::int32_t>(i + 1);
            return 1;
        };
        if (pduType == SNMP_PDU_GET) {
            const auto found = view.find(name);
            if (found == view.end())
                return fail(SNMP_ERRORSTATUS_NOSUCHNAME);
            if (!SetValue(binding.value, found->second))
                return fail(SNMP_ERRORSTATUS_GENERR);
            continue;
        }
        // upper_bound gives the first name strictly after the one sent, which need not be in the
        // view. GETNEXT on 1.3.6.1.2.1.2 answers 1.3.6.1.2.1.2.1.0, since a prefix sorts before
        // its extensions.
        const auto next = view.upper_bound(name);
        if (next == view.end()) {
            // At the end of the view the name is left as sent, and any old value is freed before
            // the type is set to the exception.
            FreeAsnValue(binding.value);
            binding.value.asnType = SNMP_EXCEPTION_ENDOFMIBVIEW;
            continue;
        }
        // SetName runs first, so if SetValue then fails the binding holds the new name with a null
        // value.
        if (!SetName(binding.name, next->first) || !SetValue(binding.value, next->second))
            return fail(SNMP_ERRORSTATUS_GENERR);
    }
    return 1;
}

}  // namespace platform::snmp
