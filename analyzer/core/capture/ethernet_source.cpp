/*
 * Runs one TCP or UDP link whose sockets a SocketWatcher drives. Connect builds the main socket as
 * a datagram, a connecting client or a listener and registers callbacks on it. OnReceive, OnAccept
 * and OnWritable then turn incoming bytes into receive-queue entries followed by a posted
 * WM_COMM_DATA. OnTick enforces the connect deadline, resumes a paused listener, drains the
 * transmit queue through Send and drops idle clients. As a server, accepted sockets live in
 * clients_ and a failure removes only the client concerned; any other failure ends the link
 * through Disconnect.
 */
#include "analyzer/capture/ethernet_source.h"

#include "analyzer/common/resource_ids.h"
#include "analyzer/common/string_table.h"
#include "platform/mfc/dialogs.h"
#include "platform/net/endpoint.h"
#include "platform/text/strict_number.h"

#include <algorithm>

namespace analyzer {

using platform::Status;

namespace {

constexpr int kStrBadIpAddress = 171;
constexpr int kStrTerminatedByHost = 226;
constexpr int kListenBacklog = 5;
constexpr const char* kNoClientText = "Error    -   No client is connected: nothing was sent.";
// A datagram is read whole, whatever its size.
constexpr std::size_t kLargestDatagram = 65535;

// Seconds; 0 (never drop) for anything not a positive number.
std::int64_t TimeoutSeconds(const std::string& text)
{
    // The digits are clamped to 0x7FFFFFFF so the result fits an int range. For example, "90"
    // gives 90 and "99999999999" gives 2147483647; text that does not parse gives 0.
    const auto value = platform::text::ParseDigits(text);
    return value ? static_cast<std::int64_t>(std::min<std::uint64_t>(*value, 0x7FFFFFFF)) : 0;
}

}  // namespace

CSocketEx::CSocketEx(Kind kind, const platform::Clock& clock) : kind_(kind), clock_(clock)
{
    // Stamping at creation makes CheckInactivity measure a new or freshly accepted socket's idle
    // time from now, not from an unset time.
    Touch();
}

int CSocketEx::fd() const
{
    // Each kind keeps its own socket object, so the descriptor comes from the one that kind uses;
    // -1 covers a kind outside the three.
    switch (kind_) {
    case Kind::Client:
        return connection.fd();
    case Kind::Listener:
        return listener.fd();
    case Kind::Datagram:
        return datagram.fd();
    }
    return -1;
}

void CSocketEx::Touch()
{
    // Whole seconds of wall-clock time, the same unit CheckInactivity compares against.
    lastActivity_ =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.WallNow().time_since_epoch()).count();
}

CEthernet::CEthernet(CaptureSourceContext context, SocketWatcher& watcher, const platform::Clock& clock,
                     std::chrono::milliseconds connectLimit)
    : state_(context.state),
      frame_(context.frame),
      poster_(context.poster),
      watcher_(watcher),
      clock_(clock),
      options_(context.options),
      connectLimit_(connectLimit),
      transmitBuffer_(kTransmitPieceSize)
{
}

CEthernet::~CEthernet()
{
    // The watcher's callbacks capture this, so the sockets must be unwatched before the object
    // goes.
    if (main_)
        Disconnect();
}

void CEthernet::ShowFailure(const std::string& text)
{
    frame_.ReportError(text, true);
    platform::mfc::AfxMessageBox(text, platform::mfc::MB_ICONERROR);
}

void CEthernet::Watch(CSocketEx& socket)
{
    // A raw pointer is captured on purpose. The socket is owned by main_ or clients_, and
    // RemoveClient and Disconnect unwatch it before destroying it, so the callback never outlives
    // it.
    CSocketEx* s = &socket;
    if (s->kind() == CSocketEx::Kind::Listener)
        watcher_.Watch(s->fd(), [this] { OnAccept(); });
    else
        watcher_.Watch(s->fd(), [this, s] { OnReceive(*s); });
}

bool CEthernet::Connect(const std::string& protocol, const std::string& serverClient, const std::string& ipAddress,
                        std::uint16_t localPort, std::uint16_t remotePort)
{
    // A second Connect replaces the whole previous link, clients included.
    if (main_)
        Disconnect();
    server_ = false;
    Status status;
    if (protocol == "UDP") {
        main_ = std::make_unique<CSocketEx>(CSocketEx::Kind::Datagram, clock_);
        // Binds on every interface; a UDP link has no fixed peer, since each Send names its
        // target.
        status = main_->datagram.Bind("0.0.0.0", localPort);
    } else if (serverClient == LoadResString(ids::kClient)) {
        main_ = std::make_unique<CSocketEx>(CSocketEx::Kind::Client, clock_);
        const auto remote = platform::net::Resolve(ipAddress, remotePort);
        // A failed resolve becomes the status, so the shared failure path below handles it too.
        status = remote.status().ok() ? main_->connection.BeginConnect(remote.value(), localPort) : remote.status();
    } else {
        server_ = true;
        main_ = std::make_unique<CSocketEx>(CSocketEx::Kind::Listener, clock_);
        status = main_->listener.Listen("0.0.0.0", localPort, kListenBacklog);
    }
    if (!status.ok()) {
        // Nothing half-built is kept: a failed open leaves the object as if never connected.
        main_ = nullptr;
        server_ = false;
        ShowFailure(platform::StatusText(status));
        return false;
    }
    // A pending connect is watched only for writability; OnWritable registers reading once the
    // connect completes.
    if (IsConnecting()) {
        // Reading starts once the connect has ended.
        connectDeadline_ = clock_.Now() + connectLimit_;
        WatchWrites(*main_);
        return true;
    }
    Watch(*main_);
    return true;
}

bool CEthernet::IsConnecting() const
{
    return main_ && main_->kind() == CSocketEx::Kind::Client && main_->connection.IsConnecting();
}

void CEthernet::FailConnect(const Status& status)
{
    // The link goes before the message box, which lets timers and sockets run while it is open.
    Disconnect();
    ShowFailure(platform::StatusText(status));
}

bool CEthernet::Disconnect()
{
    // RemoveClient unwatches and erases, so the front is taken until the list is empty.
    while (!clients_.empty())
        RemoveClient(*clients_.front());
    clientCount_ = 0;
    if (main_) {
        // Unwatching before the reset keeps the watcher from calling back into a destroyed socket.
        watcher_.Unwatch(main_->fd());
        main_ = nullptr;
    }
    server_ = false;
    acceptPaused_ = false;
    acceptFailureShown_ = false;
    noClientShown_ = false;
    state_.connected = false;
    return true;
}

bool CEthernet::Open()
{
    const EthernetSettings s = options_.Ethernet();
    return Connect(s.protocol, s.serverClient, s.ipAddress, s.localPort, s.remotePort);
}

bool CEthernet::Close()
{
    // Returns false only when nothing was open; otherwise Disconnect's true.
    if (!main_)
        return false;
    return Disconnect();
}

std::string CEthernet::Described(const CSocketEx& socket, const Status& status) const
{
    // A server's failure names the client it concerns.
    if (!socket.peerName.empty())
        return socket.peerName + ": " + platform::StatusText(status);
    return platform::StatusText(status);
}

void CEthernet::WatchWrites(CSocketEx& socket)
{
    // This guard keeps a socket from being registered for writability twice; OnWritable clears it
    // once all bytes are out.
    if (socket.writesWatched)
        return;
    socket.writesWatched = true;
    CSocketEx* s = &socket;
    watcher_.WatchWritable(s->fd(), [this, s] { OnWritable(*s); });
}

Status CEthernet::Write(CSocketEx& socket, std::string_view bytes)
{
    // When bytes are left unsent, writability is watched so that OnWritable flushes them later.
    const Status status = socket.connection.Write(bytes, kMaxPendingBytes);
    if (status.ok() && socket.connection.Pending() > 0)
        WatchWrites(socket);
    return status;
}

void CEthernet::OnWritable(CSocketEx& socket)
{
    platform::net::TcpConnection& connection = socket.connection;
    if (connection.IsConnecting()) {
        // The descriptor is read first because a failed FinishConnect closes the socket, and the
        // registration must still be removed under the old number.
        const int fd = socket.fd();
        const Status status = connection.FinishConnect();
        if (!status.ok()) {
            // The failed connect has closed its socket already.
            watcher_.Unwatch(fd);
            FailConnect(status);
            return;
        }
        // Still not finished: the next writable event tries again.
        if (connection.IsConnecting())
            return;
        // The connect has ended, so reading starts; the flush below sends anything written while
        // it was pending.
        Watch(socket);
    }
    const Status status = connection.Flush();
    if (!status.ok()) {
        SocketFailed(socket, status);
        return;
    }
    // With nothing pending, writability is dropped and the flag is reset so that a later Write can
    // register it again.
    if (connection.Pending() == 0) {
        watcher_.StopWritable(socket.fd());
        socket.writesWatched = false;
    }
}

void CEthernet::SocketFailed(CSocketEx& socket, const Status& status)
{
    // The socket goes before the text is shown: a message box lets the other
    // sockets and the timers run meanwhile.
    if (status.code() == platform::StatusCode::Closed) {
        // A peer's orderly close is no error: OnClose removes a server's client quietly or ends a
        // client link with an information box.
        OnClose(socket);
        return;
    }
    // The text is built first because it uses the socket's peerName, and RemoveClient destroys
    // that socket.
    const std::string text = Described(socket, status);
    if (server_)
        RemoveClient(socket);
    else
        Disconnect();
    ShowFailure(text);
}

bool CEthernet::SendToClients(std::string_view bytes)
{
    // A server without clients sends to nobody: that is said, once until a
    // client comes, and nothing counts as sent.
    if (clients_.empty()) {
        if (!noClientShown_) {
            noClientShown_ = true;
            frame_.ReportError(kNoClientText, true);
        }
        return false;
    }
    // One client that cannot take the bytes does not cost the others theirs:
    // each failure is told with the client it concerns, once every client
    // has been served, as a message box lets the sockets run meanwhile.
    std::vector<std::string> failures;
    for (const auto& client : clients_) {
        const Status status = Write(*client, bytes);
        if (!status.ok())
            failures.push_back(Described(*client, status));
    }
    for (const std::string& text : failures)
        ShowFailure(text);
    // True only when every client took the bytes.
    return failures.empty();
}

bool CEthernet::Send(const std::uint8_t* bytes, std::uint32_t length, const std::string& ipAddress,
                     std::uint16_t port)
{
    // The address is checked before any send, even one to a server's clients that never uses it.
    const auto to = platform::net::ParseIpv4(ipAddress, port);
    if (!to) {
        platform::mfc::AfxMessageBox(LoadResString(kStrBadIpAddress), platform::mfc::MB_ICONERROR);
        return false;
    }
    if (!main_)
        return false;
    const std::string_view data(reinterpret_cast<const char*>(bytes), length);
    // UDP has no server role (the Options list hides the row): a datagram
    // goes to the address and port given, whatever the hidden role says.
    if (main_->kind() != CSocketEx::Kind::Datagram && options_.Ethernet().serverClient != LoadResString(ids::kClient))
        return SendToClients(data);
    Status status;
    if (main_->kind() == CSocketEx::Kind::Datagram)
        status = main_->datagram.SendTo(data, *to);
    else if (main_->kind() == CSocketEx::Kind::Client)
        status = Write(*main_, data);
    if (!status.ok()) {
        ShowFailure(platform::StatusText(status));
        return false;
    }
    return true;
}

void CEthernet::Received(const std::string& bytes)
{
    // Attribute 0 marks received bytes, unlike ATTR_SENT in OnTick. The posted message tells the
    // user-interface thread to read the queue.
    state_.receiveQueue.Put(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            static_cast<std::uint32_t>(bytes.size()), 0, 0, 0);
    poster_.PostMessage(WM_COMM_DATA);
}

void CEthernet::OnReceive(CSocketEx& socket)
{
    // Every readable event counts as activity, even one that ends in an error.
    socket.Touch();
    if (socket.kind() == CSocketEx::Kind::Datagram) {
        const platform::net::Datagram d = socket.datagram.ReceiveFrom(kLargestDatagram);
        // A datagram receive error is shown, but the socket stays open and watched.
        if (!d.status.ok()) {
            ShowFailure(platform::StatusText(d.status));
            return;
        }
        if (!d.data.empty())
            Received(d.data);
        return;
    }
    const platform::net::ReadResult r = socket.connection.ReadAvailable(kReceiveBufferSize);
    // Bytes read before a failure are still delivered before the failure is handled.
    if (!r.data.empty())
        Received(r.data);
    if (r.status.ok())
        return;
    SocketFailed(socket, r.status);
}

void CEthernet::OnAccept()
{
    if (!main_)
        return;
    main_->Touch();
    auto accepted = main_->listener.Accept();
    if (!accepted.ok()) {
        // Nothing pending after all (the peer gave up before it was taken)
        // is no failure.
        if (accepted.status().code() != platform::StatusCode::TimedOut)
            PauseAccepting(accepted.status());
        return;
    }
    // A successful accept re-arms both one-time reports, so the next accept failure or clientless
    // send is told again.
    acceptFailureShown_ = false;
    noClientShown_ = false;
    auto client = std::make_unique<CSocketEx>(CSocketEx::Kind::Client, clock_);
    client->connection = std::move(accepted.value());
    // Stored so that Described prefixes this client's failures with its endpoint.
    client->peerName = client->connection.peerEndpoint().ToString();
    clients_.push_back(std::move(client));
    Watch(*clients_.back());
}

void CEthernet::PauseAccepting(const Status& status)
{
    // The connection stays pending, so the listener would wake at once
    // again: it rests until a tick past the pause, and the failure is told
    // once until an accept succeeds.
    watcher_.Unwatch(main_->fd());
    acceptPaused_ = true;
    // OnTick watches the listener again once this time has passed.
    acceptResume_ = clock_.Now() + kAcceptPause;
    if (!acceptFailureShown_) {
        acceptFailureShown_ = true;
        frame_.ReportError(ProgramErrorText(platform::StatusText(status)), true);
    }
}

void CEthernet::OnClose(CSocketEx& socket)
{
    if (server_) {
        RemoveClient(socket);
        return;
    }
    Disconnect();
    platform::mfc::AfxMessageBox(LoadResString(kStrTerminatedByHost), platform::mfc::MB_ICONINFORMATION);
}

void CEthernet::RemoveClient(CSocketEx& socket)
{
    // Looked up by address; a socket not in the list is ignored, so a second removal of the same
    // socket does nothing.
    const auto it = std::find_if(clients_.begin(), clients_.end(), [&](const auto& c) { return c.get() == &socket; });
    if (it == clients_.end())
        return;
    // Unwatching comes before erasing, since the erase destroys the socket the callback points at.
    watcher_.Unwatch((*it)->fd());
    clients_.erase(it);
}

void CEthernet::CheckInactivity()
{
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.WallNow().time_since_epoch()).count();
    const std::int64_t timeout = TimeoutSeconds(options_.Ethernet().inactivityTimeout);
    std::size_t walked = 0;
    for (std::size_t i = 0; i < clients_.size();) {
        ++walked;
        // For example, with timeout 60 and now 1000, a client last active at 939 is dropped while
        // one at 940 is kept; a timeout of 0 keeps every client.
        if (timeout > 0 && clients_[i]->lastActivity() < now - timeout)
            RemoveClient(*clients_[i]);
        else
            ++i;
    }
    clientCount_ = walked;
}

void CEthernet::OnTick()
{
    // FailConnect ends the link and shows the timed-out text.
    if (IsConnecting() && clock_.Now() >= connectDeadline_)
        FailConnect(Status::TimedOut());
    if (acceptPaused_ && main_ && clock_.Now() >= acceptResume_) {
        acceptPaused_ = false;
        Watch(*main_);
    }
    if (main_) {
        const EthernetSettings s = options_.Ethernet();
        for (;;) {
            std::uint32_t length = 0;
            DataAttr attribute = 0;
            Timestamp time = 0;
            // Takes one piece of at most kTransmitPieceSize bytes; a length of 0 means the queue
            // is empty.
            state_.transmitQueue.Get(transmitBuffer_.data(), kTransmitPieceSize, length, attribute, time);
            if (length == 0)
                break;
            // The loop stops at the first failed send and leaves the rest of the queue for a later
            // tick.
            if (!Send(transmitBuffer_.data(), length, s.ipAddress, s.remotePort))
                break;
            // Each piece that was sent is echoed into the receive queue marked ATTR_SENT, so the
            // document shows outgoing data too.
            state_.receiveQueue.Put(transmitBuffer_.data(), length, ATTR_SENT, 0, 0);
            poster_.PostMessage(WM_COMM_DATA);
        }
    }
    // Runs on every tick, even without a link; then clients_ is empty and nothing is dropped.
    CheckInactivity();
}

}  // namespace analyzer
