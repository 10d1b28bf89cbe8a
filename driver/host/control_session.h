#pragma once
// One connection to the control device: request frames in, the driver's
// answers out, until the peer hangs up, breaks the framing or stalls.
#include <atomic>
#include <chrono>
#include <cstddef>

#include "platform/nt/io_manager.h"

namespace trzmon_host {

// What the host's own user can take of it through control connections.
struct ControlLimits {
    // Connections served at once; one more is closed as soon as it comes.
    std::size_t maxConnections = 16;
    // From a request's first byte to its last, and again for its reply to be
    // taken. Waiting between requests has no limit: the analyzer keeps its
    // open of the control device for as long as it runs.
    std::chrono::milliseconds requestTimeout{5000};
    // Bytes of request buffers (input and output) all connections may hold
    // at once; a request beyond it is answered STATUS_INSUFFICIENT_RESOURCES.
    std::size_t bufferBudget = 8u << 20;
};

// The buffer bytes left to the connections of one server.
class BufferBudget {
public:
    explicit BufferBudget(std::size_t bytes) : left_(bytes) {}
    bool Take(std::size_t bytes);
    void Give(std::size_t bytes) { left_ += bytes; }

private:
    std::atomic<std::size_t> left_;
};

// Serves the requests that come on fd through the open `control` of the
// control device; returns when the connection is over. fd stays open.
//
// Once `ending` (a descriptor, -1 for none) is readable, the host stops and
// nothing more will be recorded: the peer is served until it has read every
// record the driver still holds for it. The connection ends once a read of
// its comes back empty, at once when nothing is left for it, or when the
// peer has been quiet for limits.requestTimeout, neither asking nor taking
// the answers sent to it, quiet before the ending included.
void ServeControlConnection(int fd, nt::FILE_OBJECT* control, const ControlLimits& limits, BufferBudget& budget,
                            int ending = -1);

}  // namespace trzmon_host
