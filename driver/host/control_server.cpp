/*
 * Listens on a Unix socket and gives each accepted connection of the allowed user a thread of its
 * own, which opens the control device and serves frames on it. start readies the socket and runs
 * acceptLoop on a thread; under lock_, that loop joins ended threads and admits the new
 * connection. An ending thread lists its id in finished_, to be joined at the next accept or by
 * joinConnections. drain and stop both stop the acceptor first, then end the connections: drain
 * through the ending_ pipe, stop by shutting their sockets down.
 */
#include "control_server.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/devices/control_frame.h"
#include "platform/nt/io_manager.h"
#include "platform/status/status.h"

namespace trzmon_host {

using namespace nt;
using namespace platform::devices;

namespace {

bool makeAddress(const std::string& path, sockaddr_un* address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    // A path as long as sun_path leaves no room for its terminating NUL, so only shorter paths are
    // taken.
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

ControlServer::ControlServer(std::string socketPath, uid_t allowedUser, ControlLimits limits,
                             ThreadStarter startThread)
    : path_(std::move(socketPath)),
      allowedUser_(allowedUser),
      limits_(limits),
      startThread_(startThread ? std::move(startThread)
                               : [](std::function<void()> run) { return std::thread(std::move(run)); }),
      budget_(limits.bufferBudget)
{
}

ControlServer::~ControlServer()
{
    stop();
}

bool ControlServer::start(std::string* error)
{
    auto fail = [&](const std::string& what) {
        *error = path_ + ": " + what;
        return false;
    };
    sockaddr_un address;
    if (!makeAddress(path_, &address))
        return fail("path too long");
    // A socket left by a host that ended without removing it is replaced;
    // one that still answers belongs to a running host.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ::close(probe);
        return fail("another trzmon is running");
    }
    if (probe >= 0)
        ::close(probe);
    struct stat st {};
    // lstat looks at the path itself, not where a link points, and only a socket found there is
    // unlinked.
    if (::lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(path_.c_str());

    // wake_ ends the acceptor's poll, ending_ starts a drain; with non-blocking ends, a write to
    // either never stalls. Descriptors opened before a later failure are closed by stop.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(ending_, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(platform::StatusText(platform::Status::FromErrno(errno)));
    // The socket is made under a passing name and renamed into place once it
    // listens and is private, so a client that sees the control device can
    // connect to it at once.
    const std::string making = path_ + ".new";
    sockaddr_un makingAddress {};
    if (!makeAddress(making, &makingAddress))
        return fail("path too long");
    if (::lstat(making.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(making.c_str());
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&makingAddress), sizeof makingAddress) != 0)
        return fail(platform::StatusText(platform::Status::FromErrno(errno)));
    // Mode 0600 is set before the rename, so the socket never sits at path_ with wider access.
    if (::chmod(making.c_str(), 0600) != 0 || ::listen(listen_, 8) != 0 ||
        ::rename(making.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        ::unlink(making.c_str());
        return fail(platform::StatusText(platform::Status::FromErrno(error)));
    }
    try {
        acceptor_ = std::thread([this] { acceptLoop(); });
    } catch (const std::system_error& e) {
        ::unlink(path_.c_str());
        // The socket already sat at path_, so it was removed; listen_ and the pipes are left for
        // stop to close.
        return fail(std::string("no thread for the control socket: ") + e.what());
    }
    return true;
}

void ControlServer::stopAccepting()
{
    // A failed start leaves no acceptor, and join makes it unjoinable, so a second call also
    // returns here.
    if (!acceptor_.joinable())
        return;
    {
        std::lock_guard guard(lock_);
        // Set under the lock the acceptor takes after each accept, so a connection accepted during
        // the stop is closed there, not admitted.
        stopping_ = true;
    }
    const char wake = 1;
    // The pipe is never read, so one byte keeps the acceptor's poll returning at once.
    [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &wake, 1);
    acceptor_.join();
    ::unlink(path_.c_str());
    // Connections the acceptor had not taken yet are refused now, not left
    // waiting for an answer until the host has ended.
    ::close(listen_);
    listen_ = -1;
}

void ControlServer::joinConnections()
{
    // Iterated without lock_: the acceptor has ended, and connection threads touch only
    // connections_ and finished_, never servers_.
    for (auto& [id, server] : servers_)
        server.join();
    servers_.clear();
    finished_.clear();
}

void ControlServer::drain()
{
    stopAccepting();
    if (ending_[1] >= 0) {
        const char end = 1;
        // Never read, the byte leaves ending_[0] readable for every connection whenever it next
        // polls.
        [[maybe_unused]] ssize_t ignored = ::write(ending_[1], &end, 1);
    }
    joinConnections();
}

void ControlServer::stop()
{
    stopAccepting();
    {
        std::lock_guard guard(lock_);
        for (int fd : connections_)
            ::shutdown(fd, SHUT_RDWR);
    }
    joinConnections();
    for (int* fd : {&listen_, &wake_[0], &wake_[1], &ending_[0], &ending_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void ControlServer::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
        ::poll(fds, 2, -1);
        // The wake pipe is checked first, so a stop ends the loop even while connections wait.
        if (fds[0].revents)
            return;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ucred peer{};
        socklen_t size = sizeof peer;
        // The peer's user id is taken from the socket, so another user's connection is closed
        // before anything is read from it.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != allowedUser_) {
            std::fprintf(stderr, "trzmon: refused a control connection from user %u\n", static_cast<unsigned>(peer.uid));
            ::close(fd);
            continue;
        }
        std::lock_guard guard(lock_);
        // Checked again after accept, since stopAccepting may have set it while this loop was past
        // its poll.
        if (stopping_) {
            ::close(fd);
            return;
        }
        reapFinished();
        admit(fd);
    }
}

void ControlServer::admit(int fd)
{
    // With a limit of 4 and four open, the fifth and sixth connections are refused and only the
    // fifth is logged, until one is admitted again.
    if (connections_.size() >= limits_.maxConnections) {
        if (!refusing_)
            std::fprintf(stderr, "trzmon: refused control connections: %zu are open already\n", connections_.size());
        refusing_ = true;
        ::close(fd);
        return;
    }
    refusing_ = false;
    const std::uint64_t id = nextId_;
    try {
        // Listed before its thread starts, with lock_ held, so the std::find in serve always finds
        // it.
        connections_.push_back(fd);
        auto& server = servers_[id];
        try {
            server = startThread_([this, fd, id] { serve(fd, id); });
        } catch (...) {
            // Drops the entry operator[] made, so no thread that never started is joined.
            servers_.erase(id);
            throw;
        }
    } catch (const std::exception& e) {
        // The thread never ran, so the connection is still ours to close.
        if (!connections_.empty() && connections_.back() == fd)
            connections_.pop_back();
        std::fprintf(stderr, "trzmon: refused a control connection: %s\n", e.what());
        ::close(fd);
        return;
    }
    ++nextId_;
}

std::size_t ControlServer::ServerThreadCount()
{
    std::lock_guard guard(lock_);
    return servers_.size();
}

void ControlServer::reapFinished()
{
    // A finished thread has only its return left once its id is listed, so
    // joining it here, under the lock it has already released, is quick.
    for (std::uint64_t id : finished_) {
        auto it = servers_.find(id);
        if (it != servers_.end()) {
            it->second.join();
            servers_.erase(it);
        }
    }
    finished_.clear();
}

void ControlServer::serve(int fd, std::uint64_t id)
{
    FILE_OBJECT* control = nullptr;
    // A failed open ends the connection with no reply.
    if (NT_SUCCESS(NtCreateFile(&control, "\\??\\TrzMon", FILE_ALL_ACCESS).Status)) {
        ServeControlConnection(fd, control, limits_, budget_, ending_[0]);
        NtClose(control);
    }
    std::lock_guard guard(lock_);
    connections_.erase(std::find(connections_.begin(), connections_.end(), fd));
    ::close(fd);
    finished_.push_back(id);
}

}  // namespace trzmon_host
