#pragma once
// The identification instruction answering with register values recorded
// from real processors.
#include "analyzer/sysinfo/cpuid.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>

namespace analyzer {

// Register values recorded from processors; a function that has no entry
// faults. Function 2 answers its recorded results in turn.
class RecordedCpuid final : public CpuidSource {
public:
    std::map<std::pair<std::uint32_t, std::uint32_t>, CpuidRegisters> leaves;
    std::deque<CpuidRegisters> descriptors;

    std::optional<CpuidRegisters> Query(std::uint32_t leaf, std::uint32_t subleaf) override
    {
        if (leaf == 2) {
            if (descriptors.empty())
                return std::nullopt;
            const CpuidRegisters r = descriptors.front();
            descriptors.pop_front();
            return r;
        }
        const auto found = leaves.find({leaf, leaf == 4 ? subleaf : 0});
        if (found == leaves.end())
            return std::nullopt;
        return found->second;
    }

    void Vendor(const char* text)
    {
        std::uint32_t r[3];
        std::memcpy(r, text, 12);
        leaves[{0, 0}] = {2, r[0], r[2], r[1]};
    }
    void Signature(std::uint32_t eax) { leaves[{1, 0}] = {eax, 0, 0, 0}; }
    void Set(std::uint32_t leaf, CpuidRegisters r) { leaves[{leaf, 0}] = r; }
    // The 48 bytes of the brand string through 0x80000002..4.
    void Brand(const std::string& text)
    {
        char bytes[48] = {};
        std::memcpy(bytes, text.data(), std::min<std::size_t>(text.size(), 48));
        for (std::uint32_t i = 0; i < 3; ++i) {
            std::uint32_t r[4];
            std::memcpy(r, bytes + 16 * i, 16);
            leaves[{0x80000002u + i, 0}] = {r[0], r[1], r[2], r[3]};
        }
    }
};

}  // namespace analyzer
