#include "analyzer/sysinfo/info_rows.h"

#include "analyzer/common/string_table.h"

#include <cstdio>

namespace analyzer {

namespace {

constexpr int kStrSpeed = 329;
constexpr int kStrL1Cache = 330;
constexpr int kStrProcessor = 331;
constexpr int kStrL2Cache = 332;
constexpr int kStrL3Cache = 333;
constexpr int kStrAdapterDescription = 217;
constexpr int kStrIpAddress = 218;
constexpr int kStrSubnetMask = 219;
constexpr int kStrMacAddress = 220;

}  // namespace

std::string ProcessorSpeedText(std::uint64_t clockRate)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4g MHz", static_cast<double>(clockRate / 10000) * 0.01);
    return text;
}

std::vector<InfoRow> ProcessorInfoRows(const CProcessorInfo& processor, std::uint64_t clockRate)
{
    std::vector<InfoRow> rows;
    rows.push_back({LoadResString(kStrProcessor), processor.GetName()});
    rows.push_back({LoadResString(kStrSpeed), ProcessorSpeedText(clockRate)});
    const std::pair<int, std::uint32_t> caches[] = {
        {kStrL1Cache, kCacheL1}, {kStrL2Cache, kCacheL2}, {kStrL3Cache, kCacheL3}};
    for (const auto& [caption, kind] : caches) {
        const std::int32_t size = processor.GetCacheSize(kind);
        if (size < 0)
            continue;
        rows.push_back({LoadResString(caption), std::to_string(size) + " kb"});
    }
    return rows;
}

std::vector<InfoRow> AdapterInfoRows(const std::vector<AdapterInfoText>& adapters)
{
    std::vector<InfoRow> rows;
    for (std::size_t n = 0; n < adapters.size(); ++n) {
        const AdapterInfoText& a = adapters[n];
        if (a.description.empty() && a.ipAddress.empty() && a.subnetMask.empty() && a.macAddress.empty())
            continue;
        rows.push_back({LoadResStringWithNumber(kStrAdapterDescription, static_cast<unsigned>(n)), a.description});
        rows.push_back({LoadResString(kStrIpAddress), a.ipAddress});
        rows.push_back({LoadResString(kStrSubnetMask), a.subnetMask});
        rows.push_back({LoadResString(kStrMacAddress), a.macAddress});
    }
    return rows;
}

}  // namespace analyzer
