#pragma once
// The inside of a TcpConnection, shared with TcpServer, which makes
// connections from accepted sockets.
#include "platform/net/tcp_connection.h"

#include "socket_io.h"

#include <poll.h>

namespace platform::net {

struct TcpConnection::State {
    detail::UniqueFd fd;
    // Bytes received and not yet handed out.
    std::string buffer;
    // Ok while the peer has not closed; afterwards the status of the close.
    Status closed;
    // A connect started by BeginConnect has not finished yet.
    bool connecting = false;
    // Bytes written and not yet sent: out from outAt on.
    std::string out;
    std::size_t outAt = 0;

    // One receive of at most limit bytes into buffer; sets closed when the
    // peer has gone or the socket failed. Nothing to read is not a failure.
    void receive(std::size_t limit);
    // Sends as much of bytes as the socket takes without waiting; answers
    // how much went. A failure other than a full socket goes to status.
    std::size_t sendSome(std::string_view bytes, Status& status);
};

}  // namespace platform::net
