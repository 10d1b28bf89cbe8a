/*
 * Runs a TThread's Execute on a std::thread and coordinates it with the user-interface thread
 * through one shared State. That State holds a mutex, a condition variable notified on every
 * change, flags for start, finish, termination and suspension, and the slot of one pending
 * Synchronize call. A worker's Synchronize posts its call to the application and blocks; either
 * the event loop or a user-interface thread blocked in WaitFor or Suspend runs it through
 * ServePending, so those waits do not deadlock on it. Suspension is cooperative: the worker parks
 * only in CheckSuspend, and SleepFor is cut short by Terminate or Suspend.
 */
#include "platform/vcl/thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <mutex>

namespace platform::vcl {

// With no application object, every thread counts as the user-interface thread.
bool IsUserInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

// Held by shared_ptr; the worker lambda and each posted ServePending call hold their own copies.
struct TThread::State {
    std::mutex mutex;
    std::condition_variable changed;

    bool started = false;
    bool finished = false;
    bool terminated = false;
    bool suspendRequested = false;
    // True only while the worker waits inside CheckSuspend; Suspend's wait can end on it.
    bool parked = false;

    // The call that the worker waits on, and how it ended.
    const std::function<void()>* pending = nullptr;
    bool pendingDone = false;
    std::exception_ptr pendingError;

    // Runs the pending call, if there still is one; user-interface thread.
    void ServePending()
    {
        std::unique_lock lock(mutex);
        const std::function<void()>* call = pending;
        if (call == nullptr)
            return;
        // Taken out of the slot before running, so the queued event and a waiting WaitServing
        // never both run one call; whichever comes second finds null and returns.
        pending = nullptr;
        // The mutex is released while the call runs, so Terminate, Finished and the other
        // accessors are not blocked by it.
        lock.unlock();
        std::exception_ptr error;
        try {
            (*call)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        pendingError = error;
        pendingDone = true;
        changed.notify_all();
    }

    // Waits until done() holds, running pending calls when on the
    // user-interface thread.
    template <class Done>
    void WaitServing(Done done)
    {
        // Decided once: only a waiter on the user-interface thread serves calls; any other waiter
        // just sleeps on the condition variable.
        const bool serve = IsUserInterfaceThread();
        std::unique_lock lock(mutex);
        while (!done()) {
            if (serve && pending != nullptr) {
                lock.unlock();
                ServePending();
                lock.lock();
                continue;
            }
            changed.wait(lock);
        }
    }
};

TThread::TThread(Clock& clock) : clock_(clock), state_(std::make_shared<State>()) {}

TThread::~TThread()
{
    Terminate();
    WaitFor();
}

void TThread::Start()
{
    {
        std::lock_guard lock(state_->mutex);
        if (state_->started)
            return;
        state_->started = true;
    }
    thread_ = std::thread([this, state = state_] {
        try {
            Execute();
        } catch (...) {
            // Nothing thrown by a worker may end the program.
        }
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->changed.notify_all();
    });
}

void TThread::Terminate()
{
    std::lock_guard lock(state_->mutex);
    state_->terminated = true;
    state_->changed.notify_all();
}

bool TThread::Terminated() const
{
    std::lock_guard lock(state_->mutex);
    return state_->terminated;
}

void TThread::Suspend()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->suspendRequested = true;
        state_->changed.notify_all();
    }
    if (thread_.joinable() && std::this_thread::get_id() == thread_.get_id())
        return;
    State& s = *state_;
    // Also returns for a thread that never started, has finished or was terminated; CheckSuspend
    // never parks a terminated worker.
    s.WaitServing([&s] { return !s.started || s.finished || s.parked || s.terminated; });
}

void TThread::Resume()
{
    std::lock_guard lock(state_->mutex);
    state_->suspendRequested = false;
    state_->changed.notify_all();
}

bool TThread::Suspended() const
{
    std::lock_guard lock(state_->mutex);
    return state_->suspendRequested;
}

void TThread::WaitFor()
{
    // A thread never started or already joined needs no wait.
    if (!thread_.joinable())
        return;
    // A worker waiting for itself would wait forever, so it returns instead.
    if (std::this_thread::get_id() == thread_.get_id())
        return;
    State& s = *state_;
    s.WaitServing([&s] { return s.finished; });
    thread_.join();
}

bool TThread::Finished() const
{
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

void TThread::Synchronize(const std::function<void()>& method)
{
    QCoreApplication* app = QCoreApplication::instance();
    // On the user-interface thread, or with no application to post to, the call runs directly and
    // its exception propagates as usual.
    if (IsUserInterfaceThread() || app == nullptr) {
        method();
        return;
    }
    std::unique_lock lock(state_->mutex);
    // Points at the caller's argument; it stays valid because this worker blocks below until
    // pendingDone.
    state_->pending = &method;
    state_->pendingDone = false;
    state_->pendingError = nullptr;
    // Whoever waits on the user-interface thread (WaitFor, Suspend) serves the
    // call at once; otherwise the event loop does.
    state_->changed.notify_all();
    QMetaObject::invokeMethod(app, [state = state_] { state->ServePending(); }, Qt::QueuedConnection);
    // Terminate wakes this wait but does not end it; only a served call does.
    state_->changed.wait(lock, [this] { return state_->pendingDone; });
    std::exception_ptr error = state_->pendingError;
    state_->pendingError = nullptr;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void TThread::CheckSuspend()
{
    std::unique_lock lock(state_->mutex);
    // A terminated worker does not park, and Terminate's notify releases one already parked
    // through the predicate below.
    if (!state_->suspendRequested || state_->terminated)
        return;
    state_->parked = true;
    state_->changed.notify_all();
    state_->changed.wait(lock, [this] { return !state_->suspendRequested || state_->terminated; });
    state_->parked = false;
}

void TThread::SleepFor(std::chrono::milliseconds duration)
{
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    // One wait, woken by Terminate and Suspend: a worker between exchanges
    // costs nothing while it waits.
    clock_.SleepUnless(duration, s.changed, lock, [&s] { return s.terminated || s.suspendRequested; });
}

}  // namespace platform::vcl
