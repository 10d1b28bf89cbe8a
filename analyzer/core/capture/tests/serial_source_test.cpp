// The serial source's own behaviour, beyond the contract every source keeps:
// how the port is set up, what closing it leaves behind, and the cable test.
#include "analyzer/capture/serial_source.h"
#include "source_harness.h"

#include <gtest/gtest.h>

namespace analyzer {
namespace {

using namespace std::chrono_literals;
using platform::serial::FakePort;
using platform::Status;

// A serial source on a fake port that the test keeps, named "COM5".
struct FakeSerial : testing::SourceBench {
    platform::ManualClock clock;
    std::shared_ptr<FakePort> port = std::make_shared<FakePort>(clock);
    // The port factory hands out the kept fake port, so the test can arm failures on it and
    // inspect it.
    SerialSource source{context(), [this] { return port; },
                        [](const std::string& name, std::string& device) {
                            device = "/dev/ttyS4";
                            // Every name is resolved to "/dev/ttyS4", but only "COM5" counts as
                            // found, so any other name fails the lookup.
                            return name == "COM5";
                        },
                        5s};
};

TEST(SerialSource, ASetUpThatFailsIsReportedAndLeavesThePortClosed)
{
    // Every failure after a successful open is reported with this same text.
    const std::string ioError = "Program error   -   Input/output error";
    const struct {
        const char* name;
        const char* portName;
        FakePort::Operation operation;
        Status status;
        std::vector<std::string> reports;
    } cases[] = {
        {"unknown name", "COM7", FakePort::Operation::Open, Status::Ok(), {"Can not open port COM7"}},
        {"open", "COM5", FakePort::Operation::Open, Status::FromErrno(ENOENT), {"Can not open port COM5"}},
        {"settings", "COM5", FakePort::Operation::Settings, Status::FromErrno(EIO), {ioError}},
        {"apply", "COM5", FakePort::Operation::ApplySettings, Status::FromErrno(EIO), {ioError}},
        {"DTR", "COM5", FakePort::Operation::SetDtr, Status::FromErrno(EIO), {ioError}},
        {"RTS", "COM5", FakePort::Operation::SetRts, Status::FromErrno(EIO), {ioError}},
    };
    for (const auto& c : cases) {
        // A fresh fixture per case keeps one case's armed failure out of the next.
        FakeSerial f;
        f.options.port = c.portName;
        // The "unknown name" case arms nothing: the resolver's refusal of COM7 alone must fail the
        // open.
        if (!c.status.ok())
            f.port->failNext(c.operation, c.status);
        EXPECT_FALSE(f.source.Open()) << c.name;
        EXPECT_EQ(f.frame.reports(), c.reports) << c.name;
        EXPECT_FALSE(f.port->isOpen()) << c.name;
        // After a failed open, Start has no port to run threads on and refuses.
        EXPECT_FALSE(f.source.Start()) << c.name << ": no port, no threads";
    }
}

TEST(SerialSource, ALineWithoutModemLinesStillOpens)
{
    FakeSerial f;
    // ENOTTY given as not-supported marks a line without modem lines, which is not an error: the
    // open succeeds with no report.
    f.port->failNext(FakePort::Operation::SetDtr, Status::NotSupportedBy(ENOTTY));
    f.port->failNext(FakePort::Operation::SetRts, Status::NotSupportedBy(ENOTTY));
    EXPECT_TRUE(f.source.Open());
    EXPECT_TRUE(f.frame.reports().empty()) << ::testing::PrintToString(f.frame.reports());
    EXPECT_TRUE(f.source.Close());
}

TEST(SerialSource, ClosingClearsDtrPurgesAndGivesBackTheTimeouts)
{
    FakeSerial f;
    // With dtrControl 1, DTR is raised by the time Start returns, so Close has something to clear.
    f.options.serial.dtrControl = 1;
    ASSERT_TRUE(f.source.Open());
    ASSERT_TRUE(f.source.Start());
    EXPECT_TRUE(f.port->dtr());
    // While open, the port's time-outs differ from the default Timeouts{}; Close must return them
    // to it.
    EXPECT_NE(f.port->timeouts(), platform::serial::Timeouts{}) << "the threads' time-outs while open";
    ASSERT_TRUE(f.source.Close());
    EXPECT_FALSE(f.port->dtr());
    // Closing purges both directions exactly once.
    EXPECT_EQ(f.port->purges(), std::vector<platform::serial::Purge>{platform::serial::Purge::Both});
    EXPECT_EQ(f.port->timeouts(), platform::serial::Timeouts{}) << "as the port had them when opened";
    EXPECT_FALSE(f.port->isOpen());
}

TEST(SerialSource, ADtrThatWillNotClearIsReportedAndThePortStillCloses)
{
    FakeSerial f;
    ASSERT_TRUE(f.source.Open());
    // The failure is armed after Open, so only Close's clearing of DTR hits it; Close still
    // succeeds and reports it once.
    f.port->failNext(FakePort::Operation::SetDtr, Status::FromErrno(EIO));
    EXPECT_TRUE(f.source.Close());
    EXPECT_EQ(f.frame.reports(), std::vector<std::string>{"Error    -   Clearing DTR. Input/output error"});
    EXPECT_FALSE(f.port->isOpen());
}

TEST(SerialSource, LineErrorsAreTakenAsTheirBitsOnce)
{
    FakeSerial f;
    ASSERT_TRUE(f.source.Open());
    f.port->addLineErrors({.framing = 2, .breaks = 1});
    // Counts collapse to bits: two framing errors and one break give CE_FRAME | CE_BREAK, and a
    // second take finds them consumed.
    EXPECT_EQ(f.source.TakeLineErrors(), CE_FRAME | CE_BREAK);
    EXPECT_EQ(f.source.TakeLineErrors(), 0u);
    f.source.Close();
    // With the port closed there is nothing to read, so the result is 0.
    EXPECT_EQ(f.source.TakeLineErrors(), 0u) << "no port";
}

TEST(SerialSource, APortOpenedWithoutSettingsOnlyListens)
{
    FakeSerial f;
    f.options.serial.dtrControl = 1;
    f.options.serial.rtsControl = 2;
    f.options.serial.xonXoffOutput = true;
    std::shared_ptr<platform::serial::Port> port;
    // The options ask for DTR, RTS control and XON/XOFF, yet the false argument opens the port
    // without them: both lines go low, the last applied settings have no flow control and the
    // state records both lines off.
    ASSERT_TRUE(f.source.OpenSerialPort(port, "COM5", false));
    using Change = FakePort::LineChange;
    EXPECT_EQ(f.port->lineChanges(), (std::vector<Change>{{Change::Dtr, false}, {Change::Rts, false}}));
    const auto applied = f.port->appliedSettings();
    ASSERT_FALSE(applied.empty());
    EXPECT_FALSE(applied.back().rtsCts);
    EXPECT_FALSE(applied.back().xonXoffOutput);
    EXPECT_FALSE(f.state.dtr);
    EXPECT_FALSE(f.state.rts);
    // Releasing the handle the call returned leaves the fake port closed.
    port.reset();
    EXPECT_FALSE(f.port->isOpen());
}


// A test plug that loops DTR back to DSR, around a fake port.
class LoopbackPlug : public platform::serial::Port {
public:
    LoopbackPlug(FakePort& port, bool wired) : port_(port), wired_(wired) {}
    platform::Status setDtr(bool on) override
    {
        // DSR is set before DTR is forwarded, so any modem-line read after setDtr sees it; the
        // designated initializer leaves every other line, CTS included, off.
        port_.setModemLines({.dsr = on && wired_});
        return port_.setDtr(on);
    }
    platform::Result<platform::serial::ModemLines> modemLines() const override { return port_.modemLines(); }
    platform::Status setRts(bool on) override { return port_.setRts(on); }

    platform::Status open(const std::string& path) override { return port_.open(path); }
    void close() override { port_.close(); }
    bool isOpen() const override { return port_.isOpen(); }
    platform::Status applySettings(const platform::serial::Settings& s) override { return port_.applySettings(s); }
    platform::Result<platform::serial::Settings> settings() const override { return port_.settings(); }
    void setTimeouts(const platform::serial::Timeouts& t) override { port_.setTimeouts(t); }
    platform::serial::Timeouts timeouts() const override { return port_.timeouts(); }
    platform::serial::Transfer read(std::span<std::uint8_t> b) override { return port_.read(b); }
    platform::Result<std::optional<std::uint8_t>> readByte(std::chrono::milliseconds l) override
    {
        return port_.readByte(l);
    }
    platform::serial::Transfer readAvailable(std::span<std::uint8_t> b) override { return port_.readAvailable(b); }
    platform::Result<platform::serial::WaitResult> waitForInput(
        const platform::serial::WakeEvent& stop, std::optional<std::chrono::milliseconds> limit) override
    {
        return port_.waitForInput(stop, limit);
    }
    platform::serial::Transfer write(std::span<const std::uint8_t> b) override { return port_.write(b); }
    platform::Result<platform::serial::QueueCounts> queueCounts() const override { return port_.queueCounts(); }
    platform::Status purge(platform::serial::Purge p) override { return port_.purge(p); }
    platform::Status setBreak(bool on) override { return port_.setBreak(on); }
    platform::Status setXoff(bool on) override { return port_.setXoff(on); }
    platform::Result<platform::serial::LineErrors> lineErrors() override { return port_.lineErrors(); }

private:
    FakePort& port_;
    bool wired_;
};

TEST(SerialSource, ALoopedBackControlLinePassesTheTest)
{
    platform::ManualClock clock;
    for (bool wired : {true, false}) {
        // A fresh fake port per pass keeps the wired run's lines out of the unwired one.
        FakePort port(clock);
        LoopbackPlug plug(port, wired);
        ASSERT_TRUE(plug.open("/dev/null").ok());
        // TestCable toggles DTR and watches DSR: it passes only when the plug is wired.
        EXPECT_EQ(TestCable(plug, SETDTR, CLRDTR, MS_DSR_ON), wired);
        // The plug never raises CTS, so watching it fails whichever way the plug is wired.
        EXPECT_FALSE(TestCable(plug, SETDTR, CLRDTR, MS_CTS_ON)) << "another line";
    }
}

}  // namespace
}  // namespace analyzer
