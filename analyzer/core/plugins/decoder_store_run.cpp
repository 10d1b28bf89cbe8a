#include "analyzer/plugins/decoder_store_run.h"

#include <algorithm>
#include <climits>

namespace trz::plugins {

StoreRunResult RunFilters(const FilterCatalog& catalog, const std::string& programDir,
                          const std::array<std::string, kDecoderSlots>& slotNames, const analyzer::CCommData& source,
                          analyzer::CCommData& target, int32_t start, int32_t end, uint32_t infoLevel,
                          std::string caption, Progress& progress)
{
    // The store's own arrays go in as they are, and the output goes
    // straight into the target: a run touches no more fresh memory than
    // the plug-ins' outputs and the new document.
    const auto data = source.BytesView();
    const auto attrs = source.AttributesView();
    StoreRunResult result;
    const DecoderOutputSink load = [&](std::span<const uint8_t> outData, std::span<const uint8_t> outAttrs) {
        const auto loadable = static_cast<int32_t>(std::min<size_t>(outData.size(), size_t(INT32_MAX)));
        target.LoadBytes(outData.data(), outAttrs.data(), loadable);
        target.RebuildRows();
        result.decodedBytes = static_cast<std::int64_t>(outData.size());
        result.keptBytes = target.GetCount();
    };
    // A selection from start to end - 1; anything else means all bytes.
    const bool selection = start >= 0 && start < end;
    const auto first = selection ? static_cast<uint32_t>(start) : 0u;
    const auto last = selection ? static_cast<uint32_t>(end) : 0u;
    auto run = RunFilters(catalog, programDir, slotNames, data, attrs, first, last, infoLevel, std::move(caption),
                          progress, load);
    result.ok = run.ok;
    result.caption = std::move(run.caption);
    result.error = std::move(run.error);
    result.anyFilter = run.anyFilter;
    result.unusable = std::move(run.unusable);
    return result;
}

}  // namespace trz::plugins
