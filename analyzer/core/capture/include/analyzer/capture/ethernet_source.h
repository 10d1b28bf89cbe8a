#pragma once
// The TCP/UDP link as a capture source: a TCP client, a TCP server with any
// number of clients, or a UDP socket. Everything runs on the user-interface
// thread; what the sockets bring reaches the document through the receive
// queue and WM_COMM_DATA, as serial data does.
#include "analyzer/capture/capture_source.h"
#include "analyzer/capture/socket_watcher.h"
#include "platform/clock/clock.h"
#include "platform/net/tcp_connection.h"
#include "platform/net/tcp_server.h"
#include "platform/net/udp_socket.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace analyzer {

// One socket of the link with the time it was last heard from.
class CSocketEx {
public:
    enum class Kind { Client, Listener, Datagram };

    CSocketEx(Kind kind, const platform::Clock& clock);

    Kind kind() const { return kind_; }
    int fd() const;
    // Seconds since 1970.
    std::int64_t lastActivity() const { return lastActivity_; }
    void Touch();

    platform::net::TcpConnection connection;
    platform::net::TcpServer listener;
    platform::net::UdpSocket datagram;
    // The watcher calls when the connection can take the bytes it holds.
    bool writesWatched = false;
    // An accepted client's address and port, for the texts that concern it;
    // kept from the accept, as a reset connection no longer tells it.
    std::string peerName;

private:
    Kind kind_;
    const platform::Clock& clock_;
    std::int64_t lastActivity_;
};

class CEthernet : public CaptureSource {
public:
    // `connectLimit`: how long a client connect may wait for an answer. The
    // connect never waits in the call: it goes on while the window runs and
    // ends through the watcher, or at the first timer tick past the limit.
    CEthernet(CaptureSourceContext context, SocketWatcher& watcher, const platform::Clock& clock,
              std::chrono::milliseconds connectLimit);
    ~CEthernet() override;
    CEthernet(const CEthernet&) = delete;
    CEthernet& operator=(const CEthernet&) = delete;

    // Opens the link; false with the system's text shown when it cannot. A
    // client link may still be connecting when this answers true; a connect
    // that fails later shows its text and closes the link.
    bool Connect(const std::string& protocol, const std::string& serverClient, const std::string& ipAddress,
                 std::uint16_t localPort, std::uint16_t remotePort);
    // Closes every socket and clears the connected flag. Always true.
    bool Disconnect();
    // To the main socket's peer as a client (the address matters to UDP
    // only), or to every accepted client in order as a server (false, and
    // said in the Status/Error list, when it has none). A TCP peer
    // that does not take the bytes at once gets them as it reads on, in
    // order, and is refused a message (with its name shown) only once more
    // than kMaxPendingBytes wait for it; the others are served all the same.
    bool Send(const std::uint8_t* bytes, std::uint32_t length, const std::string& ipAddress, std::uint16_t port);
    // Drops the server clients silent for longer than "Client inactivity
    // timeout"; run at every timer tick.
    void CheckInactivity();
    // Every timer tick: what the transmit queue holds goes on the link, then
    // the idle clients are dropped.
    void OnTick();

    bool IsOpen() const { return main_ != nullptr; }
    // A client link whose connect has not ended yet.
    bool IsConnecting() const;
    bool IsServer() const { return server_; }
    std::size_t ClientCount() const { return clientCount_; }
    std::size_t Clients() const { return clients_.size(); }

    // What may wait for one TCP peer that reads slower than it is sent to.
    static constexpr std::size_t kMaxPendingBytes = std::size_t{1} << 20;
    // How long accepting rests after the system refused a connection, so
    // that a lack of descriptors is not retried on every wake.
    static constexpr std::chrono::seconds kAcceptPause{1};

    bool Open() override;
    bool Start() override { return main_ != nullptr; }
    int Stop() override { return 0; }
    bool Close() override;

    platform::Status SetRts(bool) override { return platform::Status::NotSupportedBy(0); }
    platform::Status SetDtr(bool) override { return platform::Status::NotSupportedBy(0); }
    platform::Status SetXoff(bool) override { return platform::Status::NotSupportedBy(0); }
    platform::Status SetBreak(bool) override { return platform::Status::NotSupportedBy(0); }
    platform::Result<platform::serial::ModemLines> GetModemLines() const override
    {
        return platform::Status::NotSupportedBy(0);
    }
    platform::Result<platform::serial::QueueCounts> GetQueueCounts() const override
    {
        return platform::Status::NotSupportedBy(0);
    }
    std::uint32_t TakeLineErrors() override { return 0; }

private:
    void OnReceive(CSocketEx& socket);
    void OnWritable(CSocketEx& socket);
    void OnAccept();
    void PauseAccepting(const platform::Status& status);
    void FailConnect(const platform::Status& status);
    // A connection that failed while reading or writing: the peer's close
    // goes the way of a close, anything else is shown and ends it.
    void SocketFailed(CSocketEx& socket, const platform::Status& status);
    platform::Status Write(CSocketEx& socket, std::string_view bytes);
    void WatchWrites(CSocketEx& socket);
    std::string Described(const CSocketEx& socket, const platform::Status& status) const;
    void OnClose(CSocketEx& socket);
    void RemoveClient(CSocketEx& socket);
    void Received(const std::string& bytes);
    void ShowFailure(const std::string& text);
    bool SendToClients(std::string_view bytes);
    void Watch(CSocketEx& socket);

    CaptureState& state_;
    CaptureFrame& frame_;
    platform::mfc::MessagePoster& poster_;
    SocketWatcher& watcher_;
    const platform::Clock& clock_;
    const CaptureOptions& options_;
    std::chrono::milliseconds connectLimit_;

    std::unique_ptr<CSocketEx> main_;
    std::vector<std::unique_ptr<CSocketEx>> clients_;
    bool server_ = false;
    std::size_t clientCount_ = 0;
    platform::Clock::Tick connectDeadline_{};
    bool acceptPaused_ = false;
    bool acceptFailureShown_ = false;
    bool noClientShown_ = false;
    platform::Clock::Tick acceptResume_{};
    std::vector<std::uint8_t> transmitBuffer_;
};

}  // namespace analyzer
