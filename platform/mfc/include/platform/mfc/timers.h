#pragma once
// Window timers by id: setting an id that runs restarts it with the new
// period; each tick calls the owner's handler with the id.
#include <chrono>
#include <map>

namespace platform::mfc {

class TimerHost {
public:
    virtual ~TimerHost() = default;
    virtual void SetTimer(unsigned id, std::chrono::milliseconds period) = 0;
    virtual void KillTimer(unsigned id) = 0;
};

// Timers that only remember what runs: a test fires the handler itself when
// it decides that a period has passed.
class ManualTimers final : public TimerHost {
public:
    void SetTimer(unsigned id, std::chrono::milliseconds period) override { running_[id] = period; }
    void KillTimer(unsigned id) override { running_.erase(id); }

    bool isRunning(unsigned id) const { return running_.count(id) != 0; }
    // Zero when the timer does not run.
    std::chrono::milliseconds period(unsigned id) const
    {
        const auto it = running_.find(id);
        return it == running_.end() ? std::chrono::milliseconds(0) : it->second;
    }

private:
    std::map<unsigned, std::chrono::milliseconds> running_;
};

}  // namespace platform::mfc
