#pragma once
// What a capture data store reads from the display options and the
// application at every append: how rows break, and how much a limited store
// may hold. Read afresh each time, so a changed option applies at once.
#include <cstdint>

namespace analyzer {

// The values of the option "Break".
enum BreakMode : int {
    BREAK_NO = 0,
    BREAK_AFTER_CHARACTER = 1,
    BREAK_BEFORE_CHARACTER = 2,
    BREAK_DIRECTION_CHANGE = 3,
};

struct RowRules {
    // Bytes per row; 0 means rows are not broken by width.
    int width = 0;
    // A BreakMode; any other value breaks rows by width only.
    int breakMode = BREAK_NO;
    // The break character; a value outside 0..255 matches no byte.
    int character = 13;
    // The width is the data views' automatic one ("Display width"
    // Automatic): a store shown in a view breaks at that view's width.
    bool automatic = false;
};

class StoreOptions {
public:
    virtual ~StoreOptions() = default;
    virtual RowRules GetRowRules() const = 0;
    // "Max document size"; a negative value counts as 0.
    virtual std::int32_t GetMaxDocumentSize() const = 0;
};

}  // namespace analyzer
