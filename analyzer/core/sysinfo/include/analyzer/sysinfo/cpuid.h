#pragma once
// The processor identification instruction behind an interface, so that the
// decoding runs on register values recorded from real processors.
#include <cstdint>
#include <optional>

namespace analyzer {

struct CpuidRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
};

class CpuidSource {
public:
    virtual ~CpuidSource() = default;
    // The registers of function `leaf` (sub-function `subleaf`); nothing when
    // the processor cannot execute it.
    virtual std::optional<CpuidRegisters> Query(std::uint32_t leaf, std::uint32_t subleaf = 0) = 0;
};

// The processor this program runs on. Without the instruction (not x86)
// every query answers nothing; a standard function above the highest one
// that function 0 reports answers nothing too, since the processor would
// answer it with the registers of another function.
class SystemCpuid final : public CpuidSource {
public:
    std::optional<CpuidRegisters> Query(std::uint32_t leaf, std::uint32_t subleaf = 0) override;
};

}  // namespace analyzer
