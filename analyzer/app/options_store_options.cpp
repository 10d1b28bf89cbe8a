/*
 * Gives the document store its row rules and size limit. The four option entries are looked up
 * once, in the constructor, and their values are read on each call. The automatic width and the
 * size limit come from the shared application state.
 */
#include "analyzer/app/options_store_options.h"

#include <limits>

#include "platform/text/strict_number.h"

namespace analyzer {
namespace {

const COption& Required(const COptions& options, int id)
{
    // Every id asked for here is in the options table.
    return *options.Find(id);
}

}  // namespace

COptionsStoreOptions::COptionsStoreOptions(const COptions& options, const SharedAppState& app)
    : app_(app),
      displayWidth_(Required(options, OPTION_DISPLAY_WIDTH)),
      bytesPerRow_(Required(options, OPTION_NUMBER_OF_BYTES_ROW)),
      breakMode_(Required(options, OPTION_BREAK)),
      character_(Required(options, OPTION_CHARACTER))
{
}

RowRules COptionsStoreOptions::GetRowRules() const
{
    RowRules rules;
    // Value 1 is a fixed width taken from the bytes-per-row text; text that will not parse, or
    // exceeds int's range, gives width 0. Any other value is the automatic mode, using the shared
    // width or 0 when that is not positive.
    if (displayWidth_.GetValue() == 1) {
        const auto width = platform::text::ParseDigits(bytesPerRow_.GetText());
        rules.width = width && *width <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                          ? static_cast<int>(*width)
                          : 0;
    } else {
        rules.width = app_.automaticRowWidth > 0 ? app_.automaticRowWidth : 0;
        rules.automatic = true;
    }
    rules.breakMode = breakMode_.GetValue();
    rules.character = character_.GetValue();
    return rules;
}

std::int32_t COptionsStoreOptions::GetMaxDocumentSize() const
{
    return app_.maxDocumentSize;
}

}  // namespace analyzer
