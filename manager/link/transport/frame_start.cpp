/*
 * Keeps a reply from its last "(" on, dropping anything before it.
 */
#include "dvq/transport/frame_start.h"

namespace dvq::link {

std::string FromFrameStart(std::string_view text)
{
    const auto start = text.rfind('(');
    if (start == std::string_view::npos)
        return {};
    return std::string(text.substr(start));
}

}  // namespace dvq::link
