#pragma once
// The control device as a Unix socket (mode 0600 in a folder of mode 0700):
// each connection is one open of "\??\TrzMon", and each request frame one
// request on it, answered with the driver's status and output unchanged.
// A peer running as another user is refused before it can send anything.
// The host's own user cannot take it down either: connections beyond the
// limit, and connections for which no thread can be started, are closed at
// once; a stalled request ends its connection (control_session.h).
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "control_session.h"

namespace trzmon_host {

class ControlServer {
public:
    // Starts the thread of one connection; throws std::system_error, as
    // std::thread does, when the system has none to give.
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;

    // Without a starter, connections get plain std::threads.
    ControlServer(std::string socketPath, uid_t allowedUser, ControlLimits limits = {},
                  ThreadStarter startThread = {});
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    bool start(std::string* error);
    // Takes no more connections and removes the socket; the open ones go on.
    void stopAccepting();
    // For a stop once nothing more is recorded: each connection ends when
    // its peer has read every record left to it, or lets the request limit
    // pass without a request (ServeControlConnection). Returns when all
    // have ended. Takes no more connections.
    void drain();
    // Ends every connection and removes the socket.
    void stop();
    // Threads kept for connections, open or ended and not yet joined.
    std::size_t ServerThreadCount();

private:
    void acceptLoop();
    // Takes the accepted connection on, or closes it; call with lock_ held.
    void admit(int fd);
    void serve(int fd, std::uint64_t id);
    // Joins the threads of connections that have ended; call with lock_ held.
    void reapFinished();
    // Joins every connection's thread; the acceptor has ended.
    void joinConnections();

    std::string path_;
    uid_t allowedUser_;
    ControlLimits limits_;
    ThreadStarter startThread_;
    BufferBudget budget_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    // Readable once the connections are to end as their peers have read
    // what is left.
    int ending_[2] = {-1, -1};
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<int> connections_;
    std::map<std::uint64_t, std::thread> servers_;
    std::vector<std::uint64_t> finished_;
    std::uint64_t nextId_ = 0;
    bool stopping_ = false;
    // Said once for each run of connections refused at the limit.
    bool refusing_ = false;
};

}  // namespace trzmon_host
