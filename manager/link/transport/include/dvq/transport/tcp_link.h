#pragma once
// The TCP half of the controller link (port 1771): a command goes out as a
// text line, the reply is read up to its ")".
#include "dvq/transport/link_trace.h"

#include "platform/net/tcp_connection.h"

#include <cstdint>
#include <functional>
#include <string>

namespace dvq::link {

inline constexpr std::uint16_t kPortaControlador = 1771;

class TcpLink {
public:
    using LineSink = std::function<void(const std::string& line)>;

    explicit TcpLink(LinkTrace& trace);

    // Closes an earlier connection first. The system's text on failure.
    platform::Status Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds limit);
    void Disconnect();
    bool IsConnected();

    // Sends the command as a line and returns the reply with its ")", empty
    // when none came within timeoutMs. A late reply left from an earlier
    // exchange is taken first and traced as "Lixo In : ".
    std::string WriteLan(const std::string& command, std::uint32_t timeoutMs);
    // Sends the command without a line end and passes every frame that comes
    // to sink until timeoutMs pass without one; returns the last frame.
    std::string WriteConfigLan(const std::string& command, std::uint32_t timeoutMs, const LineSink& sink);

private:
    // A read that met the peer's close ends the connection here too, so the
    // link shows closed instead of failing every exchange.
    void NoteClosed(const platform::Status& status);

    LinkTrace& trace_;
    platform::net::TcpConnection connection_;
};

}  // namespace dvq::link
