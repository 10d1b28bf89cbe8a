/*
 * Shows a clock rate in MHz; the value is divided by a million, cut (not rounded) to two decimals,
 * then printed to four significant digits.
 */
#include "analyzer/sysinfo/info_rows.h"

#include <cstdio>

namespace analyzer {

std::string ProcessorSpeedText(std::uint64_t clockRate)
{
    char text[64];
    // The integer division cuts the value first: 2,394,567,890 becomes 239456, then 2394.56, which
    // prints as "2395 MHz".
    std::snprintf(text, sizeof text, "%.4g MHz", static_cast<double>(clockRate / 10000) * 0.01);
    return text;
}

}  // namespace analyzer
