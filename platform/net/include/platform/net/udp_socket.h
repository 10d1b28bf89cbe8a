#pragma once
// A UDP socket bound to a local port: datagrams to and from any peer.
#include "platform/net/endpoint.h"
#include "platform/status/status.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::net {

struct Datagram {
    Status status;
    std::string data;
    Endpoint from;
    // The datagram was longer than the caller's limit: data holds its start
    // and the rest is gone, as UDP gives no second read of it.
    bool truncated = false;
};

class UdpSocket {
public:
    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to a dotted IPv4 address ("0.0.0.0" for every interface) and
    // port (0: the system chooses, see LocalPort). A socket already open is
    // closed first.
    Status Bind(const std::string& address, std::uint16_t port);
    void Close();
    bool IsOpen() const;
    std::uint16_t LocalPort() const;

    // Sends bytes as one datagram.
    Status SendTo(std::string_view bytes, const Endpoint& to);

    // The next datagram, at most maxBytes of it, waiting at most wait for one
    // (0: only one already there); TimedOut when none came. An empty datagram
    // is Ok with empty data.
    Datagram ReceiveFrom(std::size_t maxBytes, std::chrono::milliseconds wait = std::chrono::milliseconds(0));

    int fd() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::net
