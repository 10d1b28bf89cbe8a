// The TCP/UDP link under the contract, as a TCP client of a listener the test
// holds, with the user-interface thread's turns taken by the test.
#include "analyzer/capture/ethernet_source.h"
#include "loopback_peer.h"
#include "polling_socket_watcher.h"
#include "source_harness.h"

namespace analyzer::testing {

namespace {

using namespace std::chrono_literals;

// Drives the link as a TCP client of the harness's own listener; the harness plays the peer,
// accepting the link's connection when it first needs it.
class EthernetClientHarness : public SourceHarness {
public:
    EthernetClientHarness()
    {
        // The listener member is initialised before this body runs, so its port is already known;
        // a port of 0 makes the harness not ready.
        port_ = loopback::portOf(listener_.get());
    }
    bool ready() const override { return port_ != 0; }
    std::unique_ptr<CaptureSource> makeSource(CaptureSourceContext context) override
    {
        // The harness never advances its clock, so the 10 s connect time limit never ends a
        // connect here.
        auto source = std::make_unique<CEthernet>(context, watcher_, clock_, 10s);
        // Kept without ownership so turns can tick the link; the caller owns the source.
        source_ = source.get();
        return source;
    }
    void useOptions(FakeOptions& options) override
    {
        // Kept so occupying the line can change the local port later; that call needs this one
        // first.
        options_ = &options;
        options_->ethernet.remotePort = port_;
    }
    void turn() override
    {
        // The watcher dispatches socket events before the tick, and before a source exists only
        // the watcher turns.
        watcher_.Turn();
        if (source_)
            source_->OnTick();
    }
    // The local port the link binds to is taken.
    void occupyLine() override
    {
        // Holding a socket bound to the port makes the link's bind of that local port fail.
        holder_ = loopback::boundSocket(SOCK_STREAM, -1);
        options_->ethernet.localPort = loopback::portOf(holder_.get());
    }
    // The line counts as free when no link connection was accepted, or when the current one has
    // reached end of stream and no new one is waiting.
    bool lineFree() override
    {
        acceptPending(0);
        if (peer_.get() < 0)
            return true;
        char buffer[4096];
        for (;;) {
            // Pending data is read away until the peer sees either end of stream (0) or no more
            // data for now (negative), which means the link is still connected.
            const ssize_t n = ::recv(peer_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) {
                peer_.close();
                acceptPending(0);
                return peer_.get() < 0;
            }
            if (n < 0)
                return false;
        }
    }
    // True only when one send takes every byte; MSG_NOSIGNAL keeps a closed link from raising
    // SIGPIPE.
    bool peerSend(const Bytes& bytes) override
    {
        acceptPeer();
        return ::send(peer_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    Bytes peerReceive(std::size_t n) override
    {
        // Bytes build up in the received buffer across calls, and the whole buffer is returned,
        // not only the last n bytes.
        acceptPeer();
        testing_support::waitFor([&] {
            turn();
            std::uint8_t buffer[65536];
            const ssize_t got = ::recv(peer_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0)
                received_.insert(received_.end(), buffer, buffer + got);
            return received_.size() >= n;
        });
        return received_;
    }

private:
    // The link's connection, waited for generously while there is none.
    void acceptPeer()
    {
        if (peer_.get() < 0)
            acceptPending(loopback::kGenerousMs);
    }
    // Accepts only if the listener is readable within waitMs; 0 just checks once. A new connection
    // replaces the held one.
    void acceptPending(int waitMs)
    {
        pollfd p{listener_.get(), POLLIN, 0};
        if (::poll(&p, 1, waitMs) == 1)
            peer_ = loopback::Fd(::accept(listener_.get(), nullptr, nullptr));
    }

    platform::ManualClock clock_;
    PollingSocketWatcher watcher_;
    loopback::Fd listener_ = loopback::boundSocket(SOCK_STREAM, 5);
    loopback::Fd holder_;
    loopback::Fd peer_;
    std::uint16_t port_ = 0;
    FakeOptions* options_ = nullptr;
    CEthernet* source_ = nullptr;
    Bytes received_;
};

}  // namespace

std::unique_ptr<SourceHarness> MakeEthernetClientHarness()
{
    return std::make_unique<EthernetClientHarness>();
}

}  // namespace analyzer::testing
