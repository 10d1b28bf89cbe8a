/*
 * Wraps one datagram socket whose descriptor and bound port live in a State held by pointer. Bind
 * closes any previous socket and opens and binds a new one, recording the port the system
 * assigned; only then does it replace the state. SendTo and ReceiveFrom refuse a closed socket
 * with EBADF and retry after EINTR. ReceiveFrom waits with poll against a single deadline and
 * reports whether the datagram was longer than the caller's limit.
 */
#include "platform/net/udp_socket.h"

#include "socket_io.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace platform::net {

// Close resets this to its defaults, so a closed socket reports port 0.
struct UdpSocket::State {
    detail::UniqueFd fd;
    std::uint16_t port = 0;
};

UdpSocket::UdpSocket() : state_(std::make_unique<State>()) {}
UdpSocket::~UdpSocket() = default;

Status UdpSocket::Bind(const std::string& address, std::uint16_t port)
{
    // A failed bind therefore leaves the object closed rather than still on its old descriptor.
    Close();
    const auto local = ParseIpv4(address, port);
    if (!local)
        return Status::FromErrno(EINVAL);
    auto socket = detail::openSocket(SOCK_DGRAM);
    if (!socket.status().ok())
        return socket.status();
    if (Status s = detail::bindTo(socket.value().get(), *local); !s.ok())
        return s;
    // The bound endpoint is queried because port 0 asks for an ephemeral port, and LocalPort must
    // report the real one.
    const auto bound = detail::localEndpoint(socket.value().get());
    if (!bound.status().ok())
        return bound.status();
    // The state changes only after every step has succeeded.
    state_->fd = std::move(socket.value());
    state_->port = bound.value().port();
    return Status::Ok();
}

void UdpSocket::Close()
{
    *state_ = State();
}

bool UdpSocket::IsOpen() const
{
    return state_->fd.valid();
}

std::uint16_t UdpSocket::LocalPort() const
{
    return state_->port;
}

Status UdpSocket::SendTo(std::string_view bytes, const Endpoint& to)
{
    if (!state_->fd.valid())
        return Status::FromErrno(EBADF);
    const sockaddr_in& address = to.address();
    for (;;) {
        const ssize_t n = ::sendto(state_->fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (n >= 0)
            return Status::Ok();
        if (errno != EINTR)
            return Status::FromErrno(errno);
    }
}

Datagram UdpSocket::ReceiveFrom(std::size_t maxBytes, std::chrono::milliseconds wait)
{
    Datagram out;
    if (!state_->fd.valid()) {
        out.status = Status::FromErrno(EBADF);
        return out;
    }
    // The deadline is fixed once, so retries after EINTR or an empty wakeup do not extend the
    // total wait.
    const auto deadline = SystemClock::Instance().Now() + wait;
    out.data.resize(maxBytes);
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        // MSG_TRUNC makes the call answer the datagram's whole length.
        const ssize_t n = ::recvfrom(state_->fd.get(), out.data.data(), out.data.size(), MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        // With MSG_TRUNC, n is the datagram's full size. A 1500-byte datagram read with maxBytes
        // 1024 gives n 1500, so truncated is true and the data is cut to 1024.
        if (n >= 0) {
            out.truncated = static_cast<std::size_t>(n) > maxBytes;
            out.data.resize(std::min(static_cast<std::size_t>(n), maxBytes));
            out.from = Endpoint(from);
            return out;
        }
        // EAGAIN, EWOULDBLOCK and EINTR mean nothing was read yet, so the loop polls and tries
        // again; any other error ends the call with empty data.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            out.status = Status::FromErrno(errno);
            out.data.clear();
            return out;
        }
        const int ready = detail::pollUntil(state_->fd.get(), POLLIN, deadline);
        // A poll result of 0 means the deadline passed; a negative result is a poll error, read
        // from errno.
        if (ready <= 0) {
            out.status = ready == 0 ? Status::TimedOut() : Status::FromErrno(errno);
            out.data.clear();
            return out;
        }
    }
}

int UdpSocket::fd() const
{
    return state_->fd.get();
}

}  // namespace platform::net
