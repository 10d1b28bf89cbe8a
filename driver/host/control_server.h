#pragma once
// The control device as a Unix socket (mode 0600 in a folder of mode 0700):
// each connection is one open of "\??\TrzMon", and each request frame one
// request on it, answered with the driver's status and output unchanged.
// A peer running as another user is refused before it can send anything.
#include <mutex>
#include <string>
#include <sys/types.h>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

namespace trzmon_host {

class ControlServer {
public:
    ControlServer(std::string socketPath, uid_t allowedUser);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    bool start(std::string* error);
    // Ends every connection and removes the socket.
    void stop();
    // Threads kept for connections, open or ended and not yet joined.
    std::size_t ServerThreadCount();

private:
    void acceptLoop();
    void serve(int fd, std::uint64_t id);
    // Joins the threads of connections that have ended; call with lock_ held.
    void reapFinished();

    std::string path_;
    uid_t allowedUser_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<int> connections_;
    std::map<std::uint64_t, std::thread> servers_;
    std::vector<std::uint64_t> finished_;
    std::uint64_t nextId_ = 0;
    bool stopping_ = false;
};

}  // namespace trzmon_host
