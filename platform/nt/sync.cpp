/*
 * Emulates kernel spin locks, events and interlocked counters with standard C++ threading. A spin
 * lock only locks and unlocks its Lock member, and IRQL values are ignored. An event is a
 * Signalled flag guarded by the event's own lock, with a condition variable that waiters sleep on;
 * KeSetEvent wakes them, and a waiter on a synchronization event clears the flag as it leaves. The
 * interlocked calls apply atomic_ref to plain LONGs.
 */
#include <chrono>

#include "platform/nt/kernel.h"

namespace nt {

void KeInitializeSpinLock(KSPIN_LOCK*) {}

void KeAcquireSpinLock(KSPIN_LOCK* SpinLock, KIRQL* OldIrql)
{
    // The old IRQL is always reported as 0, and KeReleaseSpinLock ignores the value passed back.
    SpinLock->Lock.lock();
    *OldIrql = 0;
}

void KeReleaseSpinLock(KSPIN_LOCK* SpinLock, KIRQL)
{
    SpinLock->Lock.unlock();
}

void KeInitializeEvent(KEVENT* Event, EVENT_TYPE Type, BOOLEAN State)
{
    std::lock_guard lock(Event->Lock);
    Event->Type = Type;
    Event->Signalled = State;
}

LONG KeSetEvent(KEVENT* Event, LONG, BOOLEAN)
{
    std::lock_guard lock(Event->Lock);
    // Every event call returns the state before the change, as 1 or 0.
    const LONG previous = Event->Signalled ? 1 : 0;
    Event->Signalled = true;
    // A synchronization event releases one waiter; a notification event all.
    if (Event->Type == SynchronizationEvent)
        Event->Changed.notify_one();
    else
        Event->Changed.notify_all();
    return previous;
}

LONG KeResetEvent(KEVENT* Event)
{
    std::lock_guard lock(Event->Lock);
    const LONG previous = Event->Signalled ? 1 : 0;
    Event->Signalled = false;
    return previous;
}

LONG KeReadStateEvent(KEVENT* Event)
{
    std::lock_guard lock(Event->Lock);
    return Event->Signalled ? 1 : 0;
}

// Timeout counts 100-nanosecond units and is negated, so a negative value is a relative wait:
// -10000000 becomes 1000000000 ns, one second. A null Timeout waits with no limit.
NTSTATUS KeWaitForSingleObject(KEVENT* Object, KWAIT_REASON, KPROCESSOR_MODE, BOOLEAN,
                               const std::int64_t* Timeout)
{
    std::unique_lock lock(Object->Lock);
    // Waiters is raised under the lock before blocking, so another thread can tell when waiters
    // are parked, as the event tests do.
    ++Object->Waiters;
    bool signalled = true;
    if (Timeout) {
        const auto limit = std::chrono::nanoseconds(-*Timeout * 100);
        // wait_for with a predicate returns the predicate's last value, so a signal that arrives
        // just as time runs out still counts as success.
        signalled = Object->Changed.wait_for(lock, limit, [&] { return Object->Signalled; });
    } else {
        Object->Changed.wait(lock, [&] { return Object->Signalled; });
    }
    --Object->Waiters;
    if (!signalled)
        return STATUS_TIMEOUT;
    // The released waiter clears a synchronization event itself, so only that one waiter consumes
    // the signal; a notification event stays set until KeResetEvent.
    if (Object->Type == SynchronizationEvent)
        Object->Signalled = false;
    return STATUS_SUCCESS;
}

LONG InterlockedIncrement(LONG* Addend)
{
    // fetch_add returns the old value, so adding 1 gives the new value: a count of 4 returns 5.
    return std::atomic_ref<LONG>(*Addend).fetch_add(1) + 1;
}

LONG InterlockedDecrement(LONG* Addend)
{
    return std::atomic_ref<LONG>(*Addend).fetch_sub(1) - 1;
}

LONG InterlockedExchange(LONG* Target, LONG Value)
{
    // Returns the value the target held before the exchange.
    return std::atomic_ref<LONG>(*Target).exchange(Value);
}

}  // namespace nt
