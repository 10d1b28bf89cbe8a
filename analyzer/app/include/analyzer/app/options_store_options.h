#pragma once
// The store options as the program's options and application state give
// them: "Display width", "Number of bytes/row", "Break", "Character", the
// views' automatic row width and "Max document size".
#include "analyzer/common/app_state.h"
#include "analyzer/options/options.h"
#include "analyzer/document/store_options.h"

namespace analyzer {

class COptionsStoreOptions : public StoreOptions {
public:
    COptionsStoreOptions(const COptions& options, const SharedAppState& app);

    // A width that is not a positive number (an empty or non-numeric
    // "Number of bytes/row", or an automatic width of 0) breaks no rows by
    // width: rows then end only by the "Break" rule.
    RowRules GetRowRules() const override;
    std::int32_t GetMaxDocumentSize() const override;

private:
    const SharedAppState& app_;
    const COption& displayWidth_;
    const COption& bytesPerRow_;
    const COption& breakMode_;
    const COption& character_;
};

}  // namespace analyzer
