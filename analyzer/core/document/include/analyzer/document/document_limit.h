#pragma once
// The words for a document that could not take all its bytes: how much it
// holds of how much, and where the limit is set.
#include <cstdint>
#include <string>
#include <string_view>

namespace analyzer {

// "<what> did not fit: the document holds <kept> of <total> bytes (<n> %).
// A document holds at most <limit> bytes ("Max document buffer size", Tools
// > Options, Document tab)."
std::string DocumentCutText(std::string_view what, std::int64_t kept, std::int64_t total, std::int64_t limit);

}  // namespace analyzer
