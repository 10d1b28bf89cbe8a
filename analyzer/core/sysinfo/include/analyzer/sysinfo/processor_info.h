#pragma once
// CProcessorInfo: the processor's name and cache sizes for the information
// page, identified once when the object is made. The name is the brand
// string the processor reports or, for processors that have none, the entry
// of a table of known processors by vendor, family and model.
#include "analyzer/sysinfo/cpuid.h"

#include <cstdint>
#include <string>

namespace analyzer {

// Vendor numbers by vendor string.
enum ProcessorVendor : std::uint32_t {
    VENDOR_AMD = 0,
    VENDOR_INTEL = 1,
    VENDOR_NSC = 2,
    VENDOR_UMC = 3,
    VENDOR_CYRIX = 4,
    VENDOR_NEXGEN = 5,
    VENDOR_CENTAUR = 6,
    VENDOR_RISE = 7,
    VENDOR_TRANSMETA = 8,
    VENDOR_OTHER = 9,
};

// Cache kinds of GetCacheSize.
inline constexpr std::uint32_t kCacheL1 = 0x8000;
inline constexpr std::uint32_t kCacheL2 = 0x10000;
inline constexpr std::uint32_t kCacheL3 = 0x20000;

// What a processor without the identification instruction shows.
inline constexpr const char* kUnknownProcessor = "unknown";

ProcessorVendor VendorNumber(const std::string& vendorString);

class CProcessorInfo {
public:
    // Identifies the processor through `cpuid`.
    explicit CProcessorInfo(CpuidSource& cpuid);
    // The processor this program runs on.
    CProcessorInfo();

    const std::string& GetName() const { return name_; }
    // The size in KB; -1 when the processor reports none or for another kind.
    std::int32_t GetCacheSize(std::uint32_t kind) const;

    ProcessorVendor Vendor() const { return vendor_; }
    const std::string& VendorString() const { return vendorString_; }
    std::uint32_t Type() const { return type_; }
    std::uint32_t Family() const { return family_; }
    std::uint32_t Model() const { return model_; }
    std::uint32_t Stepping() const { return stepping_; }
    std::uint32_t ExtendedFamily() const { return extendedFamily_; }
    std::uint32_t ExtendedModel() const { return extendedModel_; }

private:
    void Identify(CpuidSource& cpuid);
    bool ReadSignature(CpuidSource& cpuid);
    bool ExtendedFunctionAvailable(CpuidSource& cpuid, std::uint32_t function);
    void ReadExtendedCaches(CpuidSource& cpuid);
    void ReadCacheDescriptors(CpuidSource& cpuid);
    void ReadDeterministicCaches(CpuidSource& cpuid);
    bool ReadBrandString(CpuidSource& cpuid);
    void NameFromTable();

    ProcessorVendor vendor_ = VENDOR_OTHER;
    std::int32_t l1_ = -1;
    std::int32_t l2_ = -1;
    std::int32_t l3_ = -1;
    std::uint32_t type_ = 0;
    std::uint32_t family_ = 0;
    std::uint32_t model_ = 0;
    std::uint32_t stepping_ = 0;
    std::uint32_t extendedFamily_ = 0;
    std::uint32_t extendedModel_ = 0;
    std::string name_;
    std::string vendorString_;
};

}  // namespace analyzer
