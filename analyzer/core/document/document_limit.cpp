/*
 * Builds the message shown when content did not fit in a document, giving the bytes kept, the
 * total, the whole percent kept and the size limit.
 */
#include "analyzer/document/document_limit.h"

namespace analyzer {

std::string DocumentCutText(std::string_view what, std::int64_t kept, std::int64_t total, std::int64_t limit)
{
    // Integer division rounds down, so 2999 of 3000 bytes reads 99 %; a zero total gives 0 rather
    // than dividing by zero.
    const std::int64_t percent = total > 0 ? kept * 100 / total : 0;
    std::string text(what);
    text += " did not fit: the document holds ";
    text += std::to_string(kept) + " of " + std::to_string(total) + " bytes (" + std::to_string(percent) + " %). ";
    text += "A document holds at most " + std::to_string(limit) +
            " bytes (\"Max document buffer size\", Tools > Options, Document tab).";
    return text;
}

}  // namespace analyzer
