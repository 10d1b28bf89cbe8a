#pragma once
// A reply begins at its "(": whatever came before it (the CR LF that ends a
// reply line, the tail of a reply that came too late) belongs to no reply and
// must not spoil the next one.
#include <string>
#include <string_view>

namespace dvq::link {

// text from its last "(" on; empty when it holds none.
std::string FromFrameStart(std::string_view text);

}  // namespace dvq::link
