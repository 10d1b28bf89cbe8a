/*
 * Runs command and reply exchanges with the controller over one TCP connection. WriteLan first
 * reads off and traces anything left from an earlier exchange. It then sends the command with CR
 * LF, reads up to the next ")" and cuts the text back to its frame start. WriteConfigLan sends the
 * command unchanged and passes each frame to the sink until a read fails. NoteClosed drops the
 * connection on any failure except a time-out, which is how IsConnected turns false.
 */
#include "dvq/transport/tcp_link.h"

#include "dvq/transport/frame_start.h"

namespace dvq::link {

namespace {
using std::chrono::milliseconds;
using platform::Status;

// Writing a command never waits long: it is a few bytes on an open socket.
constexpr milliseconds kLimiteEscrita{2000};
}  // namespace

TcpLink::TcpLink(LinkTrace& trace) : trace_(trace) {}

Status TcpLink::Connect(const std::string& host, std::uint16_t port, milliseconds limit)
{
    return connection_.Connect(host, port, limit);
}

void TcpLink::Disconnect()
{
    connection_.Disconnect();
}

bool TcpLink::IsConnected()
{
    return connection_.IsConnected();
}

void TcpLink::NoteClosed(const Status& status)
{
    // A time-out leaves the connection up, because a silent controller is not a closed socket; any
    // other failed status disconnects.
    if (!status.ok() && status.code() != platform::StatusCode::TimedOut)
        connection_.Disconnect();
}

std::string TcpLink::WriteLan(const std::string& command, std::uint32_t timeoutMs)
{
    trace_.Method("WriteLan:" + command);
    // A 1 ms read only gathers what is already buffered. It is traced, and never returned as this
    // command's reply.
    const auto leftover = connection_.ReadUntil(')', milliseconds(1));
    // A leftover without its ")" comes back as a time-out, and is as much
    // a leftover as a whole late reply.
    if (!leftover.data.empty())
        trace_.MethodAlways("Lixo In : " + leftover.data);
    NoteClosed(leftover.status);
    if (!connection_.IsConnected())
        return {};

    const Status sent = connection_.WriteAll(command + "\r\n", kLimiteEscrita);
    if (!sent.ok()) {
        NoteClosed(sent);
        return {};
    }
    // A zero time-out becomes 1 ms, so the read still gets a bounded wait.
    const auto reply = connection_.ReadUntil(')', milliseconds(timeoutMs == 0 ? 1 : timeoutMs));
    if (!reply.status.ok()) {
        NoteClosed(reply.status);
        return {};
    }
    std::string text = FromFrameStart(reply.data);
    // The returned data stops short of the ")" it ends at; the tests expect "(SLATE" to be traced
    // for "(SLATE)". So the ")" is added back here, and only when a frame start was found.
    if (!text.empty())
        text += ')';
    return text;
}

std::string TcpLink::WriteConfigLan(const std::string& command, std::uint32_t timeoutMs, const LineSink& sink)
{
    std::string last;
    const Status sent = connection_.WriteAll(command, kLimiteEscrita);
    if (!sent.ok()) {
        NoteClosed(sent);
        return last;
    }
    // Only a failed read ends the run, normally the time-out after the last frame, so every frame
    // that arrives before it reaches the sink.
    for (;;) {
        const auto frame = connection_.ReadUntil(')', milliseconds(timeoutMs == 0 ? 1 : timeoutMs));
        if (!frame.status.ok()) {
            NoteClosed(frame.status);
            break;
        }
        const std::string text = FromFrameStart(frame.data);
        if (text.empty())
            continue;
        last = text + ')';
        if (sink)
            sink(last);
    }
    return last;
}

}  // namespace dvq::link
