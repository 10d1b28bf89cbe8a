#pragma once
// The controller link: one exchange at a time over whichever half is open
// (at most one is), the count of exchanges in a row that brought no reply,
// and the trace of every exchange.
//
// Exchanges are never concurrent because of who calls, not because of a lock:
// the link thread between its turns, the user-interface thread inside them or
// while the thread is suspended.
#include "dvq/transport/data_com.h"
#include "dvq/transport/link_trace.h"
#include "dvq/transport/serial_link.h"
#include "dvq/transport/tcp_link.h"

#include <atomic>
#include <cstdint>

namespace dvq::link {

class Link {
public:
    // The link counts as on line while fewer than this many exchanges in a
    // row went unanswered; it starts off line.
    static constexpr std::uint8_t kFalhasForaDeLinha = 5;

    Link(platform::serial::Port& port, platform::Clock& clock, LinkTrace& trace,
         SerialLink::Stopping stopping);

    // Sends exchange.command with exchange.time as the reply time-out; fills
    // in the reply and the milliseconds taken. True when a reply came. With
    // no link open nothing is sent, the reply keeps its text and the exchange
    // counts as unanswered.
    bool Write(TDataCom& exchange);

    bool IsOpen() { return tcp_.IsConnected() || serial_.IsOpen(); }
    TcpLink& Tcp() { return tcp_; }
    SerialLink& Serial() { return serial_; }
    LinkTrace& Trace() { return trace_; }

    std::uint8_t Falhas() const { return falhas_; }
    void SetFalhas(std::uint8_t falhas) { falhas_ = falhas; }
    bool OnLine() const { return falhas_ < kFalhasForaDeLinha; }

private:
    platform::Clock& clock_;
    LinkTrace& trace_;
    SerialLink::Stopping stopping_;
    TcpLink tcp_;
    SerialLink serial_;
    std::atomic<std::uint8_t> falhas_{kFalhasForaDeLinha};
};

}  // namespace dvq::link
