#pragma once
// The load thread of the replacement driver's monitors: a processor that
// lowers its clock when idle makes the time-stamp counter's start-up rate
// wrong, so while such a monitor runs one processor is kept busy. Whether
// to run it is decided at each start from the "Use hog" setting and, when
// undecided, a fresh rate measurement and the user's answer.
#include "analyzer/common/tsc_clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace analyzer {

inline constexpr int kStrFakeCpuLoad = 358;
// "Use hog": run without asking.
inline constexpr int kUseHogAlways = 2;

// True when a rate measured now has fallen below 92 % of the start-up rate.
bool ClockSteppedDown(std::uint64_t measuredRate, std::uint64_t startupRate);

class HogThread {
public:
    struct Hooks {
        std::function<int()> readUseHog;
        std::function<void(int)> writeUseHog;
        // The question of string 358; true for Yes.
        std::function<bool()> askToFakeLoad;
        // The frame's error report.
        std::function<void(const std::string&)> reportError;
    };

    HogThread(TickCounters& counters, Hooks hooks,
              std::chrono::milliseconds exitLimit = std::chrono::milliseconds(5000));
    ~HogThread();
    HogThread(const HogThread&) = delete;
    HogThread& operator=(const HogThread&) = delete;

    // Runs the thread when timestamps are on and the processor needs it.
    void Start(bool timestampsOn, std::uint64_t startupRate);
    // Ends the thread, waiting for it up to the exit limit.
    void Stop();
    bool IsRunning() const { return state_ != nullptr; }

private:
    struct State {
        std::atomic<bool> kill{false};
        std::mutex lock;
        std::condition_variable exitedSignal;
        bool exited = false;
    };

    TickCounters& counters_;
    Hooks hooks_;
    std::chrono::milliseconds exitLimit_;
    // Shared with the thread, which may outlive a stop that timed out.
    std::shared_ptr<State> state_;
};

}  // namespace analyzer
