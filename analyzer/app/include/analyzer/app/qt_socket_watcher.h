/*
 * Declares the watcher that puts the link's sockets on the Qt event loop. One map keyed by
 * descriptor holds the readable-side wakers and another the writable-side notifiers, so each
 * descriptor has at most one of each. Copying is deleted so two watchers never share these
 * pointers.
 */
#pragma once
// The link's sockets watched by the Qt event loop of the user-interface
// thread.
#include "analyzer/capture/socket_watcher.h"

#include <map>
#include <memory>

class QSocketNotifier;

namespace platform::net {
class SocketWaker;
}

namespace analyzer {

class QtSocketWatcher final : public SocketWatcher {
public:
    QtSocketWatcher();
    ~QtSocketWatcher() override;
    QtSocketWatcher(const QtSocketWatcher&) = delete;
    QtSocketWatcher& operator=(const QtSocketWatcher&) = delete;

    void Watch(int fd, std::function<void()> ready) override;
    void WatchWritable(int fd, std::function<void()> writable) override;
    void StopWritable(int fd) override;
    void Unwatch(int fd) override;

private:
    // Readable-side watch for each descriptor given to Watch.
    std::map<int, platform::net::SocketWaker*> wakers_;
    // Writable-side notifier for each descriptor given to WatchWritable, until StopWritable or
    // Unwatch.
    std::map<int, QSocketNotifier*> writers_;
};

}  // namespace analyzer
