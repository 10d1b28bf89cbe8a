#pragma once
#include "analyzer/document/store_options.h"

// Store options held as plain values, changed by the test at will.
struct FixedStoreOptions : analyzer::StoreOptions {
    analyzer::RowRules rules;
    std::int32_t maxDocumentSize = 2000000;

    analyzer::RowRules GetRowRules() const override { return rules; }
    std::int32_t GetMaxDocumentSize() const override { return maxDocumentSize; }
};
