#pragma once
// The check the fuzz targets that edit a store make after each edit: the
// rows the store keeps are the rows of breaking all of it again.
#include <cstdint>
#include <vector>

#include "analyzer/document/comm_data.h"

namespace fuzz_support {

// None when the rows are those of breaking the whole store again; else what
// differs.
inline const char* RowsDifferFromRebuild(const analyzer::CCommData& store, const analyzer::StoreOptions& options)
{
    const std::int32_t count = store.GetCount();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    std::vector<analyzer::DataAttr> attributes(bytes.size());
    if (count && !store.CopyDataAndAttrs(0, bytes.data(), attributes.data(), count))
        return "the store's bytes cannot be read";
    analyzer::CCommData fresh(false, options);
    if (count && !fresh.LoadBytes(bytes.data(), attributes.data(), count))
        return "the store's bytes do not load into a fresh store";
    fresh.RebuildRows();
    if (fresh.GetRowCount() != store.GetRowCount())
        return "the store keeps another number of rows than breaking it again gives";
    for (std::int32_t row = 0; row < fresh.GetRowCount(); ++row) {
        std::int32_t expected = -1;
        std::int32_t kept = -1;
        fresh.GetRowStart(row, expected);
        store.GetRowStart(row, kept);
        if (expected != kept)
            return "the store keeps a row starting elsewhere than breaking it again gives";
    }
    return nullptr;
}

}  // namespace fuzz_support
