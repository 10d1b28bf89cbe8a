/*
 * Tests CProcessorInfo by building it over a RecordedCpuid, which answers each identification leaf
 * from a map and pops function 2 answers from a queue, so every case fixes exactly which registers
 * the reading sees. Table-driven suites cover the full name and cache reading, the function 2
 * descriptor lists, the name tables used when there is no brand string, and the signature bit
 * fields. Two tests run on the actual machine. One compares the default-built reading with the
 * instruction itself. The other compares its cache sizes with the kernel's sysfs list or with
 * sysconf.
 */
#include "analyzer/sysinfo/processor_info.h"
#include "recorded_cpuid.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace analyzer;

namespace {

// One recorded processor: record fills the registers, and name, l1, l2 and l3 are the expected
// results in KB, with -1 meaning the size is unknown.
struct Case {
    const char* what;
    void (*record)(RecordedCpuid&);
    const char* name;
    std::int32_t l1, l2, l3;
};

const Case kCases[] = {
    {"current Intel: brand string, L2 from 0x80000006, L1 and L3 from function 4",
     [](RecordedCpuid& c) {
         c.Vendor("GenuineIntel");
         c.Signature(0x000a0671);
         // RecordedCpuid hands this answer to the first leaf 2 query; any later leaf 2 query gets
         // no answer.
         c.descriptors = {{0x00feff01, 0x000000f0, 0, 0}};
         // Leaf 4 is keyed by subleaf. 112 = 48 + 64: subleaf 0 gives (0xb+1) ways × (0x3f+1)-byte
         // lines × (0x3f+1) sets = 48 KB, and subleaf 1 gives 16 ways × 64 × 64 = 64 KB.
         c.leaves[{4, 0}] = {0x1c000121, 0x02c0003f, 0x0000003f, 0};
         c.leaves[{4, 1}] = {0x1c000122, 0x03c0003f, 0x0000003f, 0};
         c.leaves[{4, 2}] = {0x1c000143, 0x03c0003f, 0x000007ff, 0};
         c.leaves[{4, 3}] = {0x1c01c163, 0x03c0003f, 0x00077fff, 0};
         c.leaves[{4, 4}] = {0, 0, 0, 0};
         c.Set(0x80000000u, {0x80000008u, 0, 0, 0});
         c.Set(0x80000005u, {0, 0, 0, 0});
         // ECX bits 31..16 are 0x0800, which gives the expected L2 of 2048 KB.
         c.Set(0x80000006u, {0, 0, 0x08007040, 0});
         c.Brand("Intel(R) Xeon(R) Processor");
     },
     "Intel(R) Xeon(R) Processor", 112, 2048, 491520},
    {"older Intel family 6: junk at 0x80000000, name by model, caches from descriptors",
     [](RecordedCpuid& c) {
         c.Vendor("GenuineIntel");
         c.Signature(0x00000683);
         c.descriptors = {{0x03020101, 0, 0, 0x0C040882}};
         // Leaf 0x80000000 echoes the descriptor registers and no brand leaves are recorded, so
         // the name has to come from the model table.
         c.Set(0x80000000u, {0x03020101, 0, 0, 0x0C040882});
     },
     "Pentium® III (0.18 µm) With 256 KB On-Die L2 Cache ", 32, 256, -1},
    {"Intel brand string loses its leading blanks; L1 from the descriptors' trace and data caches",
     [](RecordedCpuid& c) {
         c.Vendor("GenuineIntel");
         c.Signature(0x00000f27);
         c.descriptors = {{0x665b5001, 0, 0, 0x007b7040}};
         c.Set(0x80000000u, {0x80000004u, 0, 0, 0});
         c.Set(0x80000005u, {0, 0, 0, 0});
         c.Set(0x80000006u, {0, 0, 0x02008040, 0});
         // 14 leading blanks that the Intel reading must drop.
         c.Brand("              Intel(R) Pentium(R) 4 CPU 2.40GHz");
     },
     "Intel(R) Pentium(R) 4 CPU 2.40GHz", 8, 512, -1},
    {"AMD brand string keeps its leading blanks; caches from 0x80000005 and 0x80000006",
     [](RecordedCpuid& c) {
         c.Vendor("AuthenticAMD");
         c.Signature(0x00000642);
         c.Set(0x80000000u, {0x80000008u, 0, 0, 0});
         // ECX and EDX bits 31..24 are each 0x40, so data plus instruction gives 64 + 64 = 128 KB
         // of L1; in 0x80000006, 0x0100 gives 256 KB of L2.
         c.Set(0x80000005u, {0, 0, 0x40020140, 0x40020140});
         c.Set(0x80000006u, {0, 0, 0x01008140, 0});
         c.Brand("  AMD Athlon(tm) Processor");
     },
     "  AMD Athlon(tm) Processor", 128, 256, -1},
    {"current AMD: L3 from 0x80000006",
     [](RecordedCpuid& c) {
         c.Vendor("AuthenticAMD");
         c.Signature(0x00a20f10);
         c.Set(0x80000000u, {0x80000028u, 0, 0, 0});
         c.Set(0x80000005u, {0, 0, 0x20080140, 0x20080140});
         // L3 is EDX bits 31..18 in 512 KB units: 0x01009140 >> 18 = 0x40, and 64 × 512 = 32768.
         c.Set(0x80000006u, {0, 0, 0x02006140, 0x01009140});
         // Trailing blanks stay in the expected AMD name as well.
         c.Brand("AMD Ryzen 5 5600X 6-Core Processor             ");
     },
     "AMD Ryzen 5 5600X 6-Core Processor             ", 64, 512, 32768},
    {"unknown vendor without brand string or descriptors",
     [](RecordedCpuid& c) {
         c.Vendor("SomeNewChips");
         c.Signature(0x00000500);
     },
     "Unknown family", -1, -1, -1},
    {"no identification instruction at all", [](RecordedCpuid&) {}, "unknown", -1, -1, -1},
    {"Intel family 15 of an extended family without a table entry and no brand string",
     [](RecordedCpuid& c) {
         c.Vendor("GenuineIntel");
         // Family field 0xF with extended family 0x02; compare 0x00100f00 below, which does have a
         // table entry.
         c.Signature(0x00200f00);
     },
     "unknown", -1, -1, -1},
};

class ProcessorInfoCases : public ::testing::TestWithParam<Case> {};

TEST_P(ProcessorInfoCases, NameAndCachesFromRecordedRegisters)
{
    RecordedCpuid cpuid;
    GetParam().record(cpuid);
    const CProcessorInfo info(cpuid);
    EXPECT_EQ(info.GetName(), GetParam().name);
    EXPECT_EQ(info.GetCacheSize(kCacheL1), GetParam().l1);
    EXPECT_EQ(info.GetCacheSize(kCacheL2), GetParam().l2);
    EXPECT_EQ(info.GetCacheSize(kCacheL3), GetParam().l3);
    // A kind other than the three cache levels gives -1.
    EXPECT_EQ(info.GetCacheSize(0x4000), -1);
}

// Test names must be plain identifiers, so the case index is used instead of the descriptive text.
INSTANTIATE_TEST_SUITE_P(Processors, ProcessorInfoCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Descriptor lists of function 2 on a processor whose extended functions are
// not to be trusted (an older Intel family 6).
struct DescriptorCase {
    // One function 2 answer per call, in call order; the low byte of the first EAX sets how many
    // calls are asked for.
    std::vector<CpuidRegisters> results;
    std::int32_t l1, l2, l3;
};

class CacheDescriptors : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(CacheDescriptors, Sizes)
{
    RecordedCpuid cpuid;
    cpuid.Vendor("GenuineIntel");
    // A fixed family 6 signature; no extended leaves are recorded, so only the descriptors can
    // give sizes.
    cpuid.Signature(0x00000673);
    cpuid.descriptors.assign(GetParam().results.begin(), GetParam().results.end());
    const CProcessorInfo info(cpuid);
    EXPECT_EQ(info.GetCacheSize(kCacheL1), GetParam().l1);
    EXPECT_EQ(info.GetCacheSize(kCacheL2), GetParam().l2);
    EXPECT_EQ(info.GetCacheSize(kCacheL3), GetParam().l3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CacheDescriptors,
    ::testing::Values(
        // 0x40 after 0x43 leaves L2 at 512; 0x40 alone gives 0.
        DescriptorCase{{{0x00404301, 0, 0, 0}}, -1, 512, -1}, DescriptorCase{{{0x00004001, 0, 0, 0}}, -1, 0, -1},
        // One value outside the table (0x2C) leaves every size unknown.
        DescriptorCase{{{0x00432C01, 0x0000000C, 0, 0}}, -1, -1, -1},
        // 16 KB data and 16 KB instruction cache; a trace cache alone.
        DescriptorCase{{{0x00080C01, 0, 0, 0}}, 32, -1, -1}, DescriptorCase{{{0x00007001, 0, 0, 0}}, 12, -1, -1},
        // Sizes only grow; third-level descriptors.
        DescriptorCase{{{0x00854101, 0x0000298D, 0, 0}}, -1, 2048, 4096},
        // The low byte asks for two calls; the second adds its descriptors.
        DescriptorCase{{{0x00000A02, 0, 0, 0}, {0x00000602, 0, 0, 0}}, 16, -1, -1},
        // A fault in the second call keeps what the first gave.
        DescriptorCase{{{0x00000A02, 0, 0, 0}}, 8, -1, -1}),
    [](const auto& info) { return "list" + std::to_string(info.index); });

struct NameCase {
    const char* vendor;
    std::uint32_t signature;
    const char* name;
};

class KnownProcessors : public ::testing::TestWithParam<NameCase> {};

TEST_P(KnownProcessors, NameWithoutBrandString)
{
    RecordedCpuid cpuid;
    cpuid.Vendor(GetParam().vendor);
    cpuid.Signature(GetParam().signature);
    // No brand leaves exist, so the name comes from the vendor's table; for example 0x0543 is
    // family 5, model 4, stepping 3, which gives "P55C".
    EXPECT_EQ(CProcessorInfo(cpuid).GetName(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnownProcessors,
    ::testing::Values(NameCase{"GenuineIntel", 0x0543, "P55C"}, NameCase{"GenuineIntel", 0x0572, "P54C"},
                      NameCase{"GenuineIntel", 0x0f20, "Pentium® IV (0.13 µm)"},
                      NameCase{"GenuineIntel", 0x00100f00, "Intel McKinley (IA-64)"},
                      NameCase{"GenuineIntel", 0x0300, "Newer i80386 family"},
                      NameCase{"GenuineIntel", 0x0d00, "Unknown Intel family"},
                      NameCase{"AuthenticAMD", 0x0580, "K6-2"}, NameCase{"AMD ISBETTER", 0x0430, "80486DX2"},
                      NameCase{"AuthenticAMD", 0x0690, "Unknown K7 family"},
                      NameCase{"Geode By NSC", 0x0540, "Cx486SLC \\ DLC \\ Cx486S A-Step"},
                      NameCase{"UMC UMC UMC ", 0x0410, "U5D"}, NameCase{"CyrixInstead", 0x0600, "6x86MX"},
                      NameCase{"CyrixInstead", 0x0670, "WinChip C5B\\C5C Core"},
                      NameCase{"NexGenDriven", 0x0500, "Nx586 or Nx586FPU"},
                      NameCase{"CentaurHauls", 0x0660, "VIA Cyrix III - Samuel"},
                      NameCase{"CentaurHauls", 0x0680, "Unknown IDT\\Centaur family"},
                      NameCase{"RiseRiseRise", 0x0520, "mP6 (0.18 µm)"},
                      NameCase{"GenuineTMx86", 0x0540, "Crusoe TM3x00 and TM5x00"},
                      NameCase{"TransmetaCPU", 0x0600, "Unknown Transmeta family"}),
    [](const auto& info) { return "processor" + std::to_string(info.index); });

TEST(ProcessorInfo, SignatureFieldsAndVendorNumber)
{
    RecordedCpuid cpuid;
    cpuid.Vendor("CentaurHauls");
    // 0x0a5e3f7c splits as stepping C, model 7, family F, type bits 13..12 = 3, extended model E
    // and extended family A5.
    cpuid.Signature(0x0a5e3f7c);
    const CProcessorInfo info(cpuid);
    EXPECT_EQ(info.Vendor(), VENDOR_CENTAUR);
    EXPECT_EQ(info.VendorString(), "CentaurHauls");
    EXPECT_EQ(info.Stepping(), 0xCu);
    EXPECT_EQ(info.Model(), 0x7u);
    EXPECT_EQ(info.Family(), 0xFu);
    EXPECT_EQ(info.Type(), 0x3u);
    EXPECT_EQ(info.ExtendedModel(), 0xEu);
    EXPECT_EQ(info.ExtendedFamily(), 0xA5u);
}

// Strips only spaces at both ends; an empty or all-blank string gives an empty string.
std::string Trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    const auto e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

#if defined(__x86_64__) || defined(__i386__)
// The processor this test runs on, asked with the instruction itself. The
// kernel's list is no oracle: under a hypervisor /proc/cpuinfo may name the
// processor otherwise than the processor answers the program.
class InstructionCpuid final : public CpuidSource {
public:
    std::optional<CpuidRegisters> Query(std::uint32_t leaf, std::uint32_t subleaf) override
    {
        // The argument picks the basic or extended range and the call returns that range's highest
        // leaf; 0 means the range is absent.
        const std::uint32_t highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
        if (highest == 0 || ((leaf & 0x80000000u) == 0 && leaf > highest))
            return std::nullopt;
        CpuidRegisters r;
        // __cpuid_count passes subleaf in ECX, which leaf 4 needs.
        __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
        return r;
    }
};

// Joins register bytes low byte first, in the order the caller lists the registers, as the
// instruction packs text.
std::string AsciiOf(std::initializer_list<std::uint32_t> registers)
{
    std::string text;
    for (const std::uint32_t r : registers)
        for (int i = 0; i < 4; ++i)
            text += static_cast<char>((r >> (8 * i)) & 0xFF);
    return text;
}

TEST(ProcessorInfoOnThisMachine, AgreesWithTheInstruction)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_max(0, nullptr) == 0)
        GTEST_SKIP() << "no identification instruction here";
    __cpuid(0, a, b, c, d);
    // The vendor text sits in EBX, EDX, ECX order, which RecordedCpuid::Vendor mirrors.
    const std::string vendor = AsciiOf({b, d, c});
    __cpuid(1, a, b, c, d);
    const std::uint32_t signature = a;

    // Default-built, so it reads the processor the test runs on.
    const CProcessorInfo info;
    EXPECT_EQ(info.VendorString(), vendor);
    EXPECT_EQ(info.Stepping(), signature & 0xF);
    EXPECT_EQ(info.Model(), (signature >> 4) & 0xF);
    EXPECT_EQ(info.Family(), (signature >> 8) & 0xF);
    EXPECT_EQ(info.ExtendedModel(), (signature >> 16) & 0xF);
    EXPECT_EQ(info.ExtendedFamily(), (signature >> 20) & 0xFF);

    // The comparison is limited to the two vendors whose recorded cases above read a brand string,
    // and only when the extended range reaches the last brand leaf.
    if (__get_cpuid_max(0x80000000u, nullptr) >= 0x80000004u && (vendor == "GenuineIntel" || vendor == "AuthenticAMD")) {
        std::string brand;
        for (std::uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
            __cpuid(leaf, a, b, c, d);
            brand += AsciiOf({a, b, c, d});
        }
        // Cuts at the first NUL, because the 48 bytes may be zero-padded.
        brand.resize(std::strlen(brand.c_str()));
        if (!Trimmed(brand).empty()) {
            // Both sides are trimmed, because the Intel reading drops leading blanks while AMD
            // keeps them.
            EXPECT_EQ(Trimmed(info.GetName()), Trimmed(brand));
        }
    }

    // The name as the program works it out from the same answers asked by
    // the test itself: the system source hands on what the instruction
    // says, unchanged.
    InstructionCpuid instruction;
    EXPECT_EQ(info.GetName(), CProcessorInfo(instruction).GetName());
}
#endif

// Cache sizes in KB as someone else reads this machine: the kernel's list
// of cpu0's caches, else the C library's. 0 where neither tells.
struct IndependentCaches {
    // Sizes in KB; 0 means the source gave nothing for that level.
    std::int64_t l1 = 0, l2 = 0, l3 = 0;
    std::string source;
};

// Gives an empty string when the file is missing or cannot be read.
std::string FirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

IndependentCaches ReadIndependentCaches()
{
    IndependentCaches caches;
    const std::filesystem::path folder = "/sys/devices/system/cpu/cpu0/cache";
    std::error_code error;
    // The error_code overload yields no entries for a missing folder instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // rfind from position 0 tests for the "index" prefix.
        if (entry.path().filename().string().rfind("index", 0) != 0)
            continue;
        const std::string level = FirstLine(entry.path() / "level");
        const std::string type = FirstLine(entry.path() / "type");
        const std::string size = FirstLine(entry.path() / "size");
        // "48K"; the kernel writes kilobytes.
        if (size.empty() || size.back() != 'K')
            continue;
        // atoll stops at the trailing 'K'.
        const std::int64_t kilobytes = std::atoll(size.c_str());
        // L1 adds data and instruction, as CProcessorInfo does (48 + 64 = 112 in the first case).
        if (level == "1" && (type == "Data" || type == "Instruction"))
            caches.l1 += kilobytes;
        else if (level == "2" && type == "Unified")
            caches.l2 = kilobytes;
        else if (level == "3" && type == "Unified")
            caches.l3 = kilobytes;
    }
    // Any size found in sysfs means sysconf is not consulted at all.
    if (caches.l1 || caches.l2 || caches.l3) {
        caches.source = folder.string();
        return caches;
    }
    const auto kilobytes = [](int name) {
        const long bytes = ::sysconf(name);
        // sysconf gives -1 or 0 when it does not know, and either one becomes 0.
        return bytes > 0 ? static_cast<std::int64_t>(bytes / 1024) : 0;
    };
    const std::int64_t data = kilobytes(_SC_LEVEL1_DCACHE_SIZE);
    const std::int64_t instruction = kilobytes(_SC_LEVEL1_ICACHE_SIZE);
    // A half-known L1 is left at 0 rather than counted as just one of the two caches.
    caches.l1 = data && instruction ? data + instruction : 0;
    caches.l2 = kilobytes(_SC_LEVEL2_CACHE_SIZE);
    caches.l3 = kilobytes(_SC_LEVEL3_CACHE_SIZE);
    caches.source = "sysconf";
    return caches;
}

// The program's own reading of the caches beside one made apart from it; a
// level that this machine does not tell of is passed over, and said so.
TEST(ProcessorInfoOnThisMachine, CachesAgreeWithTheSystemsReading)
{
    const IndependentCaches expected = ReadIndependentCaches();
    const CProcessorInfo info;
    const struct {
        const char* level;
        std::uint32_t kind;
        std::int64_t kilobytes;
    } levels[] = {{"L1", kCacheL1, expected.l1}, {"L2", kCacheL2, expected.l2}, {"L3", kCacheL3, expected.l3}};
    std::string untold;
    int compared = 0;
    for (const auto& level : levels) {
        // Levels the independent reading cannot tell are not compared, only listed.
        if (level.kilobytes <= 0) {
            untold += std::string(" ") + level.level;
            continue;
        }
        ++compared;
        EXPECT_EQ(info.GetCacheSize(level.kind), level.kilobytes) << level.level << " from " << expected.source;
    }
    // A skip that comes after the comparisons means no level could be compared at all.
    if (compared == 0)
        GTEST_SKIP() << "this machine tells no cache sizes (no " << expected.source << " reading)";
    if (!untold.empty())
        std::cout << "not told by " << expected.source << ":" << untold << '\n';
}

}  // namespace
