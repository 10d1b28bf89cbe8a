/*
 * Implements the scripted port, with every call made under one mutex. Tests queue input as blocks,
 * each stamped with the clock time it becomes readable. Reads and waits never sleep while a time
 * bound exists: they jump the injected clock to the next due block or to their deadline. A call
 * with no bound releases the mutex and polls a wake event until queueInput or close signals it, or
 * the stop event fires. Injected failures, recorded output, flow-control state and line changes
 * feed the test's later checks.
 */
#include "platform/serial/fake_port.h"

#include "read_deadline.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace platform::serial {

using detail::ReadDeadline;

FakePort::FakePort(ManualClock& clock)
    : clock_(clock)
{
}

FakePort::~FakePort() = default;

void FakePort::queueInput(const Bytes& bytes, std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    // Stamps each block no earlier than the previous one, so the deque stays in due order and its
    // front is always the next to arrive. Example: now 100 ms, lastDue_ 150 ms, delay 20 ms gives
    // due 170 ms; with now at 200 ms it gives 220 ms.
    const Clock::Tick due = std::max(clock_.Now(), lastDue_) + delay;
    lastDue_ = due;
    input_.push_back({due, bytes});
    // Signalled while the mutex is held, after the block is queued, so a reader that reset the
    // event under the same mutex cannot miss it.
    inputQueued_.signal();
}

void FakePort::queueInput(std::string_view text, std::chrono::milliseconds delay)
{
    queueInput(Bytes(text.begin(), text.end()), delay);
}

void FakePort::onWrite(std::function<void(const Bytes&)> handler)
{
    std::lock_guard lock(mutex_);
    onWrite_ = std::move(handler);
}

void FakePort::failNext(Operation op, Status status)
{
    std::lock_guard lock(mutex_);
    failures_[op] = status;
}

void FakePort::addLineErrors(const LineErrors& e)
{
    std::lock_guard lock(mutex_);
    pendingErrors_.framing += e.framing;
    pendingErrors_.parity += e.parity;
    pendingErrors_.overrun += e.overrun;
    pendingErrors_.breaks += e.breaks;
    pendingErrors_.bufferOverrun += e.bufferOverrun;
}

void FakePort::setModemLines(const ModemLines& lines)
{
    std::lock_guard lock(mutex_);
    modem_ = lines;
}

void FakePort::setModemSupported(bool supported)
{
    std::lock_guard lock(mutex_);
    modemSupported_ = supported;
}

void FakePort::setOutputQueued(std::size_t count)
{
    std::lock_guard lock(mutex_);
    outputQueued_ = count;
}

void FakePort::acceptNextWrite(std::size_t count)
{
    std::lock_guard lock(mutex_);
    nextWriteLimit_ = count;
}

std::string FakePort::openedPath() const
{
    std::lock_guard lock(mutex_);
    return path_;
}

FakePort::Bytes FakePort::written() const
{
    std::lock_guard lock(mutex_);
    return written_;
}

std::string FakePort::writtenText() const
{
    std::lock_guard lock(mutex_);
    return std::string(written_.begin(), written_.end());
}

std::vector<Settings> FakePort::appliedSettings() const
{
    std::lock_guard lock(mutex_);
    return applied_;
}

std::vector<FakePort::LineChange> FakePort::lineChanges() const
{
    std::lock_guard lock(mutex_);
    return changes_;
}

std::vector<Purge> FakePort::purges() const
{
    std::lock_guard lock(mutex_);
    return purges_;
}

bool FakePort::dtr() const
{
    std::lock_guard lock(mutex_);
    return dtr_;
}

bool FakePort::rts() const
{
    std::lock_guard lock(mutex_);
    return rts_;
}

// Caller holds mutex_. An injected failure is used up by the first matching call and wins even
// over a closed port. The map is mutable so that const calls can consume it.
std::optional<Status> FakePort::refusal(Operation op, bool needsOpen) const
{
    if (auto it = failures_.find(op); it != failures_.end()) {
        const Status status = it->second;
        failures_.erase(it);
        return status;
    }
    if (needsOpen && !open_)
        return Status::NotOpen();
    return std::nullopt;
}

Status FakePort::open(const std::string& path)
{
    std::lock_guard lock(mutex_);
    if (auto refused = refusal(Operation::Open, false))
        return *refused;
    open_ = true;
    path_ = path;
    // Time-outs return to all zero on each open, as the Port contract requires.
    timeouts_ = {};
    return {};
}

void FakePort::close()
{
    std::lock_guard lock(mutex_);
    open_ = false;
    inputQueued_.signal();
}

bool FakePort::isOpen() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

Status FakePort::applySettings(const Settings& settings)
{
    std::lock_guard lock(mutex_);
    if (auto refused = refusal(Operation::ApplySettings))
        return *refused;
    // Rejected values change nothing and are not added to appliedSettings().
    if (settings.baudRate == 0 || settings.dataBits < 5 || settings.dataBits > 8)
        return Status::InvalidArgument();
    settings_ = settings;
    applied_.push_back(settings);
    return {};
}

Result<Settings> FakePort::settings() const
{
    std::lock_guard lock(mutex_);
    if (auto refused = refusal(Operation::Settings))
        return *refused;
    return settings_;
}

void FakePort::setTimeouts(const Timeouts& timeouts)
{
    std::lock_guard lock(mutex_);
    timeouts_ = timeouts;
}

Timeouts FakePort::timeouts() const
{
    std::lock_guard lock(mutex_);
    return timeouts_;
}

void FakePort::blockForInput(Lock& lock, const WakeEvent* stop)
{
    // Reset while still locked: any queueInput or close after this point signals again, so no
    // wake-up is lost between unlocking and polling.
    inputQueued_.reset();
    lock.unlock();
    // poll ignores a negative descriptor, so without a stop event only the input event can wake
    // it.
    pollfd p[2] = {{inputQueued_.fd(), POLLIN, 0}, {stop ? stop->fd() : -1, POLLIN, 0}};
    while (::poll(p, 2, -1) < 0 && errno == EINTR) {
    }
    // The caller's loop re-checks every condition after relocking, because another thread may have
    // changed the state in the meantime.
    lock.lock();
}

// Fills the buffer from blocks that are already due, and may take part of a block. When nothing is
// due, it jumps the clock to the next block if that block arrives by the deadline. Otherwise it
// jumps to the deadline and returns. Example: buffer of 4, "ab" due now, "cd" due 50 ms later,
// deadline 100 ms away: it copies ab, jumps 50 ms, copies cd and returns a count of 4.
Transfer FakePort::readUntil(Lock& lock, std::span<std::uint8_t> buffer, ReadDeadline& deadline)
{
    Transfer t;
    while (t.count < buffer.size()) {
        // A close from another thread ends a blocked read with NotOpen; count still tells what was
        // copied.
        if (!open_) {
            t.status = Status::NotOpen();
            return t;
        }
        const Clock::Tick now = clock_.Now();
        if (!input_.empty() && input_.front().due <= now) {
            Bytes& block = input_.front().bytes;
            const std::size_t n = std::min(block.size(), buffer.size() - t.count);
            std::copy_n(block.begin(), n, buffer.begin() + static_cast<std::ptrdiff_t>(t.count));
            block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
            if (block.empty())
                input_.pop_front();
            t.count += n;
            // Each arrival is passed to the deadline, and the end is read again on the next pass.
            deadline.bytesArrived(now);
            continue;
        }
        const auto end = deadline.end();
        // A read that has run out of time is not a failure: the status stays ok and the count is
        // partial.
        if (end && now >= *end)
            return t;
        if (!input_.empty() && (!end || input_.front().due <= *end)) {
            clock_.AdvanceTo(input_.front().due);
            continue;
        }
        if (end) {
            clock_.AdvanceTo(*end);
            // Time passes by exactly the wait a real port would have made.
            return t;
        }
        // Reached only when the deadline has no end and nothing is queued.
        blockForInput(lock, nullptr);
    }
    return t;
}

Transfer FakePort::read(std::span<std::uint8_t> buffer)
{
    Lock lock(mutex_);
    if (auto refused = refusal(Operation::Read))
        return {*refused, 0};
    ReadDeadline deadline = ReadDeadline::forRead(clock_.Now(), timeouts_, buffer.size());
    return readUntil(lock, buffer, deadline);
}

Result<std::optional<std::uint8_t>> FakePort::readByte(std::chrono::milliseconds limit)
{
    Lock lock(mutex_);
    if (auto refused = refusal(Operation::Read))
        return *refused;
    // Bounded by limit alone; the port's time-outs are not consulted.
    ReadDeadline deadline(clock_.Now(), limit, std::nullopt);
    std::uint8_t byte = 0;
    const Transfer t = readUntil(lock, {&byte, 1}, deadline);
    if (!t.status.ok())
        return t.status;
    return t.count == 1 ? std::optional<std::uint8_t>(byte) : std::nullopt;
}

Transfer FakePort::readAvailable(std::span<std::uint8_t> buffer)
{
    Lock lock(mutex_);
    if (auto refused = refusal(Operation::Read))
        return {*refused, 0};
    // A zero-length window ends at now: due bytes are copied, and the clock never moves.
    ReadDeadline deadline(clock_.Now(), Clock::Tick::duration::zero(), std::nullopt);
    return readUntil(lock, buffer, deadline);
}

// Leaves queued input in place and only moves the clock to when it becomes readable. The stop
// event is checked before anything else on every pass, and it also wakes an unbounded wait.
Result<WaitResult> FakePort::waitForInput(const WakeEvent& stop,
                                          std::optional<std::chrono::milliseconds> limit)
{
    Lock lock(mutex_);
    if (auto refused = refusal(Operation::WaitForInput))
        return *refused;
    std::optional<Clock::Tick> end;
    if (limit)
        end = clock_.Now() + *limit;
    for (;;) {
        if (stop.isSignalled())
            return WaitResult::Stopped;
        if (!open_)
            return Status::NotOpen();
        if (!input_.empty() && (!end || input_.front().due <= *end)) {
            clock_.AdvanceTo(input_.front().due);
            return WaitResult::Input;
        }
        if (end) {
            clock_.AdvanceTo(*end);
            return WaitResult::TimedOut;
        }
        blockForInput(lock, &stop);
    }
}

Transfer FakePort::write(std::span<const std::uint8_t> bytes)
{
    Lock lock(mutex_);
    if (auto refused = refusal(Operation::Write))
        return {*refused, 0};
    std::size_t count = bytes.size();
    // The limit applies to one write only; a truncated write still reports success with the
    // smaller count.
    if (nextWriteLimit_) {
        count = std::min(count, *nextWriteLimit_);
        nextWriteLimit_.reset();
    }
    const Bytes taken(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
    written_.insert(written_.end(), taken.begin(), taken.end());
    unsent_.insert(unsent_.end(), taken.begin(), taken.end());
    // The handler is copied and then called with the mutex released, so it can call queueInput or
    // other locking members without deadlock.
    auto handler = onWrite_;
    lock.unlock();
    if (handler)
        handler(taken);
    return {{}, count};
}

// Counts only bytes whose due time has passed, matching what a real input queue would hold now.
std::size_t FakePort::dueCount(Clock::Tick now) const
{
    std::size_t n = 0;
    for (const auto& block : input_)
        if (block.due <= now)
            n += block.bytes.size();
    return n;
}

Result<QueueCounts> FakePort::queueCounts() const
{
    std::lock_guard lock(mutex_);
    if (auto refused = refusal(Operation::QueueCounts))
        return *refused;
    // Like a real driver under RTS/CTS: queued output waits while CTS is low.
    const bool ctsHold = settings_.rtsCts && modemSupported_ && !modem_.cts && outputQueued_ > 0;
    return QueueCounts{dueCount(clock_.Now()), outputQueued_, ctsHold};
}

Status FakePort::purge(Purge which)
{
    std::lock_guard lock(mutex_);
    if (auto refused = refusal(Operation::Purge))
        return *refused;
    purges_.push_back(which);
    // Input and Both drop due input; Output and Both discard unsent output.
    if (which != Purge::Output) {
        // Only what has arrived is in the buffer; later blocks still come.
        const Clock::Tick now = clock_.Now();
        std::erase_if(input_, [&](const Block& b) { return b.due <= now; });
    }
    if (which != Purge::Input) {
        outputQueued_ = 0;
        // Bytes written since the last drain count as not yet sent and move to discarded().
        discarded_.insert(discarded_.end(), unsent_.begin(), unsent_.end());
        unsent_.clear();
    }
    return {};
}

Status FakePort::drain()
{
    std::lock_guard lock(mutex_);
    if (auto refused = refusal(Operation::Drain))
        return *refused;
    ++drains_;
    // Clears unsent bytes, so a later output purge has nothing of them to discard.
    unsent_.clear();
    outputQueued_ = 0;
    return {};
}

std::size_t FakePort::drains() const
{
    std::lock_guard lock(mutex_);
    return drains_;
}

FakePort::Bytes FakePort::discarded() const
{
    std::lock_guard lock(mutex_);
    return discarded_;
}

Status FakePort::changeLine(Operation op, LineChange::Line line, bool on)
{
    std::lock_guard lock(mutex_);
    if (auto refused = refusal(op))
        return *refused;
    // Xoff works without modem support; DTR, RTS and break get NotSupported, and nothing is
    // recorded.
    if (!modemSupported_ && line != LineChange::Xoff)
        return Status::NotSupportedBy(ENOTTY);
    changes_.push_back({line, on});
    if (line == LineChange::Dtr)
        dtr_ = on;
    if (line == LineChange::Rts)
        rts_ = on;
    return {};
}

Status FakePort::setDtr(bool on)
{
    return changeLine(Operation::SetDtr, LineChange::Dtr, on);
}

Status FakePort::setRts(bool on)
{
    return changeLine(Operation::SetRts, LineChange::Rts, on);
}

Status FakePort::setBreak(bool on)
{
    return changeLine(Operation::SetBreak, LineChange::Break, on);
}

Status FakePort::setXoff(bool on)
{
    return changeLine(Operation::SetXoff, LineChange::Xoff, on);
}

Result<ModemLines> FakePort::modemLines() const
{
    std::lock_guard lock(mutex_);
    if (auto refused = refusal(Operation::ModemLines))
        return *refused;
    if (!modemSupported_)
        return Status::NotSupportedBy(ENOTTY);
    return modem_;
}

Result<LineErrors> FakePort::lineErrors()
{
    std::lock_guard lock(mutex_);
    if (auto refused = refusal(Operation::LineErrors))
        return *refused;
    if (!modemSupported_)
        return Status::NotSupportedBy(ENOTTY);
    // Counts reset on each successful call. A refused call leaves them pending for the next.
    const LineErrors counted = pendingErrors_;
    pendingErrors_ = {};
    return counted;
}

}  // namespace platform::serial
