// The serial source under the contract: once on the fake port, once on a
// pseudo-terminal pair with the test holding the other end.
#include "analyzer/capture/serial_source.h"
#include "platform/serial/termios_port.h"
#include "source_harness.h"

namespace analyzer::testing {

namespace {

using namespace std::chrono_literals;

// Whatever name the options give resolves to `device`.
SerialSource::DeviceResolver ResolveTo(std::string device)
{
    // The resolver ignores the name it is given and always succeeds, writing the moved-in device
    // into path.
    return [device = std::move(device)](const std::string&, std::string& path) {
        path = device;
        return true;
    };
}

class FakeSerialHarness : public SourceHarness {
public:
    bool ready() const override { return true; }
    std::unique_ptr<CaptureSource> makeSource(CaptureSourceContext context) override
    {
        // Every source shares the one fake port_, so the harness sees what each source did to it.
        return std::make_unique<SerialSource>(context, [port = port_] { return port; }, ResolveTo("/dev/ttyS4"), 5s);
    }
    void occupyLine() override
    {
        // Occupying the line is simulated by arming a Busy failure for the fake port's open.
        port_->failNext(platform::serial::FakePort::Operation::Open, platform::Status::Busy());
    }
    bool lineFree() override { return !port_->isOpen(); }
    bool peerSend(const Bytes& bytes) override
    {
        // Input is queued on the fake port, so peerSend always reports success.
        port_->queueInput(bytes);
        return true;
    }
    Bytes peerReceive(std::size_t n) override
    {
        testing_support::waitFor([&] { return port_->written().size() >= n; });
        // Returns everything written so far, which may exceed n.
        return port_->written();
    }

private:
    platform::ManualClock clock_;
    std::shared_ptr<platform::serial::FakePort> port_ = std::make_shared<platform::serial::FakePort>(clock_);
};

class PtySerialHarness : public SourceHarness {
public:
    // A constructor cannot assert, so a failed pair or peer open is kept in ready_ for the tests
    // to check.
    PtySerialHarness() { ready_ = pair_.ok() && peer_.open(pair_.b()).ok(); }
    ~PtySerialHarness() override
    {
        peer_.close();
        holder_.close();
    }
    bool ready() const override { return ready_; }
    std::unique_ptr<CaptureSource> makeSource(CaptureSourceContext context) override
    {
        // Each source gets a fresh TermiosPort and resolves to end a, leaving end b to the peer.
        return std::make_unique<SerialSource>(
            context, [] { return std::make_shared<platform::serial::TermiosPort>(); }, ResolveTo(pair_.a()), 5s);
    }
    // holder_ keeps end a open so the source's own open fails; its status is not checked.
    void occupyLine() override { holder_.open(pair_.a()); }
    bool lineFree() override
    {
        platform::serial::TermiosPort probe;
        // A fresh open of end a that succeeds shows nobody holds the line.
        return probe.open(pair_.a()).ok();
    }
    bool peerSend(const Bytes& bytes) override { return peer_.write(bytes).count == bytes.size(); }
    Bytes peerReceive(std::size_t n) override
    {
        testing_support::waitFor([&] {
            std::uint8_t buffer[4096];
            const auto t = peer_.readAvailable(buffer);
            // received_ persists across calls, so each call returns everything since the harness
            // was built.
            received_.insert(received_.end(), buffer, buffer + t.count);
            return received_.size() >= n;
        });
        return received_;
    }

private:
    testing_support::PtyPair pair_;
    platform::serial::TermiosPort peer_;
    platform::serial::TermiosPort holder_;
    Bytes received_;
    bool ready_ = false;
};

}  // namespace

std::unique_ptr<SourceHarness> MakeFakeSerialHarness()
{
    return std::make_unique<FakeSerialHarness>();
}

std::unique_ptr<SourceHarness> MakePtySerialHarness()
{
    return std::make_unique<PtySerialHarness>();
}

}  // namespace analyzer::testing
