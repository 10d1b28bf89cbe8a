#pragma once
// A scriptable port for the unit tests of code that drives a Port. Input is
// queued by the test, each block with an optional delay on an injected
// ManualClock; output, settings and line changes are recorded; errors and
// line-error counts are injected; modem lines are set by the test.
//
// Time is virtual: a read or wait that would have waited moves the clock
// forward by exactly that long and returns at once. Only a wait with no
// limit at all blocks for real, until input is queued, the stop event is
// signalled or the port is closed (from another thread).
#include "platform/clock/clock.h"
#include "platform/serial/port.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace platform::serial {

namespace detail {
class ReadDeadline;
}

class FakePort final : public Port {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Read stands for read, readByte and readAvailable.
    enum class Operation {
        Open, ApplySettings, Settings, Read, Write, QueueCounts, Purge, Drain,
        SetDtr, SetRts, ModemLines, SetBreak, SetXoff, LineErrors, WaitForInput,
    };

    struct LineChange {
        enum Line { Dtr, Rts, Break, Xoff } line;
        bool on;
        bool operator==(const LineChange&) const = default;
    };

    explicit FakePort(ManualClock& clock);
    ~FakePort() override;

    // --- script ---
    // The bytes become readable `delay` after the previous block did (after
    // now, when that was earlier).
    void queueInput(const Bytes& bytes, std::chrono::milliseconds delay = {});
    void queueInput(std::string_view text, std::chrono::milliseconds delay = {});
    // Called with every write's bytes after they are recorded, on the
    // writing thread: a test answers a command here with queueInput().
    void onWrite(std::function<void(const Bytes&)> handler);
    // The next call of `op` fails with `status` and has no effect.
    void failNext(Operation op, Status status);
    // Adds to the counts the next lineErrors() reports.
    void addLineErrors(const LineErrors& errors);
    void setModemLines(const ModemLines& lines);
    // Like a pseudo-terminal: modem lines, break and counters answer
    // StatusCode::NotSupported.
    void setModemSupported(bool supported);
    void setOutputQueued(std::size_t count);
    // The next write takes only `count` bytes, as a write that timed out.
    void acceptNextWrite(std::size_t count);

    // --- record ---
    std::string openedPath() const;
    Bytes written() const;
    std::string writtenText() const;
    std::vector<Settings> appliedSettings() const;
    std::vector<LineChange> lineChanges() const;
    std::vector<Purge> purges() const;
    // Written bytes leave the port at a drain; an output purge before that
    // throws them away, as a real port's does with bytes not yet sent.
    std::size_t drains() const;
    Bytes discarded() const;
    bool dtr() const;
    bool rts() const;

    // --- Port ---
    Status open(const std::string& path) override;
    void close() override;
    bool isOpen() const override;
    Status applySettings(const Settings& settings) override;
    Result<Settings> settings() const override;
    void setTimeouts(const Timeouts& timeouts) override;
    Timeouts timeouts() const override;
    Transfer read(std::span<std::uint8_t> buffer) override;
    Result<std::optional<std::uint8_t>> readByte(std::chrono::milliseconds limit) override;
    Transfer readAvailable(std::span<std::uint8_t> buffer) override;
    Result<WaitResult> waitForInput(const WakeEvent& stop,
                                    std::optional<std::chrono::milliseconds> limit) override;
    Transfer write(std::span<const std::uint8_t> bytes) override;
    Result<QueueCounts> queueCounts() const override;
    Status purge(Purge which) override;
    Status drain() override;
    Status setDtr(bool on) override;
    Status setRts(bool on) override;
    Result<ModemLines> modemLines() const override;
    Status setBreak(bool on) override;
    Status setXoff(bool on) override;
    Result<LineErrors> lineErrors() override;

private:
    struct Block {
        Clock::Tick due;
        Bytes bytes;
    };
    using Lock = std::unique_lock<std::mutex>;

    // Failure of `op` before anything happens: injected, or the port closed.
    std::optional<Status> refusal(Operation op, bool needsOpen = true) const;
    Status changeLine(Operation op, LineChange::Line line, bool on);
    Transfer readUntil(Lock& lock, std::span<std::uint8_t> buffer, detail::ReadDeadline& deadline);
    // Releases the lock until input is queued, `stop` (if any) is signalled
    // or the port closes.
    void blockForInput(Lock& lock, const WakeEvent* stop);
    std::size_t dueCount(Clock::Tick now) const;

    ManualClock& clock_;
    mutable std::mutex mutex_;
    bool open_ = false;
    std::string path_;
    Settings settings_;
    Timeouts timeouts_;
    std::deque<Block> input_;
    Clock::Tick lastDue_{};
    std::function<void(const Bytes&)> onWrite_;
    mutable std::map<Operation, Status> failures_;
    LineErrors pendingErrors_;
    ModemLines modem_;
    bool modemSupported_ = true;
    std::size_t outputQueued_ = 0;
    std::optional<std::size_t> nextWriteLimit_;
    Bytes written_;
    std::vector<Settings> applied_;
    std::vector<LineChange> changes_;
    std::vector<Purge> purges_;
    Bytes unsent_;
    Bytes discarded_;
    std::size_t drains_ = 0;
    bool dtr_ = false;
    bool rts_ = false;
    // Signalled when input is queued or the port closes, to wake a reader
    // that blocks for real.
    WakeEvent inputQueued_;
};

}  // namespace platform::serial
