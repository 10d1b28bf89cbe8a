#include "analyzer/capture/port_threads.h"

#include <condition_variable>
#include <functional>
#include <cstdio>
#include <mutex>
#include <poll.h>
#include <vector>

namespace analyzer {

using platform::serial::Port;
using platform::Status;

namespace {

constexpr std::chrono::milliseconds kPass{10};

// A failure that repeats on every pass is reported when it starts, not
// a hundred times a second.
class RepeatedFailure {
public:
    RepeatedFailure(const PortThreads::Report& report, std::function<void()> gone)
        : report_(report), gone_(std::move(gone))
    {
    }
    void operator()(const Status& status)
    {
        if (status.ok() || status.notSupported()) {
            last_ = Status{};
            return;
        }
        // A line that is gone is told by the window thread, which ends the
        // connection.
        if (IsLineGone(status)) {
            gone_();
            return;
        }
        if (status.code() == last_.code() && status.systemError() == last_.systemError())
            return;
        last_ = status;
        report_(ProgramErrorText(platform::StatusText(status)));
    }

private:
    const PortThreads::Report& report_;
    std::function<void()> gone_;
    Status last_;
};

// Waits for the kill event alone; true when it is set.
bool WaitForKill(const platform::serial::WakeEvent& kill, std::chrono::milliseconds limit)
{
    pollfd p{kill.fd(), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(limit.count()));
    return kill.isSignalled();
}

// Waits, without a limit, for the kill event or for something to send;
// true when the kill event is set.
bool WaitForKillOrData(const platform::serial::WakeEvent& kill, const platform::serial::WakeEvent& data)
{
    pollfd p[2] = {{kill.fd(), POLLIN, 0}, {data.fd(), POLLIN, 0}};
    ::poll(p, 2, -1);
    return kill.isSignalled();
}

}  // namespace

struct PortThreads::Worker {
    std::thread thread;
    platform::serial::WakeEvent kill;
    std::mutex mutex;
    std::condition_variable cv;
    bool exited = false;

    void SignalExited()
    {
        std::lock_guard lock(mutex);
        exited = true;
        cv.notify_all();
    }
};

std::uint32_t LineErrorBits(const platform::serial::LineErrors& errors)
{
    std::uint32_t bits = 0;
    if (errors.breaks)
        bits |= CE_BREAK;
    if (errors.framing)
        bits |= CE_FRAME;
    if (errors.overrun)
        bits |= CE_OVERRUN;
    if (errors.bufferOverrun)
        bits |= CE_RXOVER;
    if (errors.parity)
        bits |= CE_RXPARITY;
    return bits;
}

PortThreads::PortThreads(CaptureState& state, platform::mfc::MessagePoster& frame, Report report)
    : state_(state), frame_(frame), report_(std::move(report))
{
}

PortThreads::~PortThreads()
{
    if (running())
        Stop(std::chrono::milliseconds(5000));
}

bool PortThreads::running() const
{
    return reader_ || writer_;
}

bool PortThreads::Start(std::shared_ptr<Port> port)
{
    auto reader = std::make_shared<Worker>();
    try {
        reader->thread = std::thread([this, reader, port] { ReaderStatusThread(*reader, port); });
    } catch (const std::system_error&) {
        report_(ProgramErrorText("22"));
        return false;
    }
    reader_ = reader;
    auto writer = std::make_shared<Worker>();
    try {
        writer->thread = std::thread([this, writer, port] { WriterThread(*writer, port); });
    } catch (const std::system_error&) {
        report_(ProgramErrorText("23"));
        Stop(std::chrono::milliseconds(5000));
        return false;
    }
    writer_ = writer;
    return true;
}

int PortThreads::StopOne(std::shared_ptr<Worker>& worker, std::chrono::milliseconds limit, const char* debugText)
{
    if (!worker)
        return 0;
    worker->kill.signal();
    bool exited;
    {
        std::unique_lock lock(worker->mutex);
        exited = worker->cv.wait_for(lock, limit, [&] { return worker->exited; });
    }
    if (!exited) {
        std::fputs(debugText, stderr);
        // The thread still holds the port and its own events; it ends at
        // its next pass with the kill event still set.
        worker->thread.detach();
        worker.reset();
        return 258;  // the wait timed out
    }
    if (worker->thread.joinable())
        worker->thread.join();
    worker.reset();
    return 0;
}

int PortThreads::Stop(std::chrono::milliseconds limit)
{
    const int writer = StopOne(writer_, limit, "Writer Thread didn't exit.\n\r");
    if (writer != 0) {
        // The reader must not outlive the port either: it is told to stop
        // and let go in the same way.
        if (reader_) {
            reader_->kill.signal();
            reader_->thread.detach();
            reader_.reset();
        }
        return writer;
    }
    return StopOne(reader_, limit, "Reader/Status Thread didn't exit.\n\r");
}

void PortThreads::LineGone()
{
    if (!state_.lineGone.exchange(true))
        frame_.PostMessage(WM_COMM_DATA);
}

void PortThreads::AddLineErrors(Port& port)
{
    auto errors = port.lineErrors();
    if (errors.ok())
        state_.lineErrors.fetch_or(LineErrorBits(errors.value()));
}

void PortThreads::ReaderStatusThread(Worker& self, std::shared_ptr<Port> port)
{
    RepeatedFailure readFailure(report_, [this] { LineGone(); });
    RepeatedFailure waitFailure(report_, [this] { LineGone(); });
    std::vector<std::uint8_t> buffer(kReceiveBufferSize);
    bool idleWake = false;
    while (!self.kill.isSignalled() && port->isOpen()) {
        AddLineErrors(*port);
        const platform::serial::Transfer t = port->readAvailable(buffer);
        if (t.count > 0) {
            state_.receiveQueue.Put(buffer.data(), static_cast<std::uint32_t>(t.count), 0, 0, 0);
            frame_.PostMessage(WM_COMM_DATA);
            idleWake = false;
        }
        readFailure(t.status);
        if (!t.status.ok() || (t.count == 0 && idleWake)) {
            // A line that keeps failing, or keeps waking the reader with
            // nothing to read (a hung-up peer), is looked at once a pass.
            idleWake = false;
            if (WaitForKill(self.kill, kPass))
                break;
            continue;
        }
        if (t.count > 0)
            continue;
        auto woke = port->waitForInput(self.kill, std::nullopt);
        waitFailure(woke.status());
        if (!woke.ok()) {
            if (WaitForKill(self.kill, kPass))
                break;
            continue;
        }
        if (woke.value() == platform::serial::WaitResult::Stopped)
            break;
        idleWake = true;
    }
    self.SignalExited();
}

void PortThreads::WriterThread(Worker& self, std::shared_ptr<Port> port)
{
    RepeatedFailure countFailure(report_, [this] { LineGone(); });
    std::vector<std::uint8_t> piece(kTransmitPieceSize);
    std::vector<std::uint8_t> pending;
    while (!self.kill.isSignalled() && port->isOpen()) {
        AddLineErrors(*port);
        auto counts = port->queueCounts();
        countFailure(counts.status());
        const std::size_t queued = counts.ok() ? counts.value().output : 0;
        const bool room = kOutputQueueSize - std::min(queued, kOutputQueueSize) > kTransmitPieceSize;
        if (pending.empty() && room) {
            // Cleared before the queue is looked at: what is queued after
            // the look sets it again.
            state_.transmitReady.reset();
            std::uint32_t length = 0;
            DataAttr attribute = ATTR_SENT;
            Timestamp time = 0;
            state_.transmitQueue.Get(piece.data(), static_cast<std::uint32_t>(piece.size()), length, attribute, time);
            pending.assign(piece.begin(), piece.begin() + length);
        }
        if (pending.empty()) {
            // Nothing to send sleeps until something is queued; a full
            // output queue is looked at again after a pass.
            if (room ? WaitForKillOrData(self.kill, state_.transmitReady) : WaitForKill(self.kill, kPass))
                break;
            continue;
        }
        const platform::serial::Transfer t = port->write(pending);
        if (t.count > 0) {
            // What the port took is what went on the line: only that is
            // shown as sent, in its place among the received data.
            state_.receiveQueue.Put(pending.data(), static_cast<std::uint32_t>(t.count), ATTR_SENT, 0, 0);
            frame_.PostMessage(WM_COMM_DATA);
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(t.count));
        }
        if (!t.status.ok()) {
            if (IsLineGone(t.status))
                LineGone();
            else
                report_(ProgramErrorText(platform::StatusText(t.status)));
            pending.clear();
        }
        // A write that timed out leaves the rest pending for the next pass,
        // so the kill event is looked at in between.
    }
    self.SignalExited();
}

}  // namespace analyzer
