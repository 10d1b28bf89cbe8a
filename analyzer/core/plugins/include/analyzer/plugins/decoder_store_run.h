#pragma once
// The decoder run between two capture data stores, as the "Run through
// filter" command makes it: from the selection of one store into a new one.
#include <string>
#include <vector>

#include "analyzer/document/comm_data.h"
#include "analyzer/plugins/decoder_run.h"

namespace trz::plugins {

struct StoreRunResult {
    bool ok = false;
    std::string caption;
    std::string error;  // "Unexpexted error in filter N!" when a plug-in threw
    // The bytes the filters gave and those the target kept: fewer when the
    // target's "Max document size" cut the output.
    std::int64_t decodedBytes = 0;
    std::int32_t keptBytes = 0;
    // Whether a slot held a decoder to call, and the chosen names that were
    // not usable.
    bool anyFilter = false;
    std::vector<std::string> unusable;
    bool Cut() const { return ok && keptBytes < decodedBytes; }
};

// Decodes the bytes from start to end - 1 of source (all of them when
// start == end). On success target is loaded with the last output (a limited
// store keeps what its limit allows) and its rows are rebuilt; the output is
// copied before the plug-ins are unloaded.
StoreRunResult RunFilters(const FilterCatalog& catalog, const std::string& programDir,
                          const std::array<std::string, kDecoderSlots>& slotNames, const analyzer::CCommData& source,
                          analyzer::CCommData& target, int32_t start, int32_t end, uint32_t infoLevel,
                          std::string caption, Progress& progress);

}  // namespace trz::plugins
