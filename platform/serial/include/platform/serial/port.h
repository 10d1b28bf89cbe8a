#pragma once
// One serial port, whichever kind it is. Callers hold a Port and never ask
// which implementation they have: TermiosPort for a device, FakePort in
// their unit tests.
//
// open and close belong to the owner and overlap no other call. Between
// them, the other calls may come from several threads at once (a reader, a
// writer and a status timer on one line); WakeEvent::signal from any thread.
#include "platform/serial/settings.h"
#include "platform/status/status.h"
#include "platform/serial/timeouts.h"
#include "platform/serial/wake_event.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::serial {

// What a read or a write moved. `count` is exact also when `status` is a
// failure: the bytes it names were moved and the rest were not.
struct Transfer {
    Status status;
    std::size_t count = 0;
};

// The port's status block: its two queues and whether its output waits.
struct QueueCounts {
    std::size_t input = 0;   // received, not yet read
    std::size_t output = 0;  // written, not yet sent
    // Bytes wait to go out because hardware flow control holds them until
    // the peer raises CTS.
    bool ctsHold = false;
    bool operator==(const QueueCounts&) const = default;
};

struct ModemLines {
    bool cts = false;
    bool dsr = false;
    bool ri = false;
    bool dcd = false;
    bool operator==(const ModemLines&) const = default;
};

// Line errors counted by the device.
struct LineErrors {
    std::uint32_t framing = 0;
    std::uint32_t parity = 0;
    std::uint32_t overrun = 0;        // the receiver lost bytes
    std::uint32_t breaks = 0;
    std::uint32_t bufferOverrun = 0;  // the input buffer lost bytes
    bool operator==(const LineErrors&) const = default;
};

enum class Purge { Input, Output, Both };

enum class WaitResult { Input, Stopped, TimedOut };

class Port {
public:
    virtual ~Port() = default;

    // Opens the device for reading and writing, exclusively: while it is
    // open here, another open of the same device fails with StatusCode::Busy. The
    // line is put in raw mode; settings not yet applied stay as the device
    // had them. Opening an open port closes it first.
    virtual Status open(const std::string& path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // StatusCode::InvalidArgument for values no device takes (nothing changes);
    // StatusCode::NotSupported when the device took only part of them: settings()
    // then tells what it has.
    virtual Status applySettings(const Settings& settings) = 0;
    virtual Result<Settings> settings() const = 0;

    // Time-outs for read() and write(); all zero after open.
    virtual void setTimeouts(const Timeouts& timeouts) = 0;
    virtual Timeouts timeouts() const = 0;

    // Reads up to buffer.size() bytes within the time-outs (timeouts.h).
    // A time-out is not a failure: the count says what came.
    virtual Transfer read(std::span<std::uint8_t> buffer) = 0;
    // One byte, or nothing when none came within `limit` (0: only a byte
    // that is already there). The port's time-outs play no part.
    virtual Result<std::optional<std::uint8_t>> readByte(std::chrono::milliseconds limit) = 0;
    // What has arrived, up to buffer.size(); never waits.
    virtual Transfer readAvailable(std::span<std::uint8_t> buffer) = 0;
    // Waits until input can be read, `stop` is signalled, or `limit` has
    // passed (no limit: wait for the first two only).
    virtual Result<WaitResult> waitForInput(const WakeEvent& stop,
                                            std::optional<std::chrono::milliseconds> limit) = 0;
    // Whether the line has hung up (the other side of a pseudo-terminal
    // closed, a modem line dropped): what a wake-up with nothing to read
    // means, unless a purge took the input first.
    virtual bool hungUp() { return false; }

    // Writes all bytes, waiting while the line is busy, until done or the
    // write time-out has passed. The count is what the device took.
    virtual Transfer write(std::span<const std::uint8_t> bytes) = 0;
    // As write; a wait for room that `stop` ends or finds signalled ends the
    // write with what went out and ECANCELED. A port that never waits for
    // room has nothing for it to end.
    virtual Transfer writeUntil(std::span<const std::uint8_t> bytes, const WakeEvent& stop)
    {
        (void)stop;
        return write(bytes);
    }

    virtual Result<QueueCounts> queueCounts() const = 0;
    virtual Status purge(Purge which) = 0;
    // Waits until every byte written has left the port, so that a later
    // output purge cannot throw it away. A port that sends as it writes has
    // nothing to wait for.
    virtual Status drain() { return {}; }

    virtual Status setDtr(bool on) = 0;
    virtual Status setRts(bool on) = 0;
    virtual Result<ModemLines> modemLines() const = 0;
    virtual Status setBreak(bool on) = 0;
    // On: our sending stops as if the peer had sent XOFF; off: it resumes as
    // if it had sent XON. No character goes on the line.
    virtual Status setXoff(bool on) = 0;
    // The errors counted since the previous call (since open for the first).
    virtual Result<LineErrors> lineErrors() = 0;
};

}  // namespace platform::serial
