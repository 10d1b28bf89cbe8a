/*
 * Keeps one processor busy with a yielding spin thread while timestamps are on, unless the
 * settings say otherwise. Start first checks whether the measured clock rate has dropped, then
 * asks the user and stores the answer as "always". The thread and HogThread share a State through
 * a shared_ptr, so a thread that is slow to leave still holds valid memory. Stop raises the kill
 * flag and waits up to exitLimit_ for the exited signal.
 */
#include "analyzer/capture/hog_thread.h"

#include "analyzer/capture/capture_source.h"

#include <cstdio>
#include <system_error>
#include <thread>

namespace analyzer {

bool ClockSteppedDown(std::uint64_t measuredRate, std::uint64_t startupRate)
{
    // For example, a start-up rate of 3,000,000,000 counts as stepped down below 2,760,000,000.
    return static_cast<double>(measuredRate) < 0.92 * static_cast<double>(startupRate);
}

HogThread::HogThread(TickCounters& counters, Hooks hooks, std::chrono::milliseconds exitLimit)
    : counters_(counters), hooks_(std::move(hooks)), exitLimit_(exitLimit)
{
}

HogThread::~HogThread()
{
    Stop();
}

void HogThread::Start(bool timestampsOn, std::uint64_t startupRate)
{
    // Does nothing when timestamps are off or the thread already runs.
    if (!timestampsOn || state_)
        return;
    if (hooks_.readUseHog() != kUseHogAlways) {
        if (!ClockSteppedDown(MeasureCpuFrequencyOverSleep(counters_), startupRate))
            return;
        if (!hooks_.askToFakeLoad())
            return;
        hooks_.writeUseHog(kUseHogAlways);
    }
    auto state = std::make_shared<State>();
    try {
        // It yields at every turn but never blocks, so that the processor
        // stays at full clock.
        std::thread([state] {
            while (!state->kill.load(std::memory_order_acquire))
                std::this_thread::yield();
            const std::lock_guard<std::mutex> hold(state->lock);
            state->exited = true;
            state->exitedSignal.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // When the thread cannot be created, state_ stays empty, so Stop later does nothing.
        hooks_.reportError(ProgramErrorText("23"));
        return;
    }
    state_ = std::move(state);
}

void HogThread::Stop()
{
    if (!state_)
        return;
    // The release pairs with the thread's acquire load. The predicate ignores spurious wakeups,
    // and the state is dropped even when the wait times out.
    state_->kill.store(true, std::memory_order_release);
    std::unique_lock<std::mutex> hold(state_->lock);
    if (!state_->exitedSignal.wait_for(hold, exitLimit_, [this] { return state_->exited; }))
        std::fputs("Hog thread didn't exit.\n\r", stderr);
    hold.unlock();
    state_.reset();
}

}  // namespace analyzer
