#pragma once
// The far end of a loopback connection made with plain socket calls, so that
// the classes under test are checked against something that is not
// themselves. 127.0.0.1 only; every wait is bounded.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace loopback {

constexpr int kGenerousMs = 10000;

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept
    {
        close();
        fd_ = std::exchange(o.fd_, -1);
        return *this;
    }
    int get() const { return fd_; }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

inline sockaddr_in loopbackAddress(std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

inline std::uint16_t portOf(int fd)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

// A socket bound to 127.0.0.1 on a port of the system's choice; listening
// when backlog >= 0.
inline Fd boundSocket(int type, int backlog)
{
    Fd fd(::socket(AF_INET, type, 0));
    const sockaddr_in a = loopbackAddress(0);
    ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a);
    if (backlog >= 0)
        ::listen(fd.get(), backlog);
    return fd;
}

inline Fd acceptOne(const Fd& listener)
{
    pollfd p{listener.get(), POLLIN, 0};
    if (::poll(&p, 1, kGenerousMs) != 1)
        return Fd();
    return Fd(::accept(listener.get(), nullptr, nullptr));
}

inline Fd connectTo(std::uint16_t port)
{
    Fd fd(::socket(AF_INET, SOCK_STREAM, 0));
    const sockaddr_in a = loopbackAddress(port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        fd.close();
    return fd;
}

// Sends each piece with its own call, with Nagle off so that the pieces
// leave as separate segments.
inline bool sendPieces(const Fd& fd, std::initializer_list<std::string> pieces)
{
    const int on = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    for (const auto& piece : pieces)
        if (::send(fd.get(), piece.data(), piece.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(piece.size()))
            return false;
    return true;
}

// Reads until want bytes have come, the peer closes or the generous limit
// passes.
inline std::string receive(const Fd& fd, std::size_t want)
{
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
    while (out.size() < want && std::chrono::steady_clock::now() < end) {
        pollfd p{fd.get(), POLLIN, 0};
        if (::poll(&p, 1, 100) != 1)
            continue;
        char buffer[65536];
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// A listener that never accepts, its queue filled by connections of its
// own: the system drops any further handshake, so a connect to it is neither
// made nor refused until its time runs out.
struct StalledListener {
    Fd listener = boundSocket(SOCK_STREAM, 0);
    std::vector<Fd> fillers;
    bool full = false;

    StalledListener()
    {
        const sockaddr_in a = loopbackAddress(portOf(listener.get()));
        for (int i = 0; i < 16 && !full; ++i) {
            Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
            ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a);
            // A handshake that got no answer in this long is being dropped.
            pollfd p{fd.get(), POLLOUT, 0};
            full = ::poll(&p, 1, 300) == 0;
            fillers.push_back(std::move(fd));
        }
    }
    std::uint16_t port() const { return portOf(listener.get()); }
};

// Closes with a reset instead of an orderly close.
inline void resetAndClose(Fd& fd)
{
    linger l{1, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    fd.close();
}

}  // namespace loopback
