#pragma once
// Tells the TCP/UDP link on the user-interface thread when one of its sockets
// has something for it: data, a pending connection or the peer's close, and,
// when asked, room to write or the end of a connect. The program watches
// through its event loop; tests poll.
#include <functional>

namespace analyzer {

class SocketWatcher {
public:
    virtual ~SocketWatcher() = default;
    // `ready` runs on the user-interface thread, again and again while the
    // socket stays ready, so it must read, accept or close.
    virtual void Watch(int fd, std::function<void()> ready) = 0;
    // `writable` runs on the user-interface thread, again and again while
    // the socket can take bytes, and when a connect under way has ended
    // either way; StopWritable once nothing waits to be written.
    virtual void WatchWritable(int fd, std::function<void()> writable) = 0;
    virtual void StopWritable(int fd) = 0;
    // No call of either kind for `fd` after this returns, not even one
    // already due.
    virtual void Unwatch(int fd) = 0;
};

}  // namespace analyzer
