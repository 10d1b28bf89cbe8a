#pragma once
// The user-interface thread's socket watch played by the test: each Turn
// looks once at every watched socket, waiting at most waitMs, and calls
// those ready.
#include "analyzer/capture/socket_watcher.h"

#include <map>
#include <poll.h>
#include <vector>

namespace analyzer::testing {

class PollingSocketWatcher final : public SocketWatcher {
public:
    void Watch(int fd, std::function<void()> ready) override { readers_[fd] = std::move(ready); }
    void WatchWritable(int fd, std::function<void()> writable) override { writers_[fd] = std::move(writable); }
    void StopWritable(int fd) override { writers_.erase(fd); }
    void Unwatch(int fd) override
    {
        readers_.erase(fd);
        writers_.erase(fd);
    }

    void Turn(int waitMs = 0)
    {
        std::map<int, short> events;
        for (const auto& entry : readers_)
            events[entry.first] |= POLLIN;
        for (const auto& entry : writers_)
            events[entry.first] |= POLLOUT;
        std::vector<pollfd> fds;
        for (const auto& [fd, what] : events)
            fds.push_back({fd, what, 0});
        if (fds.empty() || ::poll(fds.data(), fds.size(), waitMs) <= 0)
            return;
        for (const pollfd& p : fds) {
            // An earlier call may have closed this socket, or closed it and
            // reused its number for a new one that was not looked at.
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) && (p.events & POLLIN))
                call(readers_, p.fd);
            if ((p.revents & (POLLOUT | POLLHUP | POLLERR)) && (p.events & POLLOUT))
                call(writers_, p.fd);
        }
    }
    bool watching(int fd) const { return readers_.count(fd) != 0; }
    bool watchingWritable(int fd) const { return writers_.count(fd) != 0; }
    // The sockets watched for reading.
    std::vector<int> readable() const
    {
        std::vector<int> fds;
        for (const auto& entry : readers_)
            fds.push_back(entry.first);
        return fds;
    }
    // Sockets watched in either way.
    std::size_t count() const
    {
        std::size_t n = readers_.size();
        for (const auto& entry : writers_)
            n += readers_.count(entry.first) == 0 ? 1 : 0;
        return n;
    }

private:
    using Calls = std::map<int, std::function<void()>>;
    static void call(const Calls& calls, int fd)
    {
        const auto it = calls.find(fd);
        if (it == calls.end())
            return;
        const auto ready = it->second;
        ready();
    }

    Calls readers_;
    Calls writers_;
};

}  // namespace analyzer::testing
