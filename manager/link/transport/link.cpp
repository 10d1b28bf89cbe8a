/*
 * Carries one exchange over the open half, timing it from before the send and keeping the count of
 * unanswered exchanges behind OnLine.
 */
#include "dvq/transport/link.h"

namespace dvq::link {

Link::Link(platform::serial::Port& port, platform::Clock& clock, LinkTrace& trace,
           SerialLink::Stopping stopping)
    : clock_(clock), trace_(trace), stopping_(stopping), tcp_(trace), serial_(port, clock, trace, stopping)
{
}

bool Link::Write(TDataCom& exchange)
{
    trace_.Method("Write");
    const auto start = clock_.Now();
    bool answered = false;
    // An empty command or a stopping thread sends nothing and leaves the count alone, but is still
    // traced.
    if (!exchange.command.empty() && !stopping_()) {
        bool sent = false;
        if (tcp_.IsConnected()) {
            exchange.response.clear();
            exchange.response = tcp_.WriteLan(exchange.command, exchange.time);
            exchange.time = clock_.MillisecondsSince(start);
            sent = true;
        }
        if (serial_.IsOpen()) {
            exchange.response = serial_.WriteSerial(exchange.command, exchange.time);
            exchange.time = clock_.MillisecondsSince(start);
            sent = true;
        }
        // A reply left from an earlier exchange is no answer when nothing was
        // sent.
        answered = sent && !exchange.response.empty();
        // Any reply resets the count; a miss adds one, held at 255 so the byte never wraps back to
        // on line.
        if (answered)
            falhas_ = 0;
        else if (falhas_ < 255)
            falhas_ = static_cast<std::uint8_t>(falhas_ + 1);
    }
    trace_.Exchange("Comando :" + exchange.command);
    trace_.Exchange("Resposta:" + exchange.response + "T: " + std::to_string(exchange.time));
    return answered;
}

}  // namespace dvq::link
