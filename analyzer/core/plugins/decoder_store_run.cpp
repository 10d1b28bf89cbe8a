#include "analyzer/plugins/decoder_store_run.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace trz::plugins {

StoreRunResult RunFilters(const FilterCatalog& catalog, const std::string& programDir,
                          const std::array<std::string, kDecoderSlots>& slotNames, const analyzer::CCommData& source,
                          analyzer::CCommData& target, int32_t start, int32_t end, uint32_t infoLevel,
                          std::string caption, Progress& progress)
{
    const int32_t size = source.GetCount();
    int32_t first = 0, count = size;
    if (start >= 0 && start < end) {
        first = std::min(start, size);
        count = std::min(end, size) - first;
    }
    std::vector<uint8_t> data(size_t(std::max(count, 0)));
    std::vector<analyzer::DataAttr> attrs(data.size());
    if (count > 0 && !source.CopyDataAndAttrs(first, data.data(), attrs.data(), count))
        return {false, std::move(caption), {}};

    auto run = RunFilters(catalog, programDir, slotNames, data, attrs, 0, 0, infoLevel, std::move(caption), progress);
    StoreRunResult result{run.ok, std::move(run.caption), std::move(run.error)};
    if (run.ok) {
        const auto loadable = static_cast<int32_t>(std::min<size_t>(run.data.size(), size_t(INT32_MAX)));
        target.LoadBytes(run.data.data(), run.attrs.data(), loadable);
        target.RebuildRows();
        result.decodedBytes = static_cast<std::int64_t>(run.data.size());
        result.keptBytes = target.GetCount();
    }
    return result;
}

}  // namespace trz::plugins
