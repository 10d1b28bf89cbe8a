/*
 * Runs captured bytes through up to four plug-in decoders loaded for the run, chaining each
 * successful output into the next slot. The sink overload does the work: it binds the progress
 * callbacks, loads each distinct library named for a slot, slices the input range, calls each
 * Filter in slot order and hands the final output to the sink while the libraries are still
 * loaded. The plain overload wraps it with a sink that copies that output into the result, because
 * the plug-ins own their output buffers and are unloaded when the slots go out of scope.
 */
#include "analyzer/plugins/decoder_run.h"

#include <algorithm>

#include "analyzer/plugins/filter_library.h"
#include "trz_filter.h"

namespace trz::plugins {
namespace {

struct Slot {
    std::string name;
    FilterLibrary library;
    decltype(&Filter) filter = nullptr;
};

}  // namespace

DecoderRunResult RunFilters(const FilterCatalog& catalog, const std::string& programDir,
                            const std::array<std::string, kDecoderSlots>& slotNames,
                            std::span<const uint8_t> data, std::span<const uint8_t> attrs, uint32_t start,
                            uint32_t end, uint32_t infoLevel, std::string caption, Progress& progress)
{
    DecoderRunResult result;
    // Runs only while the libraries are loaded, so the copy is taken before their buffers go away.
    const DecoderOutputSink copy = [&result](std::span<const uint8_t> outData, std::span<const uint8_t> outAttrs) {
        result.data.assign(outData.begin(), outData.end());
        result.attrs.assign(outAttrs.begin(), outAttrs.end());
    };
    DecoderRunResult run =
        RunFilters(catalog, programDir, slotNames, data, attrs, start, end, infoLevel, std::move(caption), progress, copy);
    // The inner result's data and attrs are empty, since its output went only to the sink.
    run.data = std::move(result.data);
    run.attrs = std::move(result.attrs);
    return run;
}

DecoderRunResult RunFilters(const FilterCatalog& catalog, const std::string& programDir,
                            const std::array<std::string, kDecoderSlots>& slotNames,
                            std::span<const uint8_t> data, std::span<const uint8_t> attrs, uint32_t start,
                            uint32_t end, uint32_t infoLevel, std::string caption, Progress& progress,
                            const DecoderOutputSink& take)
{
    // Declared before slots, so it outlives them: the plug-ins are unloaded while their progress
    // calls still reach this run's Progress, and the previous binding returns afterwards.
    const ProgressBinding binding(progress);
    DecoderRunResult result;
    // The libraries own the outputs: the last one is handed over before
    // they are unloaded on return.
    std::array<Slot, kDecoderSlots> slots;
    std::array<std::string, kDecoderSlots> paths;
    bool anyFilter = false;
    for (size_t i = 0; i < kDecoderSlots; ++i) {
        Slot& slot = slots[i];
        slot.name = slotNames[i];
        const std::string path = FilterPathFromName(catalog, slot.name);
        // Loaded twice, one library would free its own output, the next
        // slot's input, at the start of its second call; the settings file
        // can name a plug-in twice even though the choices never do.
        if (std::find(paths.begin(), paths.begin() + i, path) != paths.begin() + i)
            continue;
        paths[i] = path;
        if (path.empty())
            continue;
        slot.library = FilterLibrary(ResolveFilterPath(programDir, path));
        slot.filter = slot.library.loaded() ? slot.library.symbol<decltype(&Filter)>("Filter") : nullptr;
        if (slot.filter == nullptr) {
            result.unusable.push_back(slot.name);
            continue;
        }
        if (const auto setCallbacks =
                slot.library.symbol<decltype(&SetCallbackProgressAddr)>("SetCallbackProgressAddr"))
            setCallbacks(ProgressStart, ProgressStep, ProgressEnd);
        anyFilter = true;
    }
    result.caption = std::move(caption);
    result.anyFilter = anyFilter;
    if (!anyFilter)
        return result;

    // Example: with 100 bytes, start 10 and end 50 give first 10 and count 40; start 120 and end
    // 150 give first 100 and count 0; start >= end takes all 100.
    const size_t size = std::min(data.size(), attrs.size());
    size_t first = 0, count = size;
    if (start < end) {
        first = std::min<size_t>(start, size);
        count = std::min<size_t>(end, size) - first;
    }
    // The plug-ins read their input and never write it: the caller's bytes
    // go in where they lie.
    const uint8_t* currentData = data.data() + first;
    const uint8_t* currentAttrs = attrs.data() + first;
    // Filter takes a 32-bit count, so a larger range is cut to INT32_MAX bytes.
    int32_t currentCount = static_cast<int32_t>(std::min<size_t>(count, INT32_MAX));
    for (size_t i = 0; i < kDecoderSlots; ++i) {
        Slot& slot = slots[i];
        if (slot.filter == nullptr)
            continue;
        uint8_t* outData = nullptr;
        uint8_t* outAttrs = nullptr;
        int32_t outCount = 0;
        try {
            // ok holds only the last called filter's answer; a slot that answers false leaves the
            // previous output as the next slot's input.
            result.ok = slot.filter(currentData, currentAttrs, currentCount, &outData, &outAttrs, &outCount,
                                    infoLevel) != 0;
        } catch (...) {
            return {false, result.caption, {}, {}, "Unexpexted error in filter " + std::to_string(i + 1) + "!",
                    true, result.unusable};
        }
        if (!result.ok)
            continue;
        // A plug-in that claims output it did not give is passed over.
        if (outCount < 0 || (outCount > 0 && (outData == nullptr || outAttrs == nullptr))) {
            result.ok = false;
            continue;
        }
        result.caption += " + " + slot.name + " ";
        currentData = outData;
        currentAttrs = outAttrs;
        currentCount = outCount;
    }
    // The sink sees output only when the last called filter answered true.
    if (result.ok && take)
        take({currentData, size_t(currentCount)}, {currentAttrs, size_t(currentCount)});
    return result;
}

}  // namespace trz::plugins
