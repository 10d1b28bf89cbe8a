/*
 * Listens for TCP connections on an IPv4 address and turns each accepted socket into a
 * TcpConnection by filling a TcpConnection::State directly. Listen opens, binds and starts
 * listening, and stores the socket and its real port only when every step succeeded; Close clears
 * both. Accept waits up to its own deadline for the next connection.
 */
#include "platform/net/tcp_server.h"

#include "socket_io.h"
#include "tcp_connection_state.h"

#include <cerrno>
#include <sys/socket.h>

namespace platform::net {

struct TcpServer::State {
    detail::UniqueFd fd;
    // The port actually bound, read back from the socket, so a Listen with port 0 reports the
    // system's choice; 0 while not listening.
    std::uint16_t port = 0;
};

TcpServer::TcpServer() : state_(std::make_unique<State>()) {}
TcpServer::~TcpServer() = default;

Status TcpServer::Listen(const std::string& address, std::uint16_t port, int backlog)
{
    Close();
    const auto local = ParseIpv4(address, port);
    if (!local)
        return Status::FromErrno(EINVAL);
    auto socket = detail::openSocket(SOCK_STREAM);
    if (!socket.status().ok())
        return socket.status();
    const int fd = socket.value().get();
    // Lets the link be opened again on the same port while connections of
    // the last run are still in TIME_WAIT; a second listener is still refused.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (Status s = detail::bindTo(fd, *local); !s.ok())
        return s;
    if (::listen(fd, backlog) != 0)
        return Status::FromErrno(errno);
    const auto bound = detail::localEndpoint(fd);
    if (!bound.status().ok())
        return bound.status();
    state_->fd = std::move(socket.value());
    state_->port = bound.value().port();
    return Status::Ok();
}

void TcpServer::Close()
{
    *state_ = State();
}

bool TcpServer::IsListening() const
{
    return state_->fd.valid();
}

std::uint16_t TcpServer::LocalPort() const
{
    return state_->port;
}

Result<TcpConnection> TcpServer::Accept(std::chrono::milliseconds wait)
{
    if (!state_->fd.valid())
        return Status::FromErrno(EBADF);
    const auto deadline = SystemClock::Instance().Now() + wait;
    for (;;) {
        // accept4 makes the new socket nonblocking and close-on-exec in the same call; an empty
        // queue gives EAGAIN and falls through to the wait.
        const int fd = ::accept4(state_->fd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            auto state = std::make_unique<TcpConnection::State>();
            state->fd = detail::UniqueFd(fd);
            return TcpConnection(std::move(state));
        }
        // A connection that was reset before it was taken is simply gone.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
            return Status::FromErrno(errno);
        // After a wait that reports readiness the loop tries accept4 again; 0 means the deadline
        // passed.
        const int ready = detail::pollUntil(state_->fd.get(), POLLIN, deadline);
        if (ready < 0)
            return Status::FromErrno(errno);
        if (ready == 0)
            return Status::TimedOut();
    }
}

int TcpServer::fd() const
{
    return state_->fd.get();
}

}  // namespace platform::net
