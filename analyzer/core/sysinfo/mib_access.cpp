/*
 * Reads the network adapters through an SNMP extension agent loaded as a shared library.
 * CMibAccess resolves the agent's entry points, and Init starts the agent. WalkInterfaces then
 * repeats GETNEXT queries over interface-table and address-table columns held in one binding list,
 * storing rows of both tables. GetAdapters joins each address row to its interface row by
 * interface index. ReadNetworkAdapters runs these in that order and formats the joined records
 * through AdapterTexts. Object names and values of bindings live in malloc memory owned by
 * Bindings.
 */
#include "analyzer/sysinfo/network_adapters.h"

#include "platform/snmp/snmp_values.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace analyzer {

namespace {

// MIB-II objects (RFC 1213): ifNumber, the interface table's columns and
// the IP address table's columns. A column is identified by its first 10
// components; the row index follows.
constexpr std::uint32_t kIfNumber[] = {1, 3, 6, 1, 2, 1, 2, 1};
// The length of each column identifier below; a row's index components follow it in a reply.
constexpr std::uint32_t kColumnLength = 10;
constexpr std::uint32_t kIfIndex[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 1};
constexpr std::uint32_t kIfDescr[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 2};
constexpr std::uint32_t kIfType[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 3};
constexpr std::uint32_t kIfPhysAddress[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 6};
constexpr std::uint32_t kIpAdEntAddr[] = {1, 3, 6, 1, 2, 1, 4, 20, 1, 1};
constexpr std::uint32_t kIpAdEntIfIndex[] = {1, 3, 6, 1, 2, 1, 4, 20, 1, 2};
constexpr std::uint32_t kIpAdEntNetMask[] = {1, 3, 6, 1, 2, 1, 4, 20, 1, 3};

// A walk ends long before this many rows unless the agent never leaves its
// columns.
constexpr std::size_t kMaxRows = 65536;

// Wraps a constant array without copying it. The const_cast only satisfies the type, so the result
// must be copied before anything writes or frees it.
AsnObjectIdentifier View(const std::uint32_t* ids, std::uint32_t length)
{
    return {length, const_cast<std::uint32_t*>(ids)};
}

// The bindings of one query, freed when it goes.
class Bindings {
public:
    Bindings() = default;
    // Frees the names it copied and any values the agent stored in the bindings.
    ~Bindings()
    {
        for (SnmpVarBind& b : list_)
            MibVarBindFree(&b);
    }
    Bindings(const Bindings&) = delete;
    Bindings& operator=(const Bindings&) = delete;

    // The value starts as ASN_NULL so that freeing an unanswered binding has no value to release.
    // The name is a private copy because a GETNEXT reply replaces it with the next object's name.
    bool Add(const std::uint32_t* ids, std::uint32_t length)
    {
        SnmpVarBind binding{};
        binding.value.asnType = ASN_NULL;
        const AsnObjectIdentifier source = View(ids, length);
        // A failed copy adds nothing, so the destructor has nothing of it to free.
        if (!MibOidCopy(&binding.name, &source))
            return false;
        list_.push_back(binding);
        return true;
    }
    // Points into list_, so no binding may be added while the agent uses this list.
    SnmpVarBindList List() { return {list_.data(), static_cast<std::uint32_t>(list_.size())}; }
    const SnmpVarBind& operator[](std::size_t i) const { return list_[i]; }

private:
    std::vector<SnmpVarBind> list_;
};

// Whether the binding answers a row of the column: its name continues the
// column's identifier and it holds a value.
bool InColumn(const SnmpVarBind& binding, const std::uint32_t* column)
{
    // More than 10 components means a row index follows the column. End-of-view means the walk has
    // passed the last object.
    const AsnObjectIdentifier c = View(column, kColumnLength);
    return binding.name.idLength > kColumnLength && MibOidCompare(&binding.name, &c, kColumnLength) == 0 &&
           binding.value.asnType != SNMP_EXCEPTION_ENDOFMIBVIEW;
}

// Counter, gauge and time values are taken as signed. Any other type, including an unanswered
// ASN_NULL, gives 0.
std::int32_t Number(const SnmpVarBind& binding)
{
    switch (binding.value.asnType) {
    case ASN_INTEGER:
        return binding.value.asnValue.number;
    case ASN_COUNTER32:
    case ASN_GAUGE32:
    case ASN_TIMETICKS:
        return static_cast<std::int32_t>(binding.value.asnValue.unsignedNumber);
    default:
        return 0;
    }
}

// The bytes of a string-valued binding; none for another type.
std::pair<const std::uint8_t*, std::size_t> Bytes(const SnmpVarBind& binding)
{
    switch (binding.value.asnType) {
    case ASN_OCTETSTRING:
    case ASN_IPADDRESS:
    case ASN_OPAQUE:
        if (binding.value.asnValue.string.stream == nullptr)
            return {nullptr, 0};
        return {binding.value.asnValue.string.stream, binding.value.asnValue.string.length};
    default:
        return {nullptr, 0};
    }
}

// Copies at most 4 bytes, so a shorter value leaves trailing zeros and a missing one gives
// 0.0.0.0.
std::array<std::uint8_t, 4> Address(const SnmpVarBind& binding)
{
    std::array<std::uint8_t, 4> address{};
    const auto [bytes, length] = Bytes(binding);
    if (bytes != nullptr)
        std::memcpy(address.data(), bytes, std::min<std::size_t>(length, address.size()));
    return address;
}

// The first `limit` bytes, never ending inside a UTF-8 sequence.
std::string CutText(const std::uint8_t* bytes, std::size_t length, std::size_t limit)
{
    std::string text(reinterpret_cast<const char*>(bytes), length);
    // The text ends at its first NUL byte, even when the stated length goes further.
    text.resize(std::strlen(text.c_str()));
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // While the byte at the cut is a UTF-8 continuation byte (10xxxxxx), the cut moves back. For
    // example, a two-byte letter at 62–63 with limit 63 cuts at 62, dropping the whole letter.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

bool AllZero(const std::uint8_t* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

bool BeginsWithDest(const NetworkAdapterRecord& record)
{
    // Needs at least 4 address bytes, which are compared with the characters of "DEST".
    return record.addressLength >= 4 && std::memcmp(record.address.data(), "DEST", 4) == 0;
}

}  // namespace

// target is emptied first, so after a failure it holds nothing to free. A zero-length source
// succeeds with null ids.
int MibOidCopy(AsnObjectIdentifier* target, const AsnObjectIdentifier* source)
{
    target->idLength = 0;
    target->ids = nullptr;
    if (source->idLength == 0)
        return 1;
    auto* ids = static_cast<std::uint32_t*>(std::calloc(source->idLength, sizeof(std::uint32_t)));
    if (ids == nullptr) {
        errno = ENOMEM;
        return 0;
    }
    std::memcpy(ids, source->ids, source->idLength * sizeof(std::uint32_t));
    target->ids = ids;
    target->idLength = source->idLength;
    return 1;
}

// The fields are reset, so a second call frees null, which does nothing.
void MibOidFree(AsnObjectIdentifier* oid)
{
    std::free(oid->ids);
    oid->ids = nullptr;
    oid->idLength = 0;
}

// With n = 10, a row name such as 1.3.6.1.2.1.2.2.1.1.5 equals its column and gives 0, since the
// row index lies beyond the compared part.
int MibOidCompare(const AsnObjectIdentifier* a, const AsnObjectIdentifier* b, std::uint32_t n)
{
    const std::uint32_t count = std::min({a->idLength, b->idLength, n});
    for (std::uint32_t i = 0; i < count; ++i)
        if (a->ids[i] != b->ids[i])
            return static_cast<int>(a->ids[i]) - static_cast<int>(b->ids[i]);
    return 0;
}

void MibVarBindFree(SnmpVarBind* binding)
{
    MibOidFree(&binding->name);
    platform::snmp::FreeAsnValue(binding->value);
}

// A missing library or entry point is not reported here; Init reports it.
CMibAccess::CMibAccess(const std::string& agentPath) : library_(agentPath)
{
    init_ = library_.symbol<PFNSNMPEXTENSIONINIT>("SnmpExtensionInit");
    initEx_ = library_.symbol<PFNSNMPEXTENSIONINITEX>("SnmpExtensionInitEx");
    query_ = library_.symbol<PFNSNMPEXTENSIONQUERY>("SnmpExtensionQuery");
    trap_ = library_.symbol<PFNSNMPEXTENSIONTRAP>("SnmpExtensionTrap");
}

CMibAccess::~CMibAccess() = default;

int CMibAccess::Init()
{
    // Only init and query are required; without them Init gives -1.
    if (!library_.loaded() || init_ == nullptr || query_ == nullptr)
        return -1;
    intptr_t trapEvent = 0;
    AsnObjectIdentifier supportedView{};
    // The agent's view stays the agent's: it is not freed here.
    if (!init_(0, &trapEvent, &supportedView))
        return -3;
    return 0;
}

bool CMibAccess::Query(std::uint8_t pduType, SnmpVarBindList& bindings)
{
    std::int32_t errorStatus = 0;
    std::int32_t errorIndex = 0;
    // Succeeds only when the call returns true and the agent's error status is no-error;
    // errorIndex is not looked at.
    return query_ != nullptr && query_(pduType, &bindings, &errorStatus, &errorIndex) &&
           errorStatus == SNMP_ERRORSTATUS_NOERROR;
}

int CMibAccess::WalkInterfaces(bool includeDest, bool includeNoAddress)
{
    // Stores the filters for Accepts and for a later GetAdapters. Both tables are cleared so a
    // repeated walk starts afresh.
    includeDest_ = includeDest;
    includeNoAddress_ = includeNoAddress;
    interfaces_.clear();
    addresses_.clear();
    interfaceCount_ = 0;
    {
        // The count's binding is scoped so its memory is freed before the walk. GETNEXT on the
        // bare ifNumber name answers with its instance.
        Bindings count;
        if (!count.Add(kIfNumber, std::size(kIfNumber)))
            return 0;
        SnmpVarBindList list = count.List();
        if (!Query(SNMP_PDU_GETNEXT, list))
            return 0;
        interfaceCount_ = Number(count[0]);
    }
    // An unanswered or non-numeric count gives 0, and the walk ends with both tables empty.
    if (interfaceCount_ <= 0)
        return 0;

    // These indexes must follow the order of the columns array below.
    enum { TYPE, PHYS_ADDRESS, IP_ADDRESS, NET_MASK, DESCR, IP_IF_INDEX, IF_INDEX };
    const std::uint32_t* columns[] = {kIfType,   kIfPhysAddress,  kIpAdEntAddr, kIpAdEntNetMask,
                                      kIfDescr, kIpAdEntIfIndex, kIfIndex};
    Bindings walk;
    for (const std::uint32_t* column : columns)
        if (!walk.Add(column, kColumnLength))
            return 0;
    // Only a hint: more rows than the reported count are still kept.
    interfaces_.reserve(static_cast<std::size_t>(interfaceCount_));
    // Both tables are walked side by side; either may have more rows than
    // the other, and every row of both is kept.
    int accepted = 0;
    // Each GETNEXT continues from the names the previous reply left in the same list. The row cap
    // ends a walk where the agent never moves out of its columns.
    while (interfaces_.size() + addresses_.size() < kMaxRows) {
        SnmpVarBindList list = walk.List();
        if (!Query(SNMP_PDU_GETNEXT, list))
            break;
        // When a table runs out of rows, its bindings move past its columns and fail InColumn, so
        // that table adds no rows while the other goes on.
        const bool interfaceRow = InColumn(walk[TYPE], kIfType) && InColumn(walk[PHYS_ADDRESS], kIfPhysAddress);
        const bool addressRow = InColumn(walk[IP_ADDRESS], kIpAdEntAddr);
        if (!interfaceRow && !addressRow)
            break;
        if (interfaceRow) {
            InterfaceRow row;
            // A missing ifIndex leaves the index at 0.
            if (InColumn(walk[IF_INDEX], kIfIndex))
                row.index = Number(walk[IF_INDEX]);
            NetworkAdapterRecord& record = row.record;
            record.type = static_cast<std::uint32_t>(Number(walk[TYPE]));
            const auto [address, length] = Bytes(walk[PHYS_ADDRESS]);
            // The physical address is cut to 14 bytes; bytes past its length stay zero.
            record.addressLength = static_cast<std::uint8_t>(std::min(length, NetworkAdapterRecord::kMaxAddress));
            if (address != nullptr)
                std::memcpy(record.address.data(), address, record.addressLength);
            if (InColumn(walk[DESCR], kIfDescr)) {
                const auto [text, textLength] = Bytes(walk[DESCR]);
                // Cut to 63 bytes on a UTF-8 boundary.
                if (text != nullptr)
                    record.description = CutText(text, textLength, NetworkAdapterRecord::kMaxDescription);
            }
            // Every row is kept whether or not it is accepted; GetAdapters applies its own test.
            if (Accepts(record))
                ++accepted;
            interfaces_.push_back(std::move(row));
        }
        if (addressRow) {
            AddressRow row;
            row.address = Address(walk[IP_ADDRESS]);
            if (InColumn(walk[NET_MASK], kIpAdEntNetMask))
                row.mask = Address(walk[NET_MASK]);
            // A missing mask or interface index stays zero.
            if (InColumn(walk[IP_IF_INDEX], kIpAdEntIfIndex))
                row.interfaceIndex = Number(walk[IP_IF_INDEX]);
            addresses_.push_back(row);
        }
    }
    // Returns the accepted interfaces, not the number of stored rows.
    return accepted;
}

// A record with no address follows includeNoAddress. One starting with "DEST" is refused without
// includeDest. Any other counts unless its first 6 bytes are all zero, so 00-00-00-00-00-00 is
// refused.
bool CMibAccess::Accepts(const NetworkAdapterRecord& record) const
{
    if (record.addressLength == 0)
        return includeNoAddress_;
    if (BeginsWithDest(record) && !includeDest_)
        return false;
    return !AllZero(record.address.data(), 6);
}

std::vector<NetworkAdapterRecord> CMibAccess::GetAdapters() const
{
    std::vector<NetworkAdapterRecord> adapters;
    // Address rows give the order, so an interface with two addresses appears twice.
    for (const AddressRow& address : addresses_) {
        const auto found = std::find_if(interfaces_.begin(), interfaces_.end(), [&](const InterfaceRow& i) {
            return i.index == address.interfaceIndex;
        });
        // An address row whose interface is unknown ends the join; later address rows are not
        // looked at.
        if (found == interfaces_.end())
            break;
        // A copy, so the interface row stays unchanged for its other address rows.
        NetworkAdapterRecord candidate = found->record;
        candidate.ipAddress = address.address;
        candidate.subnetMask = address.mask;
        if (candidate.addressLength == 0 && !includeNoAddress_)
            continue;
        // An address starting with 'D' is listed unless it is "DEST" without includeDest. Any
        // other is listed when its first 6 bytes are not all zero.
        const bool listed = candidate.address[0] == 'D' ? !(BeginsWithDest(candidate) && !includeDest_)
                                                         : !AllZero(candidate.address.data(), 6);
        if (listed)
            adapters.push_back(std::move(candidate));
    }
    return adapters;
}

AdapterInfoText AdapterTexts(const NetworkAdapterRecord& record)
{
    AdapterInfoText text;
    text.description = CutText(reinterpret_cast<const std::uint8_t*>(record.description.data()),
                               record.description.size(), 99);
    const auto dotted = [](const std::array<std::uint8_t, 4>& a) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
        return std::string(buffer);
    };
    text.ipAddress = dotted(record.ipAddress);
    text.subnetMask = dotted(record.subnetMask);
    // The page's field holds 8 address bytes; a longer address is cut there.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t shown = std::min<std::size_t>(record.addressLength, 8);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text.macAddress += '-';
        // High nibble, then low nibble, so bytes 00 1A 2B give "00-1A-2B".
        text.macAddress += kDigits[record.address[i] >> 4];
        text.macAddress += kDigits[record.address[i] & 0x0F];
    }
    return text;
}

std::optional<std::vector<AdapterInfoText>> ReadNetworkAdapters(const std::string& agentPath)
{
    CMibAccess mib(agentPath);
    if (mib.Init() < 0)
        return std::nullopt;
    // With no accepted interface there is nothing, even when address rows were read.
    if (mib.WalkInterfaces(true, true) <= 0)
        return std::nullopt;
    std::vector<AdapterInfoText> adapters;
    for (const NetworkAdapterRecord& record : mib.GetAdapters()) {
        // A record without a description still takes a place in the list, with every text empty.
        if (record.description.empty())
            adapters.emplace_back();
        else
            adapters.push_back(AdapterTexts(record));
    }
    return adapters;
}

}  // namespace analyzer
