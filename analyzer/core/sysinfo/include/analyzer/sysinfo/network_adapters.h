#pragma once
// The computer's network adapters for the information page, read once at
// the start from the interface and IP address tables of the MIB-II
// extension agent beside the program. CMibAccess wraps the agent.
#include "analyzer/plugins/filter_library.h"
#include "platform/snmp/snmp_extension.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace analyzer {

// The object identifier operations of the agent's bindings. Components are
// held in zeroed malloc memory, as the agent expects.
// 1, or 0 with errno set when the memory cannot be had.
int MibOidCopy(AsnObjectIdentifier* target, const AsnObjectIdentifier* source);
void MibOidFree(AsnObjectIdentifier* oid);
// 0 when the first min(count of a, count of b, n) components are equal,
// else the difference of the first unequal pair.
int MibOidCompare(const AsnObjectIdentifier* a, const AsnObjectIdentifier* b, std::uint32_t n);
// Frees the name and a dynamically held value; the value becomes null.
void MibVarBindFree(SnmpVarBind* binding);

// One interface row joined to one address row.
struct NetworkAdapterRecord {
    static constexpr std::size_t kMaxAddress = 14;
    static constexpr std::size_t kMaxDescription = 63;

    std::uint32_t type = 0;                        // ifType
    std::uint8_t addressLength = 0;                // of ifPhysAddress, at most 14
    std::array<std::uint8_t, kMaxAddress> address{};
    std::array<std::uint8_t, 4> ipAddress{};       // network order
    std::array<std::uint8_t, 4> subnetMask{};      // network order
    std::string description;                       // ifDescr, at most 63 bytes
};

// The texts the information page shows of one adapter.
struct AdapterInfoText {
    std::string description;  // at most 99 characters
    std::string ipAddress;    // "%d.%d.%d.%d"
    std::string subnetMask;
    std::string macAddress;   // "00-1A-2B-3C-4D-5E", at most 8 address bytes
};

class CMibAccess {
public:
    // Loads the agent from `agentPath`, which must be absolute: the agent is
    // taken from the program's folder and never looked for elsewhere.
    explicit CMibAccess(const std::string& agentPath);
    ~CMibAccess();
    CMibAccess(const CMibAccess&) = delete;
    CMibAccess& operator=(const CMibAccess&) = delete;

    // 0 on success; -1 without a usable agent library; -3 when the agent
    // refuses to start.
    int Init();
    // Walks the interface and address tables. Returns the number of
    // interfaces accepted: those with a physical address that is not all
    // zeros (one beginning with "DEST" only with includeDest), and with
    // includeNoAddress also those without one.
    int WalkInterfaces(bool includeDest, bool includeNoAddress);
    // Every address row joined to its interface, in the order of the rows,
    // for the interfaces that have an address; the join ends at an address
    // row whose interface is unknown.
    std::vector<NetworkAdapterRecord> GetAdapters() const;

    // The interface count the agent reported before the walk.
    int InterfaceCount() const { return interfaceCount_; }

private:
    struct InterfaceRow {
        std::int32_t index = 0;  // ifIndex
        NetworkAdapterRecord record;
    };
    struct AddressRow {
        std::int32_t interfaceIndex = 0;  // ipAdEntIfIndex
        std::array<std::uint8_t, 4> address{};
        std::array<std::uint8_t, 4> mask{};
    };

    bool Query(std::uint8_t pduType, SnmpVarBindList& bindings);
    bool Accepts(const NetworkAdapterRecord& record) const;

    trz::plugins::FilterLibrary library_;
    PFNSNMPEXTENSIONINIT init_ = nullptr;
    PFNSNMPEXTENSIONINITEX initEx_ = nullptr;
    PFNSNMPEXTENSIONQUERY query_ = nullptr;
    PFNSNMPEXTENSIONTRAP trap_ = nullptr;
    int interfaceCount_ = 0;
    std::vector<InterfaceRow> interfaces_;
    std::vector<AddressRow> addresses_;
    bool includeDest_ = true;
    bool includeNoAddress_ = true;
};

// The adapters with their texts, through the agent at `agentPath`; nothing
// when the agent is missing or refuses, or reports no interface.
std::optional<std::vector<AdapterInfoText>> ReadNetworkAdapters(const std::string& agentPath);

// The texts of one record: the description cut to 99 characters, the
// addresses in dotted decimal, the physical address as upper-case
// hexadecimal pairs joined by "-" (its first 8 bytes).
AdapterInfoText AdapterTexts(const NetworkAdapterRecord& record);

// The agent's file name in the program's folder.
inline constexpr const char* kMibAgentFile = "inetmib1.so";

}  // namespace analyzer
