#pragma once
// A listening TCP socket that hands out any number of connections. Who keeps
// the accepted connections, and for how long, is the caller's business.
#include "platform/net/endpoint.h"
#include "platform/status/status.h"
#include "platform/net/tcp_connection.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace platform::net {

class TcpServer {
public:
    TcpServer();
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Listens on a dotted IPv4 address ("0.0.0.0" for every interface) and
    // port; port 0 lets the system choose (see LocalPort). A listener already
    // open is closed first.
    Status Listen(const std::string& address, std::uint16_t port, int backlog = 5);
    void Close();
    bool IsListening() const;

    // The port listened on; 0 when not listening.
    std::uint16_t LocalPort() const;

    // The next pending connection, waiting at most wait for one (0: only one
    // that is already there); TimedOut when none came.
    Result<TcpConnection> Accept(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

    // The listening socket, for an event loop to watch; -1 when closed.
    int fd() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::net
