/*
 * Queues posted messages under a mutex until Pump hands them, in posting order, to the single
 * handler on the pumping thread.
 */
#include "platform/mfc/messages.h"

namespace platform::mfc {

void PostedMessages::PostMessage(unsigned id, std::uintptr_t wParam, std::intptr_t lParam)
{
    std::lock_guard lock(mutex_);
    queue_.push_back({id, wParam, lParam});
}

std::size_t PostedMessages::Pump()
{
    std::deque<Message> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping takes only what was posted so far; messages posted by a handler wait for the
        // next Pump.
        batch.swap(queue_);
    }
    // Handlers run outside the lock: one may post again.
    for (const Message& m : batch)
        handler_(m);
    return batch.size();
}

std::size_t PostedMessages::pending() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace platform::mfc
