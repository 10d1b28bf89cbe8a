#pragma once
// The processor's speed as the information page shows it.
#include <cstdint>
#include <string>

namespace analyzer {

// "%.4g MHz" of the rate in MHz, cut to two decimals before it is shown.
std::string ProcessorSpeedText(std::uint64_t clockRate);

}  // namespace analyzer
