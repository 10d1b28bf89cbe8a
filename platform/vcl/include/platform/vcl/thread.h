#pragma once
// A worker thread in the style the managers were written for: Execute runs on
// its own thread; Synchronize runs a call on the user-interface thread while
// the worker waits; Suspend parks the worker at the end of a turn (the loop
// calls CheckSuspend there), never inside an exchange; WaitFor, Suspend and
// the destructor keep serving Synchronize while they wait, so a window that
// closes while the worker waits for it cannot deadlock.
//
// The user-interface thread is the thread of the QCoreApplication.
#include "platform/clock/clock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace platform::vcl {

class TThread {
public:
    explicit TThread(Clock& clock = SystemClock::Instance());
    // A thread still running is terminated and waited for; a derived class
    // whose Execute uses its own members must do that in its own destructor.
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts Execute on a new thread; once only.
    void Start();
    void Terminate();
    bool Terminated() const;
    // From any other thread: returns once the worker is parked at the end of
    // its turn, has finished, or was never started. Serves Synchronize on the
    // user-interface thread meanwhile.
    void Suspend();
    void Resume();
    bool Suspended() const;
    // Until Execute has returned; serves Synchronize on the user-interface
    // thread meanwhile.
    void WaitFor();
    bool Finished() const;

protected:
    virtual void Execute() = 0;

    // Runs method on the user-interface thread and waits for it. An exception
    // it throws is thrown again here, on the worker. Called on the
    // user-interface thread itself, it runs method directly.
    void Synchronize(const std::function<void()>& method);
    // Parks here while a Suspend is in force and the thread is not terminated.
    void CheckSuspend();
    // Sleeps on the clock, cut short by Terminate and by Suspend, so that
    // neither waits for the rest of a pause.
    void SleepFor(std::chrono::milliseconds duration);
    Clock& clock() const { return clock_; }

private:
    struct State;

    Clock& clock_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// True on the thread of the QCoreApplication, or when there is none.
bool IsUserInterfaceThread();

}  // namespace platform::vcl
