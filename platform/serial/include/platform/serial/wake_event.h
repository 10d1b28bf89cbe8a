#pragma once
// A manual-reset event that a thread can wait for together with a port's
// input: the owner signals it to stop a reader thread that is waiting in
// Port::waitForInput, without the reader polling in a loop. Backed by an
// eventfd, so a wait is one poll() on two descriptors.
namespace platform::serial {

class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // Any thread. Stays signalled until reset.
    void signal();
    void reset();
    bool isSignalled() const;
    // The descriptor to poll for POLLIN; -1 when the eventfd could not be made.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace platform::serial
