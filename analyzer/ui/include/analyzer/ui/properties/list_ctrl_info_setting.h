#pragma once
// CListCtrlInfoSetting: the "Info" page: the processor, its measured speed,
// the memory and the network adapters, as fixed rows that are no options.
// A value opens in an edit box for copying; nothing typed there is kept.
// The processor and adapter rows stay empty until someone gives them.
#include "analyzer/ui/properties/list_ctrl_setting.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace analyzer {

struct ProcessorRows {
    std::string name;
    // Kilobytes; none leaves the row out.
    std::optional<unsigned> l1Cache, l2Cache, l3Cache;
};

struct AdapterRows {
    std::string description, ipAddress, subnetMask, macAddress;
};

class CListCtrlInfoSetting : public CListCtrlSetting {
public:
    // The physical memory the system reports, in bytes.
    using MemorySize = std::function<std::uint64_t()>;

    CListCtrlInfoSetting(COptions& options, PropertyListHost& host, QWidget* parent = nullptr);

    void ShowContextMenu(const QPoint&) override {}
    bool IsReadOnly() const override { return false; }
    void FillList() override;

    // Each setter shows its rows at once.
    void SetProcessor(ProcessorRows processor);
    void SetAdapters(std::vector<AdapterRows> adapters);
    // Time-stamp counter ticks per second, as measured at start-up.
    void SetClockRate(std::uint64_t ticksPerSecond);
    void SetMemorySize(MemorySize memory);

private:
    ProcessorRows processor_;
    std::vector<AdapterRows> adapters_;
    std::uint64_t clockRate_ = 0;
    MemorySize memory_;
};

}  // namespace analyzer
