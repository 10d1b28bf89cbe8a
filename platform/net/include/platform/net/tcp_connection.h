#pragma once
// One TCP connection, made by Connect (the managers' controller link, the
// analyzer's client link) or handed out by TcpServer::Accept. The socket is
// non-blocking; every wait is bounded by the time given to the call.
//
// Bytes that arrive beyond what a read returns stay in the connection for the
// next read, so a reply that came in pieces or together with the next one is
// never split wrongly or lost. A connection is used by one thread at a time.
#include "platform/net/endpoint.h"
#include "platform/status/status.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace platform::net {

class TcpServer;

struct ReadResult {
    Status status;
    std::string data;
};

class TcpConnection {
public:
    TcpConnection();
    ~TcpConnection();
    // A connection moved from is left not connected.
    TcpConnection(TcpConnection&& other);
    TcpConnection& operator=(TcpConnection&& other);

    // Connects to host (a name or a dotted address) and port, waiting at most
    // timeout; localPort 0 lets the system choose the local port. An earlier
    // connection is closed first. Failures: the resolver's or the socket's
    // text ("Connection refused"), or TimedOut.
    Status Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                   std::uint16_t localPort = 0);
    // Starts a connect without waiting, for a caller whose event loop tells
    // it when the socket turns writable and then calls FinishConnect. Ok when
    // the connect is under way (IsConnecting) or already made; a failure that
    // shows at once is returned and leaves the connection closed.
    Status BeginConnect(const Endpoint& remote, std::uint16_t localPort = 0);
    // True from BeginConnect until FinishConnect has seen the outcome.
    bool IsConnecting() const;
    // Ok once connected, and Ok with IsConnecting still true while the
    // connect is under way; its failure ("Connection refused") otherwise,
    // and the connection is then closed.
    Status FinishConnect();
    // Closes the connection and forgets anything not yet read; harmless when
    // not connected.
    void Disconnect();
    // False when never connected, after Disconnect, and once the peer has
    // closed or reset the connection (seen without taking any data).
    bool IsConnected();

    // Sends every byte, waiting at most timeout for room to send. The peer's
    // close gives Closed; the process is never stopped by SIGPIPE. What is
    // left when the time is up is dropped.
    Status WriteAll(std::string_view bytes, std::chrono::milliseconds timeout);

    // Sends what the socket takes now and keeps the rest, in order, for
    // Flush; never waits. While bytes are already waiting and the new ones
    // would bring them above maxPending, nothing is taken and the answer is
    // ENOBUFS, so a peer that stopped reading cannot make the queue grow
    // without end and no message is cut. Bytes written while a connect is
    // under way wait for it.
    Status Write(std::string_view bytes, std::size_t maxPending = std::numeric_limits<std::size_t>::max());
    // Sends what the socket takes of the waiting bytes; never waits.
    Status Flush();
    // Bytes written and not yet taken by the socket.
    std::size_t Pending() const;

    // Reads up to the first terminator, waiting at most timeout (0: take only
    // what has already arrived). Ok: data is the text before the terminator,
    // which is consumed. TimedOut or Closed: data is everything that came
    // without a terminator, handed over rather than dropped. A read failure
    // gives its status with the same data.
    ReadResult ReadUntil(char terminator, std::chrono::milliseconds timeout);

    // What has arrived, at most maxBytes, without waiting. Ok with empty data
    // when nothing is there yet; Closed (empty data) once the peer has closed
    // and everything before the close has been read.
    ReadResult ReadAvailable(std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

    // The socket, for an event loop to watch; -1 when not connected.
    int fd() const;
    Endpoint localEndpoint() const;
    Endpoint peerEndpoint() const;

private:
    friend class TcpServer;
    struct State;
    explicit TcpConnection(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

}  // namespace platform::net
