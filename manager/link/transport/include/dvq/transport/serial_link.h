#pragma once
// The serial half of the controller link: 9600 baud, 8 data bits, no parity,
// 1 stop bit, DTR on, RTS off, no flow control. The reply is read as it comes
// until its ")" or the time-out.
#include "dvq/transport/link_trace.h"

#include "platform/serial/port.h"
#include "platform/clock/clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace dvq::link {

class SerialLink {
public:
    using LineSink = std::function<void(const std::string& line)>;
    using Stopping = std::function<bool()>;

    // port and clock must outlive the link; stopping tells when the thread
    // that owns the link is being ended.
    SerialLink(platform::serial::Port& port, platform::Clock& clock, LinkTrace& trace, Stopping stopping);

    // Opens "COMn" through the COM map and sets the line up. The reason on
    // failure, empty on success.
    std::string Open(const std::string& comName);
    void Close();
    bool IsOpen() const;
    // True once after the port closed by itself because its far end hung up
    // (end of file, EIO, ENXIO): the next turn opens it again.
    bool TakeHangUp();

    // Sends the command and returns the reply from its "(" on: up to and with
    // its ")", or as far as it came when the time-out passed first.
    std::string WriteSerial(const std::string& command, std::uint32_t timeoutMs);
    // Sends the command and, for the whole of timeoutMs, passes every frame
    // that comes to sink; returns what is left after the last ")". Empty at
    // once when the port took only part of the command.
    std::string WriteConfigSerial(const std::string& command, std::uint32_t timeoutMs, const LineSink& sink);

private:
    bool Send(const std::string& command);
    // A failure that means the far end hung up closes the port.
    void NoteFailure(const platform::Status& status);
    // What has arrived, after a wait of at most a slice for its first byte
    // (none once the deadline has passed); empty when nothing came in time or
    // the port failed.
    std::string Receive(platform::Clock::Tick deadline);

    platform::serial::Port& port_;
    platform::Clock& clock_;
    LinkTrace& trace_;
    Stopping stopping_;
    std::atomic<bool> caiu_{false};
};

}  // namespace dvq::link
