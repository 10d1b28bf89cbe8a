/*
 * Shows read-only system information rows: processor name and speed, cache sizes, memory and
 * network adapters. Each setter stores its data and rebuilds all rows, so callers may supply them
 * in any order. Every row carries option id -1, so no row opens an editor. Memory comes from a
 * replaceable callable that by default reads physical pages through sysconf.
 */
#include "analyzer/ui/properties/list_ctrl_info_setting.h"

#include "analyzer/common/string_table.h"
#include "analyzer/sysinfo/info_rows.h"
#include "analyzer/ui/properties/property_text.h"

#include <unistd.h>

namespace analyzer {

namespace {

constexpr int kStrProcessor = 331;
constexpr int kStrSpeed = 329;
constexpr int kStrL1Cache = 330;
constexpr int kStrL2Cache = 332;
constexpr int kStrL3Cache = 333;
constexpr int kStrAdapter = 217;  // "Adapter %u: Description"
constexpr int kStrIpAddress = 218;
constexpr int kStrSubnetMask = 219;
constexpr int kStrMacAddress = 220;
// What the system of old kept below its reported memory, added back so
// that the total reads as the installed size.
constexpr std::uint64_t kReservedLowMemory = 655360;

std::uint64_t SystemMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // If either sysconf call fails, the result is 0 rather than a product of negatives; for
    // example, 4096 pages of 4096 bytes give 16777216.
    return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
}

}  // namespace

CListCtrlInfoSetting::CListCtrlInfoSetting(COptions& options, PropertyListHost& host, QWidget* parent)
    : CListCtrlSetting(options, host, parent), memory_(SystemMemory)
{
    FillList();
}

void CListCtrlInfoSetting::FillList()
{
    // Every call starts from an empty list, so the rows always reflect the latest data from all
    // setters.
    RemoveAllRows();
    int row = 0;
    const auto add = [this, &row](const std::string& caption, const std::string& value) {
        InsertRow(row++, -1, caption, value);
    };
    add(LoadResString(kStrProcessor), processor_.name);
    add(LoadResString(kStrSpeed), ProcessorSpeedText(clockRate_));
    const std::pair<int, std::optional<unsigned>> caches[] = {
        {kStrL1Cache, processor_.l1Cache}, {kStrL2Cache, processor_.l2Cache}, {kStrL3Cache, processor_.l3Cache}};
    // Only caches with a known size get a row, so a processor without an L3 size shows two cache
    // rows.
    for (const auto& [caption, size] : caches)
        if (size)
            add(LoadResString(caption), std::to_string(*size) + " kb");
    // A null memory callable counts as 0, which leaves only kReservedLowMemory.
    add("RAM", MemorySizeText((memory_ ? memory_() : 0) + kReservedLowMemory));
    for (std::size_t n = 0; n < adapters_.size(); ++n) {
        const AdapterRows& adapter = adapters_[n];
        // Adapters with all four fields empty are skipped, but the numbering uses the index, so a
        // skipped adapter leaves a gap: if adapter 0 is empty, the first one shown is numbered 1.
        if (adapter.description.empty() && adapter.ipAddress.empty() && adapter.subnetMask.empty() &&
            adapter.macAddress.empty())
            continue;
        add(LoadResStringWithNumber(kStrAdapter, static_cast<unsigned>(n)), adapter.description);
        add(LoadResString(kStrIpAddress), adapter.ipAddress);
        add(LoadResString(kStrSubnetMask), adapter.subnetMask);
        add(LoadResString(kStrMacAddress), adapter.macAddress);
    }
}

void CListCtrlInfoSetting::SetProcessor(ProcessorRows processor)
{
    processor_ = std::move(processor);
    FillList();
}

void CListCtrlInfoSetting::SetAdapters(std::vector<AdapterRows> adapters)
{
    adapters_ = std::move(adapters);
    FillList();
}

void CListCtrlInfoSetting::SetClockRate(std::uint64_t ticksPerSecond)
{
    clockRate_ = ticksPerSecond;
    FillList();
}

void CListCtrlInfoSetting::SetMemorySize(MemorySize memory)
{
    memory_ = std::move(memory);
    FillList();
}

}  // namespace analyzer
