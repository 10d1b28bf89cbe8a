#include "analyzer/sysinfo/cpuid.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define TRZ_HAVE_CPUID 1
#endif

namespace analyzer {

std::optional<CpuidRegisters> SystemCpuid::Query(std::uint32_t leaf, std::uint32_t subleaf)
{
#ifdef TRZ_HAVE_CPUID
    // __get_cpuid_max answers 0 where the instruction is missing (an early
    // 32-bit processor); a 64-bit processor always has it.
    const std::uint32_t highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
    if (highest == 0)
        return std::nullopt;
    // Extended functions are asked whatever the highest one: the caller
    // judges the answer of 0x80000000 itself.
    if ((leaf & 0x80000000u) == 0 && leaf > highest)
        return std::nullopt;
    CpuidRegisters r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
#else
    (void)leaf;
    (void)subleaf;
    return std::nullopt;
#endif
}

}  // namespace analyzer
