/*
 * Carries one TCP connection whose socket, received bytes, queued outgoing bytes, connect progress
 * and close status all live in a State that a move replaces with a fresh one. Reads pull socket
 * data into State::buffer through receive and hand it out either up to a terminator or by size.
 * Writes try the socket at once through sendSome and queue the rest in out from outAt on, for
 * Flush or WriteAll to send later in order. A connect can be waited for in Connect, or split into
 * BeginConnect and repeated FinishConnect calls for an event loop. Waits go through pollUntil
 * against a deadline taken from SystemClock when the call starts.
 */
#include "platform/net/tcp_connection.h"

#include "tcp_connection_state.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

namespace platform::net {

namespace {

constexpr std::size_t kChunk = 4096;

// Errors that mean the peer dropped the link; they become a Closed status through PeerReset rather
// than a plain failure.
bool isReset(int error)
{
    return error == ECONNRESET || error == EPIPE || error == ENOTCONN;
}

}  // namespace

void TcpConnection::State::receive(std::size_t limit)
{
    char chunk[kChunk];
    // A limit above kChunk is cut to it, so asking for 10000 bytes takes at most 4096 per call.
    const ssize_t n = ::recv(fd.get(), chunk, std::min(limit, sizeof chunk), 0);
    // A result of 0 is the peer's orderly close; EAGAIN, EWOULDBLOCK and EINTR only mean no data
    // now and leave closed Ok.
    if (n > 0)
        buffer.append(chunk, static_cast<std::size_t>(n));
    else if (n == 0)
        closed = Status::PeerClosed();
    else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        closed = isReset(errno) ? Status::PeerReset(errno) : Status::FromErrno(errno);
}

std::size_t TcpConnection::State::sendSome(std::string_view bytes, Status& status)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a dropped peer fail with EPIPE instead of raising SIGPIPE,
        // so the process keeps running.
        const ssize_t n = ::send(fd.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        // An interrupted send is retried; a full socket ends the loop without touching status, so
        // callers queue the rest.
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            status = isReset(errno) ? Status::PeerReset(errno) : Status::FromErrno(errno);
        break;
    }
    return sent;
}

TcpConnection::TcpConnection() : state_(std::make_unique<State>()) {}
TcpConnection::TcpConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
TcpConnection::~TcpConnection() = default;
// The moved-from object gets a fresh empty State, so calls on it answer as on a new unconnected
// connection.
TcpConnection::TcpConnection(TcpConnection&& other)
    : state_(std::exchange(other.state_, std::make_unique<State>()))
{
}

TcpConnection& TcpConnection::operator=(TcpConnection&& other)
{
    if (this != &other)
        state_ = std::exchange(other.state_, std::make_unique<State>());
    return *this;
}

Status TcpConnection::Connect(const std::string& host, std::uint16_t port,
                              std::chrono::milliseconds timeout, std::uint16_t localPort)
{
    Disconnect();
    // The deadline is fixed before the name lookup, so lookup time counts against timeout too.
    const auto deadline = SystemClock::Instance().Now() + timeout;
    const auto remote = Resolve(host, port);
    if (!remote.status().ok())
        return remote.status();
    if (Status s = BeginConnect(remote.value(), localPort); !s.ok())
        return s;
    // Each pass waits for writability up to the deadline, then lets FinishConnect read the
    // outcome; a FinishConnect failure has already disconnected.
    while (state_->connecting) {
        const int ready = detail::pollUntil(state_->fd.get(), POLLOUT, deadline);
        if (ready <= 0) {
            // A poll result of 0 is the deadline passing; the half-open socket is dropped so the
            // object is left unconnected.
            const Status failed = ready == 0 ? Status::TimedOut() : Status::FromErrno(errno);
            Disconnect();
            return failed;
        }
        if (Status s = FinishConnect(); !s.ok())
            return s;
    }
    return Status::Ok();
}

Status TcpConnection::BeginConnect(const Endpoint& remote, std::uint16_t localPort)
{
    Disconnect();
    auto socket = detail::openSocket(SOCK_STREAM);
    if (!socket.status().ok())
        return socket.status();
    const int fd = socket.value().get();
    // A nonzero localPort binds the socket to that port on every local address before connecting;
    // 0 leaves the choice to the system.
    if (localPort != 0) {
        if (Status s = detail::bindTo(fd, *ParseIpv4("0.0.0.0", localPort)); !s.ok())
            return s;
    }
    const sockaddr_in& address = remote.address();
    bool connecting = false;
    // connect may finish at once, leaving connecting false; EINPROGRESS means it is under way, and
    // any other error fails before State is touched.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS)
            return Status::FromErrno(errno);
        connecting = true;
    }
    // The socket enters State only once connect has started, so an early return leaves the
    // connection empty after the Disconnect above.
    state_->fd = std::move(socket.value());
    state_->connecting = connecting;
    return Status::Ok();
}

bool TcpConnection::IsConnecting() const
{
    return state_->connecting;
}

Status TcpConnection::FinishConnect()
{
    if (!state_->connecting)
        return state_->fd.valid() ? Status::Ok() : Status::FromErrno(ENOTCONN);
    // Writable (or failed) is the end of a connect either way; before that
    // it is still under way.
    if (detail::pollUntil(state_->fd.get(), POLLOUT, SystemClock::Instance().Now()) == 0)
        return Status::Ok();
    // SO_ERROR holds the connect's result; if it cannot be read, getsockopt's own errno is taken
    // as the failure.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(state_->fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error != 0) {
        // A failed connect leaves the connection empty, as after Disconnect.
        Disconnect();
        return Status::FromErrno(error);
    }
    state_->connecting = false;
    return Status::Ok();
}

// Replacing the whole State drops the socket together with unread input, queued output, the close
// status and connect progress.
void TcpConnection::Disconnect()
{
    *state_ = State();
}

bool TcpConnection::IsConnected()
{
    if (!state_->fd.valid() || !state_->closed.ok())
        return false;
    // MSG_PEEK looks at one byte without taking it, so buffered input stays for later reads; 0
    // means the peer closed, and a reset-type error records a Closed status.
    char probe;
    const ssize_t n = ::recv(state_->fd.get(), &probe, 1, MSG_PEEK);
    if (n == 0)
        state_->closed = Status::PeerClosed();
    else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        state_->closed = isReset(errno) ? Status::PeerReset(errno) : Status::FromErrno(errno);
    // Once closed is set it stays set until Disconnect or a new connect, so later calls answer
    // false without touching the socket.
    return state_->closed.ok();
}

Status TcpConnection::WriteAll(std::string_view bytes, std::chrono::milliseconds timeout)
{
    if (!state_->fd.valid())
        return Status::FromErrno(ENOTCONN);
    const auto deadline = SystemClock::Instance().Now() + timeout;
    // Write sends what it can now and queues the rest; the loop then waits for room and flushes
    // until nothing is pending, finishing a begun connect first.
    Status status = Write(bytes);
    while (status.ok() && Pending() > 0) {
        const int ready = detail::pollUntil(state_->fd.get(), POLLOUT, deadline);
        if (ready <= 0) {
            status = ready == 0 ? Status::TimedOut() : Status::FromErrno(errno);
            break;
        }
        status = state_->connecting ? FinishConnect() : Flush();
    }
    // On any failure, timeout included, the queue is emptied, so Pending answers 0 afterwards.
    if (!status.ok()) {
        state_->out.clear();
        state_->outAt = 0;
    }
    return status;
}

Status TcpConnection::Write(std::string_view bytes, std::size_t maxPending)
{
    State& s = *state_;
    if (!s.fd.valid())
        return Status::FromErrno(ENOTCONN);
    const std::size_t pending = Pending();
    // Room is maxPending minus pending, clamped at zero: with 100 pending and a limit of 109, 9
    // bytes fit and 10 are refused whole. With nothing pending the limit is not checked.
    if (pending > 0 && bytes.size() > maxPending - std::min(maxPending, pending))
        return Status::FromErrno(ENOBUFS);
    // Sending directly only when nothing is queued and no connect is under way keeps bytes in
    // order, so new data never overtakes the queue.
    if (pending == 0 && !s.connecting) {
        Status status;
        bytes.remove_prefix(s.sendSome(bytes, status));
        if (!status.ok())
            return status;
    }
    if (!bytes.empty()) {
        // Before appending, the already-sent front is cut off once it is at least half of out:
        // with out at 100 bytes and outAt 60, those 60 go and outAt returns to 0.
        if (s.outAt > 0 && s.outAt >= s.out.size() / 2) {
            s.out.erase(0, s.outAt);
            s.outAt = 0;
        }
        s.out.append(bytes);
    }
    return Status::Ok();
}

Status TcpConnection::Flush()
{
    State& s = *state_;
    if (!s.fd.valid())
        return Status::FromErrno(ENOTCONN);
    // During a connect, or with nothing queued, there is nothing to send yet.
    if (s.connecting || s.outAt == s.out.size())
        return Status::Ok();
    Status status;
    s.outAt += s.sendSome(std::string_view(s.out).substr(s.outAt), status);
    if (s.outAt == s.out.size()) {
        s.out.clear();
        s.outAt = 0;
    }
    return status;
}

std::size_t TcpConnection::Pending() const
{
    return state_->out.size() - state_->outAt;
}

ReadResult TcpConnection::ReadUntil(char terminator, std::chrono::milliseconds timeout)
{
    State& s = *state_;
    if (!s.fd.valid())
        return {Status::FromErrno(ENOTCONN), {}};
    const auto deadline = SystemClock::Instance().Now() + timeout;
    // searched marks how far buffer has already been scanned, so each pass looks only at newly
    // received bytes.
    std::size_t searched = 0;
    for (;;) {
        const std::size_t at = s.buffer.find(terminator, searched);
        if (at != std::string::npos) {
            // The terminator itself is dropped and the bytes after it stay in buffer, so
            // "(A01234)(B9" yields "(A01234" and keeps "(B9" for the next call.
            ReadResult result{Status::Ok(), s.buffer.substr(0, at)};
            s.buffer.erase(0, at + 1);
            return result;
        }
        searched = s.buffer.size();
        // The close is checked only after the search, so a complete piece received before the
        // close is still handed over with Ok; otherwise the rest of buffer goes out with the close
        // status.
        if (!s.closed.ok())
            return {s.closed, std::exchange(s.buffer, {})};
        // A timeout or poll failure hands over and empties what was buffered, so no received byte
        // is held back.
        const int ready = detail::pollUntil(s.fd.get(), POLLIN, deadline);
        if (ready < 0)
            return {Status::FromErrno(errno), std::exchange(s.buffer, {})};
        if (ready == 0)
            return {Status::TimedOut(), std::exchange(s.buffer, {})};
        s.receive(kChunk);
    }
}

ReadResult TcpConnection::ReadAvailable(std::size_t maxBytes)
{
    State& s = *state_;
    if (!s.fd.valid())
        return {Status::FromErrno(ENOTCONN), {}};
    // Take from the socket only what the caller can take, so that an event
    // loop watching the socket is woken again for the rest.
    while (s.buffer.size() < maxBytes && s.closed.ok()) {
        // Each receive asks only for the room left under maxBytes; a pass that adds nothing, for
        // no data or a close, ends the loop.
        const std::size_t before = s.buffer.size();
        s.receive(maxBytes - before);
        if (s.buffer.size() == before)
            break;
    }
    // An empty buffer answers the close status, which is Ok when the peer is simply quiet.
    if (s.buffer.empty())
        return {s.closed, {}};
    const std::size_t take = std::min(maxBytes, s.buffer.size());
    ReadResult result{Status::Ok(), s.buffer.substr(0, take)};
    s.buffer.erase(0, take);
    return result;
}

int TcpConnection::fd() const
{
    return state_->fd.get();
}

Endpoint TcpConnection::localEndpoint() const
{
    return detail::localEndpoint(state_->fd.get()).value();
}

Endpoint TcpConnection::peerEndpoint() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getpeername(state_->fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return Endpoint();
    return Endpoint(address);
}

}  // namespace platform::net
