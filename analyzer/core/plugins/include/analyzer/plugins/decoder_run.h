#pragma once
// A run of captured bytes through the decoder slots 1 to 4.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analyzer/plugins/decoder_progress.h"
#include "analyzer/plugins/filter_catalog.h"

namespace trz::plugins {

struct DecoderRunResult {
    // The answer of the last Filter called; false when none was called.
    bool ok = false;
    // The caption, extended by " + <name> " for each slot that succeeded.
    std::string caption;
    // The output of the last successful slot, copied before the plug-ins
    // were unloaded.
    std::vector<uint8_t> data, attrs;
    // "Unexpexted error in filter N!" when slot N threw; empty otherwise.
    std::string error;
    // Whether a slot held a decoder to call.
    bool anyFilter = false;
    // Names chosen for a slot whose library did not load or has no Filter.
    std::vector<std::string> unusable;
};

// Loads the decoders named for the four slots afresh from the program's
// "filters" folder, hands them the progress functions, which drive progress
// for the run, and passes the bytes
// from start to end - 1 (all of them when start == end) with their
// attributes through the slots in turn: a slot that succeeds feeds the next,
// one that answers false is passed over. The plug-ins are unloaded before it
// returns.
DecoderRunResult RunFilters(const FilterCatalog& catalog, const std::string& programDir,
                            const std::array<std::string, kDecoderSlots>& slotNames,
                            std::span<const uint8_t> data, std::span<const uint8_t> attrs, uint32_t start,
                            uint32_t end, uint32_t infoLevel, std::string caption, Progress& progress);

// Takes the output of the last successful slot while its plug-in is still
// loaded, so that it is copied once, straight to where it goes.
using DecoderOutputSink = std::function<void(std::span<const uint8_t> data, std::span<const uint8_t> attrs)>;

// The same, handing the output to take instead of into the result's
// data and attrs, which stay empty.
DecoderRunResult RunFilters(const FilterCatalog& catalog, const std::string& programDir,
                            const std::array<std::string, kDecoderSlots>& slotNames,
                            std::span<const uint8_t> data, std::span<const uint8_t> attrs, uint32_t start,
                            uint32_t end, uint32_t infoLevel, std::string caption, Progress& progress,
                            const DecoderOutputSink& take);

}  // namespace trz::plugins
