#pragma once
// The texts of the information page's processor and adapter rows: a caption
// and a value per row, in the order the page lists them.
#include "analyzer/sysinfo/network_adapters.h"
#include "analyzer/sysinfo/processor_info.h"

#include <cstdint>
#include <string>
#include <vector>

namespace analyzer {

struct InfoRow {
    std::string caption;
    std::string value;
};

// "Processor" with the name, the speed from the time-stamp counter rate in
// ticks per second, then the L1, L2 and L3 cache rows of the sizes the
// processor reports.
std::vector<InfoRow> ProcessorInfoRows(const CProcessorInfo& processor, std::uint64_t clockRate);

// Four rows per adapter, numbered from 0; an adapter whose four texts are
// all empty has no rows, and its number is skipped.
std::vector<InfoRow> AdapterInfoRows(const std::vector<AdapterInfoText>& adapters);

// "%.4g MHz" of the rate in MHz, cut to two decimals before it is shown.
std::string ProcessorSpeedText(std::uint64_t clockRate);

}  // namespace analyzer
