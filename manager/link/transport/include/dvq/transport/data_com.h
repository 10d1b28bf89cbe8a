#pragma once
// One exchange on the controller link.
#include <cstdint>
#include <string>

namespace dvq::link {

struct TDataCom {
    // The command exactly as sent, usually a frame.
    std::string command;
    // The reply as received; empty when nothing came.
    std::string response;
    // Going in: the reply time-out in milliseconds. Coming out: how long the
    // exchange took.
    std::uint32_t time = 0;
};

}  // namespace dvq::link
