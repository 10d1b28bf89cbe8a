/*
 * Identifies the processor from the CPUID answers a CpuidSource gives: vendor, signature, a name
 * and the sizes in KB of its first three cache levels. Identify runs the steps in a fixed order.
 * ReadSignature fills the vendor and family fields that the later steps use. ReadExtendedCaches
 * resets the three sizes to -1 and fills what the extended functions give, and the function 2
 * descriptors and then function 4 fill only sizes still below zero. The name comes from the brand
 * string when all three brand functions answer, otherwise from per-vendor tables keyed by family
 * and model, and kUnknownProcessor is used when neither yields text.
 */
#include "analyzer/sysinfo/processor_info.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace analyzer {

namespace {

// Pairs a 12-character vendor string, as ReadSignature assembles it, with its vendor number.
struct VendorName {
    const char* text;
    ProcessorVendor number;
};

// Searched in order by VendorNumber; two strings map to VENDOR_AMD and two to VENDOR_TRANSMETA.
constexpr VendorName kVendors[] = {
    {"AuthenticAMD", VENDOR_AMD},     {"AMD ISBETTER", VENDOR_AMD},       {"GenuineIntel", VENDOR_INTEL},
    {"Geode By NSC", VENDOR_NSC},     {"UMC UMC UMC ", VENDOR_UMC},       {"CyrixInstead", VENDOR_CYRIX},
    {"NexGenDriven", VENDOR_NEXGEN},  {"CentaurHauls", VENDOR_CENTAUR},   {"RiseRiseRise", VENDOR_RISE},
    {"GenuineTMx86", VENDOR_TRANSMETA}, {"TransmetaCPU", VENDOR_TRANSMETA},
};

// Cache descriptors of function 2. Sizes are KB, the trace cache's
// thousands of micro-operations.
enum class DescriptorKind { None, Instruction, Data, Trace, L2, L3, Tlb, L2IfNoneSeen };

// One entry of the function 2 table: a descriptor byte, what it describes and its size; Tlb and
// None entries carry 0 and never change a size.
struct Descriptor {
    std::uint8_t value;
    DescriptorKind kind;
    std::int32_t size;
};

// Every byte that function 2 may report has to be listed, 0x00 included as None so that zero bytes
// in the registers don't end decoding; ReadCacheDescriptors drops the whole list on any byte
// missing here.
constexpr Descriptor kDescriptors[] = {
    {0x00, DescriptorKind::None, 0},
    {0x01, DescriptorKind::Tlb, 0}, {0x02, DescriptorKind::Tlb, 0}, {0x03, DescriptorKind::Tlb, 0},
    {0x04, DescriptorKind::Tlb, 0},
    {0x06, DescriptorKind::Instruction, 8},
    {0x08, DescriptorKind::Instruction, 16},
    {0x0A, DescriptorKind::Data, 8},
    {0x0C, DescriptorKind::Data, 16},
    {0x10, DescriptorKind::Data, 16},
    {0x15, DescriptorKind::Instruction, 16},
    {0x1A, DescriptorKind::L2, 96},
    {0x22, DescriptorKind::L3, 512},
    {0x23, DescriptorKind::L3, 1024},
    {0x25, DescriptorKind::L3, 2048},
    {0x29, DescriptorKind::L3, 4096},
    {0x39, DescriptorKind::L2, 128},
    {0x3C, DescriptorKind::L2, 256},
    {0x40, DescriptorKind::L2IfNoneSeen, 0},
    {0x41, DescriptorKind::L2, 128},
    {0x42, DescriptorKind::L2, 256},
    {0x43, DescriptorKind::L2, 512},
    {0x44, DescriptorKind::L2, 1024},
    {0x45, DescriptorKind::L2, 2048},
    {0x50, DescriptorKind::Tlb, 0}, {0x51, DescriptorKind::Tlb, 0}, {0x52, DescriptorKind::Tlb, 0},
    {0x5B, DescriptorKind::Tlb, 0}, {0x5C, DescriptorKind::Tlb, 0}, {0x5D, DescriptorKind::Tlb, 0},
    {0x66, DescriptorKind::Data, 8},
    {0x67, DescriptorKind::Data, 16},
    {0x68, DescriptorKind::Data, 32},
    {0x70, DescriptorKind::Trace, 12},
    {0x71, DescriptorKind::Trace, 16},
    {0x72, DescriptorKind::Trace, 32},
    {0x77, DescriptorKind::Instruction, 16},
    {0x79, DescriptorKind::L2, 128},
    {0x7A, DescriptorKind::L2, 256},
    {0x7B, DescriptorKind::L2, 512},
    {0x7C, DescriptorKind::L2, 1024},
    {0x7E, DescriptorKind::L2, 256},
    {0x81, DescriptorKind::L2, 128},
    {0x82, DescriptorKind::L2, 256},
    {0x83, DescriptorKind::L2, 512},
    {0x84, DescriptorKind::L2, 1024},
    {0x85, DescriptorKind::L2, 2048},
    {0x88, DescriptorKind::L3, 2048},
    {0x89, DescriptorKind::L3, 4096},
    {0x8A, DescriptorKind::L3, 8192},
    {0x8D, DescriptorKind::L3, 3072},
    {0x90, DescriptorKind::Tlb, 0}, {0x96, DescriptorKind::Tlb, 0}, {0x9B, DescriptorKind::Tlb, 0},
    // Prefetch sizes, and the two values by which newer processors say that
    // their caches (FF) and translation buffers (FE) are described by other
    // functions: none of them is a cache size, and none ends the decoding.
    {0xF0, DescriptorKind::None, 0}, {0xF1, DescriptorKind::None, 0},
    {0xFE, DescriptorKind::None, 0}, {0xFF, DescriptorKind::None, 0},
};

// Linear search; nullptr for a byte not in the table.
const Descriptor* FindDescriptor(std::uint8_t value)
{
    for (const Descriptor& d : kDescriptors)
        if (d.value == value)
            return &d;
    return nullptr;
}

// An answer of 0x80000000 that names extended functions (its top bit set
// and at most 255 of them), as opposed to the leftover registers an older
// processor answers with.
bool NamesExtendedFunctions(std::uint32_t eax)
{
    // Example: 0x80000008 passes; 0x80000000 itself names none beyond it and fails, as does a
    // leftover such as 0x00000002 with the top bit clear.
    return eax > 0x80000000u && eax <= 0x800000FFu;
}

// The processors whose extended functions may not be trusted, by vendor and
// signature.
bool ExtendedFunctionsAbsentByVendor(ProcessorVendor vendor, std::uint32_t family, std::uint32_t model)
{
    // Family and model are the 4-bit fields of function 1. True means the answer is not trusted on
    // its own: an AMD family 5 model 5 gives true, model 6 gives false. Unlisted vendors give
    // false, so their answer is taken as it is.
    switch (vendor) {
    case VENDOR_AMD:
        return family < 5 || (family == 5 && model < 6);
    case VENDOR_INTEL:
        return family < 15;
    case VENDOR_CYRIX:
        return family < 5 || (family == 5 && model < 4) || (family == 6 && model < 5);
    case VENDOR_CENTAUR:
        return family < 5 || (family == 5 && model < 8);
    case VENDOR_TRANSMETA:
        return family < 5;
    default:
        return false;
    }
}

// Takes count bits starting at bit low; count must stay below 32, as shifting 1u by 32 is
// undefined. Example: Bits(0x000006F2, 4, 4) is 15.
std::uint32_t Bits(std::uint32_t value, unsigned low, unsigned count)
{
    return (value >> low) & ((1u << count) - 1u);
}

// Appends the four bytes of a register lowest byte first, the order in which CPUID packs text, so
// one register gives four characters such as "Genu".
void AppendRegister(std::string& text, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        text.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Only the 4-bit family and model are used; unlisted models get a per-family fallback and other
// families a general one.
const char* AmdName(std::uint32_t family, std::uint32_t model)
{
    switch (family) {
    case 4:
        switch (model) {
        case 3: return "80486DX2";
        case 7: return "80486DX2 WriteBack";
        case 8: return "80486DX4";
        case 9: return "80486DX4 WriteBack";
        case 14: return "5x86";
        case 15: return "5x86WB";
        default: return "Unknown 80486 family";
        }
    case 5:
        switch (model) {
        case 0: return "SSA5 (PR75, PR90, PR100)";
        case 1: return "5k86 (PR120, PR133)";
        case 2: return "5k86 (PR166)";
        case 3: return "5k86 (PR200)";
        case 6: return "K6 (0.30 µm)";
        case 7: return "K6 (0.25 µm)";
        case 8: return "K6-2";
        case 9: return "K6-III";
        case 13: return "K6-2+ or K6-III+ (0.18 µm)";
        default: return "Unknown 80586 family";
        }
    case 6:
        switch (model) {
        case 1: return "Athlon™ (0.25 µm)";
        case 2: return "Athlon™ (0.18 µm)";
        case 3: return "Duron™ (SF core)";
        case 4: return "Athlon™ (Thunderbird core)";
        case 6: return "Athlon™ (Palomino core)";
        case 7: return "Duron™ (Morgan core)";
        case 8: return "Athlon™ XP (Thoroughbred core)";
        default: return "Unknown K7 family";
        }
    default:
        return "Unknown AMD family";
    }
}

// Null: the name stays as it is.
const char* IntelName(std::uint32_t family, std::uint32_t model, std::uint32_t extendedFamily)
{
    // Only family 15 looks at the extended family: 0 picks by model, 1 gives one fixed name, and
    // any other value gives nullptr.
    switch (family) {
    case 3:
        return "Newer i80386 family";
    case 4:
        switch (model) {
        case 0: return "i80486DX-25/33";
        case 1: return "i80486DX-50";
        case 2: return "i80486SX";
        case 3: return "i80486DX2";
        case 4: return "i80486SL";
        case 5: return "i80486SX2";
        case 7: return "i80486DX2 WriteBack";
        case 8: return "i80486DX4";
        case 9: return "i80486DX4 WriteBack";
        default: return "Unknown 80486 family";
        }
    case 5:
        switch (model) {
        case 0: return "P5 A-Step";
        case 1: return "P5";
        case 2:
        case 7: return "P54C";
        case 3: return "P24T OverDrive";
        case 4: return "P55C";
        case 8: return "P55C (0.25µm)";
        default: return "Unknown Pentium® family";
        }
    case 6:
        switch (model) {
        case 0: return "P6 A-Step";
        case 1: return "P6";
        case 3: return "Pentium® II (0.28 µm)";
        case 5: return "Pentium® II (0.25 µm)";
        case 6: return "Pentium® II With On-Die L2 Cache";
        case 7: return "Pentium® III (0.25 µm)";
        case 8: return "Pentium® III (0.18 µm) With 256 KB On-Die L2 Cache ";
        case 10: return "Pentium® III (0.18 µm) With 1 Or 2 MB On-Die L2 Cache ";
        case 11: return "Pentium® III (0.13 µm) With 256 Or 512 KB On-Die L2 Cache ";
        default: return "Unknown P6 family";
        }
    case 7:
        return "Intel Merced (IA-64)";
    case 15:
        switch (extendedFamily) {
        case 0:
            switch (model) {
            case 0:
            case 1: return "Pentium® IV (0.18 µm)";
            case 2: return "Pentium® IV (0.13 µm)";
            default: return "Unknown Pentium 4 family";
            }
        case 1:
            return "Intel McKinley (IA-64)";
        default:
            return nullptr;
        }
    default:
        return "Unknown Intel family";
    }
}

const char* UmcName(std::uint32_t family, std::uint32_t model)
{
    if (family == 4 && model == 1)
        return "U5D";
    if (family == 4 && model == 2)
        return "U5S";
    return "Unknown UMC family";
}

const char* CyrixName(std::uint32_t family, std::uint32_t model)
{
    switch (family) {
    case 4:
        switch (model) {
        case 4: return "MediaGX GX, GXm";
        case 9: return "5x86";
        default: return "Unknown Cx5x86 family";
        }
    case 5:
        switch (model) {
        case 2: return "Cx6x86";
        case 4: return "MediaGX GXm";
        default: return "Unknown Cx6x86 family";
        }
    case 6:
        switch (model) {
        case 0: return "6x86MX";
        case 5: return "Cyrix M2 Core";
        case 6: return "WinChip C5A Core";
        case 7: return "WinChip C5B\\C5C Core";
        case 8: return "WinChip C5C-T Core";
        default: return "Unknown 6x86MX\\Cyrix III family";
        }
    default:
        return "Unknown Cyrix family";
    }
}

const char* CentaurName(std::uint32_t family, std::uint32_t model)
{
    if (family == 5 && model == 4)
        return "C6";
    if (family == 5 && model == 8)
        return "C2";
    if (family == 5 && model == 9)
        return "C3";
    if (family == 6 && model == 6)
        return "VIA Cyrix III - Samuel";
    return "Unknown IDT\\Centaur family";
}

const char* RiseName(std::uint32_t family, std::uint32_t model)
{
    if (family == 5 && model == 0)
        return "mP6 (0.25 µm)";
    if (family == 5 && model == 2)
        return "mP6 (0.18 µm)";
    return "Unknown Rise family";
}

const char* TransmetaName(std::uint32_t family, std::uint32_t model)
{
    // Only family 5 model 4 gets a specific name; any other model of family 5 gets the Crusoe
    // fallback.
    if (family != 5)
        return "Unknown Transmeta family";
    return model == 4 ? "Crusoe TM3x00 and TM5x00" : "Unknown Crusoe family";
}

// The sizes in KB that function 4 gives per level (1 to 3); -1 for a level
// it does not describe.
std::array<std::int32_t, 3> DeterministicCacheSizes(CpuidSource& cpuid)
{
    // Byte totals per level in 64 bits, -1 meaning no cache of that level has been described yet.
    std::array<std::int64_t, 3> bytes{-1, -1, -1};
    // Each sub-function describes one cache; the first of type 0 ends the
    // list. 64 is far more caches than any processor has.
    for (std::uint32_t index = 0; index < 64; ++index) {
        // The sub-function index selects one cache; a failed query ends the list just as a type of
        // 0 does.
        const auto r = cpuid.Query(4, index);
        if (!r)
            break;
        const std::uint32_t type = Bits(r->eax, 0, 5);
        if (type == 0)
            break;
        // A level outside 1 to 3 is skipped, not a reason to stop.
        const std::uint32_t level = Bits(r->eax, 5, 3);
        if (level < 1 || level > 3)
            continue;
        // Each of the four fields is stored one below its value, hence the +1s. Example: ebx bits
        // 22–31 = 7, bits 12–21 = 0, bits 0–11 = 63 and ecx = 63 give 8 × 1 × 64 × 64 = 32768
        // bytes.
        const std::int64_t size = std::int64_t{Bits(r->ebx, 22, 10) + 1} * (Bits(r->ebx, 12, 10) + 1) *
                                  (Bits(r->ebx, 0, 12) + 1) * (std::int64_t{r->ecx} + 1);
        std::int64_t& total = bytes[level - 1];
        // Caches on one level add up, so a 32 KB instruction and a 32 KB data cache at level 1
        // make 64 KB; the first cache found replaces the -1.
        total = (total < 0 ? 0 : total) + size;
    }
    // Bytes become whole KB, rounded down and capped at INT32_MAX; 32768 bytes gives 32, and a
    // level never described stays -1.
    std::array<std::int32_t, 3> kb{-1, -1, -1};
    for (std::size_t i = 0; i < kb.size(); ++i)
        if (bytes[i] > 0)
            kb[i] = static_cast<std::int32_t>(std::min<std::int64_t>(bytes[i] / 1024, INT32_MAX));
    return kb;
}

}  // namespace

// Whole-string comparison, so all 12 characters must match, trailing spaces included; any other
// string gives VENDOR_OTHER.
ProcessorVendor VendorNumber(const std::string& vendorString)
{
    for (const VendorName& v : kVendors)
        if (vendorString == v.text)
            return v.number;
    return VENDOR_OTHER;
}

// The source is queried only during construction, by Identify and the steps it calls.
CProcessorInfo::CProcessorInfo(CpuidSource& cpuid)
{
    Identify(cpuid);
}

// Queries the running processor through a SystemCpuid that lives only for this Identify call.
CProcessorInfo::CProcessorInfo()
{
    SystemCpuid cpuid;
    Identify(cpuid);
}

// kind is one of kCacheL1 to kCacheL3, sizes in KB; any other kind, like a level no source gave,
// returns -1.
std::int32_t CProcessorInfo::GetCacheSize(std::uint32_t kind) const
{
    switch (kind) {
    case kCacheL1: return l1_;
    case kCacheL2: return l2_;
    case kCacheL3: return l3_;
    default: return -1;
    }
}

void CProcessorInfo::Identify(CpuidSource& cpuid)
{
    // Without an answer to function 0 nothing more is queried and only the name is set.
    if (!ReadSignature(cpuid)) {
        name_ = kUnknownProcessor;
        return;
    }
    // The extended functions, then the descriptors and then function 4 each
    // give the sizes the ones before left unknown.
    ReadExtendedCaches(cpuid);
    // Function 2 is consulted only when L1 or L2 is still unknown; a missing L3 alone goes
    // straight to function 4.
    if (l1_ < 0 || l2_ < 0)
        ReadCacheDescriptors(cpuid);
    // Makes its own check and returns unless the vendor is Intel and some size is still -1.
    ReadDeterministicCaches(cpuid);
    // A brand string, when all three brand functions answer, takes precedence over the table
    // names.
    if (!ReadBrandString(cpuid))
        NameFromTable();
    if (name_.empty())
        name_ = kUnknownProcessor;
}

// False when the processor cannot identify itself at all.
bool CProcessorInfo::ReadSignature(CpuidSource& cpuid)
{
    // Function 0 gives the vendor string in ebx, edx and ecx, in that order.
    const auto vendor = cpuid.Query(0);
    if (!vendor)
        return false;
    // Appends to vendorString_; each constructor calls Identify once, so the 12 characters are
    // written once.
    AppendRegister(vendorString_, vendor->ebx);
    AppendRegister(vendorString_, vendor->edx);
    AppendRegister(vendorString_, vendor->ecx);
    vendor_ = VendorNumber(vendorString_);
    // Without function 1 the signature fields keep the values they had, and ReadSignature still
    // succeeds.
    if (const auto signature = cpuid.Query(1)) {
        const std::uint32_t eax = signature->eax;
        // Field positions: stepping bits 0–3, model 4–7, family 8–11, type 12–15, extended model
        // 16–19, extended family 20–27. Example: eax 0x000006F2 gives family 6, model 15, stepping
        // 2.
        type_ = Bits(eax, 12, 4);
        family_ = Bits(eax, 8, 4);
        model_ = Bits(eax, 4, 4);
        stepping_ = Bits(eax, 0, 4);
        extendedFamily_ = Bits(eax, 20, 8);
        extendedModel_ = Bits(eax, 16, 4);
    }
    return true;
}

// The vendor rule keeps the leftovers that older processors answer to
// 0x80000000 from being taken for extended functions; a processor that
// does name its extended functions there has them, whatever its family.
bool CProcessorInfo::ExtendedFunctionAvailable(CpuidSource& cpuid, std::uint32_t function)
{
    // Queried anew for every check; eax holds the highest extended function.
    const auto highest = cpuid.Query(0x80000000u);
    if (!highest)
        return false;
    if (ExtendedFunctionsAbsentByVendor(vendor_, family_, model_) && !NamesExtendedFunctions(highest->eax))
        return false;
    // Compares the function numbers without their top bit. Example: a highest of 0x80000008 allows
    // 0x80000006, as 6 ≤ 8, but not 0x80000009.
    return static_cast<std::int32_t>(function & 0x7FFFFFFFu) <= static_cast<std::int32_t>(highest->eax & 0x7FFFFFFFu);
}

// A size of 0 is what a processor answers for a function it leaves empty;
// it is not a cache of 0 KB.
void CProcessorInfo::ReadExtendedCaches(CpuidSource& cpuid)
{
    // Resets all three sizes, so this has to run before the other cache steps, which fill only
    // values still below zero.
    l1_ = -1;
    l2_ = -1;
    l3_ = -1;
    if (ExtendedFunctionAvailable(cpuid, 0x80000005u))
        if (const auto r = cpuid.Query(0x80000005u)) {
            // Adds two one-byte KB sizes, bits 24–31 of edx and of ecx; 64 and 64 give an L1 of
            // 128.
            const std::int32_t size = static_cast<std::int32_t>(Bits(r->edx, 24, 8) + Bits(r->ecx, 24, 8));
            l1_ = size > 0 ? size : -1;
        }
    if (ExtendedFunctionAvailable(cpuid, 0x80000006u))
        if (const auto r = cpuid.Query(0x80000006u)) {
            // Bits 16–31 of ecx hold the L2 size in KB.
            const std::int32_t size = static_cast<std::int32_t>(Bits(r->ecx, 16, 16));
            l2_ = size > 0 ? size : -1;
            // The third level in units of 512 KB, where the vendor defines it.
            if (vendor_ == VENDOR_AMD && Bits(r->edx, 18, 14) > 0)
                l3_ = static_cast<std::int32_t>(Bits(r->edx, 18, 14) * 512);
        }
}

// A descriptor this table does not know makes the whole list untrustworthy:
// nothing of it is taken.
void CProcessorInfo::ReadCacheDescriptors(CpuidSource& cpuid)
{
    // Largest size seen per kind, -1 when none; raise keeps the maximum, so a repeated or smaller
    // descriptor of a kind never lowers it.
    std::int32_t instruction = -1, data = -1, trace = -1, l2 = -1, l3 = -1;
    const auto raise = [](std::int32_t& size, std::int32_t value) { size = std::max(size, value); };
    // Starts at 1 so that function 2 is asked at least once; the low byte of eax in each answer
    // sets the call count anew, and a 0 there ends the loop after the first answer.
    std::uint32_t calls = 1;
    for (std::uint32_t done = 0; done < calls; ++done) {
        const auto r = cpuid.Query(2);
        if (!r)
            break;
        calls = r->eax & 0xFF;
        // 15 descriptor bytes per answer: the three upper bytes of eax, whose low byte is the call
        // count, then four from each of ebx, ecx and edx, lowest byte first.
        std::array<std::uint8_t, 15> bytes{};
        std::size_t n = 0;
        for (int i = 1; i < 4; ++i)
            bytes[n++] = static_cast<std::uint8_t>(r->eax >> (8 * i));
        for (std::uint32_t reg : {r->ebx, r->ecx, r->edx})
            for (int i = 0; i < 4; ++i)
                bytes[n++] = static_cast<std::uint8_t>(reg >> (8 * i));
        for (std::uint8_t value : bytes) {
            const Descriptor* d = FindDescriptor(value);
            // Returns without setting any field, discarding even sizes gathered in earlier passes
            // of this loop.
            if (d == nullptr)
                return;
            switch (d->kind) {
            case DescriptorKind::Instruction: raise(instruction, d->size); break;
            case DescriptorKind::Data: raise(data, d->size); break;
            case DescriptorKind::Trace: raise(trace, d->size); break;
            case DescriptorKind::L2: raise(l2, d->size); break;
            case DescriptorKind::L3: raise(l3, d->size); break;
            // Moves L2 from -1 to 0 only; a real L2 size seen before or after still wins through
            // raise, so L2 ends at 0 only when no other L2 descriptor appears.
            case DescriptorKind::L2IfNoneSeen:
                if (l2 < 0)
                    l2 = 0;
                break;
            case DescriptorKind::None:
            case DescriptorKind::Tlb:
                break;
            }
        }
    }
    // L1 is instruction plus data when both are known, else whichever is known, else the trace
    // size. Example: 16 and 16 give 32; only a trace cache of 12 gives 12; nothing at all gives
    // -1.
    std::int32_t l1 = trace;
    if (instruction >= 0 && data >= 0)
        l1 = instruction + data;
    else if (instruction >= 0 || data >= 0)
        l1 = std::max(instruction, data);
    // Fills only sizes the extended functions left below zero, so their values are never
    // overwritten.
    for (auto [size, found] : {std::pair{&l1_, l1}, std::pair{&l2_, l2}, std::pair{&l3_, l3}})
        if (*size < 0)
            *size = found;
}

// Newer processors describe their caches through function 4 only; what the
// older functions left unknown is taken from there.
void CProcessorInfo::ReadDeterministicCaches(CpuidSource& cpuid)
{
    // Skipped for every vendor but Intel, and when all three levels already have a size.
    if (vendor_ != VENDOR_INTEL || (l1_ >= 0 && l2_ >= 0 && l3_ >= 0))
        return;
    const auto sizes = DeterministicCacheSizes(cpuid);
    for (auto [size, found] : {std::pair{&l1_, sizes[0]}, std::pair{&l2_, sizes[1]}, std::pair{&l3_, sizes[2]}})
        if (*size < 0)
            *size = found;
}

bool CProcessorInfo::ReadBrandString(CpuidSource& cpuid)
{
    std::string brand;
    // Functions 0x80000002 to 0x80000004 give 16 bytes each, 48 in all; if any is unavailable or
    // unanswered, name_ is left as it was and false sends Identify to the tables.
    for (std::uint32_t function = 0x80000002u; function <= 0x80000004u; ++function) {
        if (!ExtendedFunctionAvailable(cpuid, function))
            return false;
        const auto r = cpuid.Query(function);
        if (!r)
            return false;
        for (std::uint32_t reg : {r->eax, r->ebx, r->ecx, r->edx})
            AppendRegister(brand, reg);
    }
    std::size_t start = 0;
    // Leading spaces and zero bytes are skipped only for Intel; other vendors keep them.
    if (vendor_ == VENDOR_INTEL)
        while (start < brand.size() && (brand[start] == ' ' || brand[start] == '\0'))
            ++start;
    brand.erase(0, start);
    // Cuts at the first zero byte. An empty result still counts as success, and Identify then
    // replaces it with kUnknownProcessor.
    brand.resize(std::strlen(brand.c_str()));
    // The brand string is ASCII; a byte beyond it would not be valid text.
    for (char& c : brand)
        if (static_cast<unsigned char>(c) >= 0x80)
            c = '?';
    name_ = brand;
    return true;
}

void CProcessorInfo::NameFromTable()
{
    // Stays nullptr for a vendor value the switch does not list, as it does when IntelName returns
    // nullptr.
    const char* name = nullptr;
    switch (vendor_) {
    case VENDOR_AMD: name = AmdName(family_, model_); break;
    case VENDOR_INTEL: name = IntelName(family_, model_, extendedFamily_); break;
    case VENDOR_NSC: name = "Cx486SLC \\ DLC \\ Cx486S A-Step"; break;
    case VENDOR_UMC: name = UmcName(family_, model_); break;
    case VENDOR_CYRIX: name = CyrixName(family_, model_); break;
    case VENDOR_NEXGEN: name = family_ == 5 && model_ == 0 ? "Nx586 or Nx586FPU" : "Unknown NexGen family"; break;
    case VENDOR_CENTAUR: name = CentaurName(family_, model_); break;
    case VENDOR_RISE: name = RiseName(family_, model_); break;
    case VENDOR_TRANSMETA: name = TransmetaName(family_, model_); break;
    case VENDOR_OTHER: name = "Unknown family"; break;
    }
    // With nullptr, name_ keeps its value; Identify replaces it if it is empty.
    if (name != nullptr)
        name_ = name;
}

}  // namespace analyzer
