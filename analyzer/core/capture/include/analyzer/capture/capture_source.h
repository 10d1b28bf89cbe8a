#pragma once
// A line the capture engine connects through. The engine opens it, starts it,
// and from then on only reads the receive queue when told to and fills the
// transmit queue; it never asks which kind of line it has. Each medium is one
// implementation in its own file.
#include "analyzer/capture/capture_frame.h"
#include "analyzer/capture/capture_options.h"
#include "analyzer/capture/capture_state.h"
#include "analyzer/common/string_table.h"
#include "platform/mfc/messages.h"
#include "platform/serial/port.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace analyzer {

// Private messages of the main frame.
inline constexpr unsigned WM_COMM_DATA = platform::mfc::WM_USER + 1;
inline constexpr unsigned WM_BUFFER_FULL = platform::mfc::WM_USER + 2;

// A source puts at most a receive buffer into the receive queue at a time;
// the engine hands it what the user sends in pieces of at most a transmit
// piece.
inline constexpr std::size_t kReceiveBufferSize = 10000;
inline constexpr std::size_t kTransmitPieceSize = 2048;

// What the engine gives every source: the queues and the line state it
// shares, the frame it reports to, the options it opens its line by, and the
// poster that wakes the user-interface thread.
struct CaptureSourceContext {
    CaptureState& state;
    CaptureFrame& frame;
    const CaptureOptions& options;
    platform::mfc::MessagePoster& poster;
};

// A line without a facility (a pseudo-terminal has no modem lines, a socket
// no break) answers NotSupported: the program carries on without it.
inline bool IsLineFailure(const platform::Status& status)
{
    return !status.ok() && !status.notSupported();
}

// The line itself is gone (a pseudo-terminal whose far end closed, a USB
// adapter pulled out): every call on it fails from now on, so the failure is
// told once and the connection ends, instead of a line per poll.
inline bool IsLineGone(const platform::Status& status)
{
    return status.code() == platform::StatusCode::Closed;
}

// "Program error   -   " and the detail, as the Status/Error list shows a
// failure of the line.
inline std::string ProgramErrorText(const std::string& detail)
{
    return LoadResString(ids::kProgramError) + detail;
}

// A failure of one step on the line, such as "Error    -   Clearing DTR.",
// followed by the system's reason.
inline std::string LineStepFailureText(const std::string& step, const platform::Status& status)
{
    return step + " " + platform::StatusText(status);
}

// Open, Start, Stop and Close come from the user-interface thread, one at a
// time. Between Start and Stop the source's own threads move the bytes:
// what the transmit queue holds goes on the line, and both what the line
// brought (attribute 0) and what the line took (ATTR_SENT) go into the
// receive queue in the order they passed, each put followed by WM_COMM_DATA.
// Failures are reported to the frame as they happen; the calls below say only
// whether they worked.
class CaptureSource {
public:
    virtual ~CaptureSource() = default;

    // Opens the line the options name and sets it up. False, with the reason
    // reported, when it cannot; then nothing is left open.
    virtual bool Open() = 0;
    // Starts the threads. False, with the reason reported, when they cannot
    // start; then none runs and the line is closed again.
    virtual bool Start() = 0;
    // Stops the threads: 0 when they all left, else the wait's result. The
    // line stays open.
    virtual int Stop() = 0;
    // Stops the threads and closes the line. False when a thread did not
    // leave (reported): the line is closed when that thread ends, never under
    // it, and the source must outlive that thread. False too when nothing was
    // open. A closed source may be opened again.
    virtual bool Close() = 0;

    virtual platform::Status SetRts(bool on) = 0;
    virtual platform::Status SetDtr(bool on) = 0;
    virtual platform::Status SetXoff(bool on) = 0;
    virtual platform::Status SetBreak(bool on) = 0;
    virtual platform::Result<platform::serial::ModemLines> GetModemLines() const = 0;
    virtual platform::Result<platform::serial::QueueCounts> GetQueueCounts() const = 0;
    // The CE_ bits of the errors the line counted since the previous call;
    // none when the line cannot tell.
    virtual std::uint32_t TakeLineErrors() = 0;
};

}  // namespace analyzer
