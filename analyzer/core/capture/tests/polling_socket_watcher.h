#pragma once
// The user-interface thread's socket watch played by the test: each Turn
// looks once at every watched socket without waiting and calls those ready.
#include "analyzer/capture/socket_watcher.h"

#include <map>
#include <poll.h>
#include <vector>

namespace analyzer::testing {

class PollingSocketWatcher final : public SocketWatcher {
public:
    void Watch(int fd, std::function<void()> ready) override { watched_[fd] = std::move(ready); }
    void Unwatch(int fd) override { watched_.erase(fd); }

    void Turn()
    {
        std::vector<pollfd> fds;
        for (const auto& [fd, ready] : watched_)
            fds.push_back({fd, POLLIN, 0});
        if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0)
            return;
        for (const pollfd& p : fds) {
            // An earlier call may have closed this socket, or closed it and
            // reused its number for a new one that was not looked at.
            const auto it = watched_.find(p.fd);
            if (p.revents != 0 && it != watched_.end()) {
                const auto ready = it->second;
                ready();
            }
        }
    }
    bool watching(int fd) const { return watched_.count(fd) != 0; }
    std::size_t count() const { return watched_.size(); }

private:
    std::map<int, std::function<void()>> watched_;
};

}  // namespace analyzer::testing
