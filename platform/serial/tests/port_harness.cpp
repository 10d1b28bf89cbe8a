/*
 * Builds the two kinds of PortHarness that the contract tests use. One wraps a TermiosPort opened
 * on end a of a pseudo-terminal pair and drives end b directly with raw non-blocking reads and
 * writes. The other wraps a FakePort on a ManualClock, whose far end is the fake's own input queue
 * and its record of written bytes. Callers get harnesses only through MakePtyHarness and
 * MakeFakeHarness. They must check ready() first, because a failed open still leaves a constructed
 * harness behind.
 */
#include "port_harness.h"

#include "platform/serial/fake_port.h"
#include "platform/serial/termios_port.h"
#include "testing/pty_pair.h"

#include <fcntl.h>
#include <unistd.h>

namespace serial_test {

using namespace platform::serial;
using platform::Clock;
using platform::ManualClock;
using platform::SystemClock;

namespace {

class PtyHarness final : public PortHarness {
public:
    PtyHarness()
    {
        // If the pair could not be made, ready_ stays false and SetUp stops the test.
        if (!pair_.ok())
            return;
        // Non-blocking, so the reads and writes in the waitFor loops return at once instead of
        // blocking.
        peer_ = ::open(pair_.b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ready_ = peer_ >= 0 && port_.open(pair_.a()).ok();
    }
    ~PtyHarness() override
    {
        // The port is closed before its peer.
        port_.close();
        if (peer_ >= 0)
            ::close(peer_);
    }

    bool ready() const override { return ready_; }
    Port& port() override { return port_; }
    std::string path() const override { return pair_.a(); }
    const Clock& clock() const override { return clock_; }
    // A generous allowance, because real time-outs depend on scheduling.
    std::chrono::milliseconds lateness() const override { return std::chrono::seconds(5); }

    bool peerSend(const Bytes& bytes, std::size_t expectQueued) override
    {
        std::size_t sent = 0;
        // Writes may be partial: sent advances by what each write took, and the remainder is
        // retried until every byte has gone.
        const bool all = testing_support::waitFor([&] {
            const ssize_t n = ::write(peer_, bytes.data() + sent, bytes.size() - sent);
            if (n > 0)
                sent += static_cast<std::size_t>(n);
            return sent == bytes.size();
        });
        // Then it waits until the port itself sees at least expectQueued input bytes, so a read
        // made right afterwards finds them.
        return all && testing_support::waitFor([&] {
            auto counts = port_.queueCounts();
            return counts.ok() && counts.value().input >= expectQueued;
        });
    }

    Bytes peerReceive(std::size_t n) override
    {
        // received_ keeps its bytes across calls, so the result includes earlier bytes. It is
        // returned even if waitFor gave up short of n.
        testing_support::waitFor([&] {
            std::uint8_t buf[512];
            const ssize_t got = ::read(peer_, buf, sizeof buf);
            if (got > 0)
                received_.insert(received_.end(), buf, buf + got);
            return received_.size() >= n;
        });
        return received_;
    }

private:
    testing_support::PtyPair pair_;
    TermiosPort port_;
    SystemClock clock_;
    int peer_ = -1;
    bool ready_ = false;
    Bytes received_;
};

class FakeHarness final : public PortHarness {
public:
    // The fake needs no device, so the path is only a name it accepts.
    FakeHarness() { ready_ = port_.open("/dev/ttyS0").ok(); }

    bool ready() const override { return ready_; }
    Port& port() override { return port_; }
    std::string path() const override { return "/dev/ttyS0"; }
    const Clock& clock() const override { return clock_; }
    std::chrono::milliseconds lateness() const override { return {}; }

    bool peerSend(const Bytes& bytes, std::size_t) override
    {
        // The bytes go straight into the fake's input queue and are there at once, so expectQueued
        // needs no wait.
        port_.queueInput(bytes);
        return true;
    }
    // Everything written to the fake so far, whatever n asks for.
    Bytes peerReceive(std::size_t) override { return port_.written(); }

private:
    ManualClock clock_;
    // Declared after clock_, so the clock already exists when FakePort receives it.
    FakePort port_{clock_};
    bool ready_ = false;
};

}  // namespace

std::unique_ptr<PortHarness> MakePtyHarness()
{
    return std::make_unique<PtyHarness>();
}

std::unique_ptr<PortHarness> MakeFakeHarness()
{
    return std::make_unique<FakeHarness>();
}

}  // namespace serial_test
