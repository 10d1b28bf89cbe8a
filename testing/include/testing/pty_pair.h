#pragma once
// A pair of connected pseudo-terminals made by socat, standing for the two
// ends of a serial cable. The pair lives as long as the object; socat is
// started and stopped by its process id.
#include <chrono>
#include <string>
#include <sys/types.h>

namespace testing_support {

class PtyPair {
public:
    // Creates links <dir>/a and <dir>/b (dir: a fresh temporary folder) and
    // waits, with a generous limit, until both exist.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return ok_; }
    const std::string& a() const { return a_; }     // path of one end (a symlink)
    const std::string& b() const { return b_; }     // path of the other end
    const std::string& dir() const { return dir_; }
    pid_t pid() const { return pid_; }  // socat's process

private:
    pid_t pid_ = -1;
    bool ok_ = false;
    std::string dir_, a_, b_;
};

// Opens one end of a pair as the unit on the far side of the cable sees
// it: raw bytes, reads that never wait. -1 when it cannot be opened.
int OpenRawPeer(const std::string& path);

// Polls cond every few milliseconds until it is true or limit has passed.
// For waiting on real peers; never a fixed sleep.
template <class Cond>
bool waitFor(Cond cond, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace testing_support

#include "testing/wait_for.inl"
