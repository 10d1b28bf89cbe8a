// What callers of a Port rely on, whichever Port they hold: run once against
// a pseudo-terminal pair and once against the fake.
#include "port_harness.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform::serial;
using platform::Result;
using platform::Status;
using platform::StatusCode;
using platform::Clock;
using namespace std::chrono_literals;
using serial_test::Bytes;
using serial_test::PortHarness;

namespace {

using Factory = std::unique_ptr<PortHarness> (*)();

// One parameter of the suite: a name, used by PrintTo and by the naming lambda of the
// instantiation, and a factory that builds a fresh harness.
struct Kind {
    const char* name;
    Factory make;
};

// Found by gtest through argument-dependent lookup, so failure messages show "Pty" or "Fake"
// instead of the raw bytes of the struct.
void PrintTo(const Kind& kind, std::ostream* os)
{
    *os << kind.name;
}

class PortContract : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        // Every test gets a new harness, so timeouts, queued input or a closed port never carry
        // over from one test to the next.
        h_ = GetParam().make();
        // An ASSERT in SetUp keeps the test body from running at all on a port that did not open.
        ASSERT_TRUE(h_->ready()) << "the port under test did not open";
    }
    Port& port() { return h_->port(); }
    std::chrono::milliseconds elapsedSince(Clock::Tick start) const
    {
        // Measured on the harness's clock rather than wall time, so the same check works for the
        // ManualClock the fake is built with.
        return std::chrono::duration_cast<std::chrono::milliseconds>(h_->clock().Now() - start);
    }
    // A time-out ended neither early nor (beyond the harness's lateness) late.
    void expectEndedAt(Clock::Tick start, std::chrono::milliseconds limit)
    {
        // Example: with a 400 ms limit, the Pty harness (5 s lateness) accepts 400 to 5400 ms,
        // while the fake (zero lateness) accepts exactly 400 ms.
        const auto took = elapsedSince(start);
        EXPECT_GE(took, limit);
        EXPECT_LE(took, limit + h_->lateness());
    }

    std::unique_ptr<PortHarness> h_;
};

Bytes allByteValues()
{
    // Values 0 to 255 in order, so control bytes that a terminal in cooked mode would alter are
    // included.
    Bytes b(256);
    for (int i = 0; i < 256; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    return b;
}

TEST_P(PortContract, EveryByteValuePassesBothWaysUnchanged)
{
    const Bytes all = allByteValues();
    const Transfer out = port().write(all);
    ASSERT_TRUE(out.status.ok()) << StatusText(out.status);
    EXPECT_EQ(out.count, all.size());
    EXPECT_EQ(h_->peerReceive(all.size()), all);

    // peerSend returns only once the port's input queue holds all 256 bytes, so the read below
    // does not race the line.
    ASSERT_TRUE(h_->peerSend(all, all.size()));
    // With the default Timeouts a read has no limit, so a lost byte would hang the test; a 5 s
    // total turns that into a failure.
    port().setTimeouts({.readTotalConstant = 5000ms});
    Bytes in(all.size());
    const Transfer got = port().read(in);
    ASSERT_TRUE(got.status.ok()) << StatusText(got.status);
    ASSERT_EQ(got.count, all.size());
    EXPECT_EQ(in, all);
}

TEST_P(PortContract, DrainReturnsWithTheWrittenBytesSentAndRefusesAClosedPort)
{
    const Bytes comando{'(', '&', 'I', ')'};
    // The count must match before draining, since drain is only checked for bytes the write
    // accepted.
    ASSERT_EQ(port().write(comando).count, comando.size());
    EXPECT_TRUE(port().drain().ok());
    EXPECT_EQ(h_->peerReceive(comando.size()), comando);
    port().close();
    // Drain on a closed port is refused with NotOpen, not quietly treated as having nothing to
    // send.
    EXPECT_EQ(port().drain().code(), StatusCode::NotOpen);
}

TEST_P(PortContract, SettingsReadBackAsApplied)
{
    // Eight data bits without parity: the framing a pseudo-terminal keeps.
    const Settings cases[] = {
        {},  // 9600 8N1, the controller link
        {.baudRate = 110, .stopBits = StopBits::Two},
        {.baudRate = 250000},
        {.baudRate = 14400, .rtsCts = true},
        {.baudRate = 56000, .stopBits = StopBits::Two, .rtsCts = true},
        {.baudRate = 115200, .xonXoffOutput = true, .xonXoffInput = true, .xonChar = 0x01, .xoffChar = 0x02},
        {.baudRate = 128000, .xonXoffInput = true},
    };
    // Each case is applied and read back as a whole Settings. The rates include non-standard ones
    // such as 250000, 14400 and 128000, and the flow-control characters must round-trip as well.
    for (const Settings& s : cases) {
        const Status applied = port().applySettings(s);
        ASSERT_TRUE(applied.ok()) << s.baudRate << ": " << StatusText(applied);
        const auto back = port().settings();
        ASSERT_TRUE(back.ok()) << StatusText(back.status());
        EXPECT_EQ(back.value(), s) << "baud " << s.baudRate;
    }
}

TEST_P(PortContract, ImpossibleSettingsAreRefusedAndChangeNothing)
{
    // A non-default starting point, so a refused setting that fell back to defaults (9600) would
    // show up as a change.
    const Settings before{.baudRate = 19200};
    ASSERT_TRUE(port().applySettings(before).ok());
    // Baud 0 and 4 or 9 data bits are each out of range, and each must give InvalidArgument.
    const Settings cases[] = {{.baudRate = 0}, {.dataBits = 4}, {.dataBits = 9}};
    for (const Settings& s : cases) {
        EXPECT_EQ(port().applySettings(s).code(), StatusCode::InvalidArgument) << s.baudRate << "/" << s.dataBits;
        EXPECT_EQ(port().settings().value(), before);
    }
}

TEST_P(PortContract, TotalTimeoutEndsAShortReadWithWhatCame)
{
    ASSERT_TRUE(h_->peerSend({'(', 'A'}, 2));
    // 5 bytes asked: 5 * 20 + 300 ms.
    port().setTimeouts({.readTotalMultiplier = 20ms, .readTotalConstant = 300ms});
    Bytes buf(5);
    const auto start = h_->clock().Now();
    const Transfer t = port().read(buf);
    ASSERT_TRUE(t.status.ok());
    EXPECT_EQ(t.count, 2u);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 2), (Bytes{'(', 'A'}));
    // Five bytes asked for: 5 × 20 + 300 = 400 ms. Only two come, so the read ends at 400 ms with
    // count 2 and an ok status; a time-out is not an error.
    expectEndedAt(start, 400ms);
}

TEST_P(PortContract, ReadEndsAsSoonAsAllBytesHaveCome)
{
    ASSERT_TRUE(h_->peerSend({1, 2, 3}, 3));
    // Both limits are 10 s, so only the arrival of the third byte can end the read early.
    port().setTimeouts({.readInterval = 10000ms, .readTotalConstant = 10000ms});
    Bytes buf(3);
    const auto start = h_->clock().Now();
    const Transfer t = port().read(buf);
    EXPECT_EQ(t.count, 3u);
    EXPECT_LT(elapsedSince(start), 10000ms);
}

TEST_P(PortContract, IntervalTimeoutEndsAReadAfterAGap)
{
    // Both bytes are queued before the read starts. The read takes them at once and then ends
    // after 200 ms with no further byte.
    ASSERT_TRUE(h_->peerSend({'x', 'y'}, 2));
    // No total limit: only the silence after the last byte ends the read.
    port().setTimeouts({.readInterval = 200ms});
    // Ten bytes asked for, so the read cannot end by filling its buffer.
    Bytes buf(10);
    const auto start = h_->clock().Now();
    const Transfer t = port().read(buf);
    EXPECT_EQ(t.count, 2u);
    expectEndedAt(start, 200ms);
}

TEST_P(PortContract, ReadByteWaitsOnlyItsOwnLimit)
{
    // The port's time-outs would wait forever; readByte ignores them.
    port().setTimeouts({});
    auto start = h_->clock().Now();
    // With nothing queued the result is ok but holds an empty optional; no byte is not an error.
    auto none = port().readByte(150ms);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().has_value());
    expectEndedAt(start, 150ms);

    // A zero limit checks once without waiting.
    none = port().readByte(0ms);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().has_value());

    ASSERT_TRUE(h_->peerSend({')'}, 1));
    // A zero limit still returns a byte that is already queued.
    const auto one = port().readByte(0ms);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(one.value(), std::optional<std::uint8_t>(')'));
}

TEST_P(PortContract, ReadAvailableTakesWhatIsThereWithoutWaiting)
{
    Bytes buf(8);
    // An empty queue gives count 0 with an ok status, at once.
    Transfer t = port().readAvailable(buf);
    EXPECT_TRUE(t.status.ok());
    EXPECT_EQ(t.count, 0u);

    ASSERT_TRUE(h_->peerSend({'a', 'b', 'c'}, 3));
    t = port().readAvailable(buf);
    EXPECT_EQ(t.count, 3u);
}

TEST_P(PortContract, QueueCountAndPurgeOfInput)
{
    // peerSend waits until the port reports all four bytes, so the queue count below is settled.
    ASSERT_TRUE(h_->peerSend({1, 2, 3, 4}, 4));
    auto counts = port().queueCounts();
    ASSERT_TRUE(counts.ok());
    EXPECT_EQ(counts.value().input, 4u);
    // After purging, the input count is 0 and readAvailable finds nothing left.
    ASSERT_TRUE(port().purge(Purge::Both).ok());
    EXPECT_EQ(port().queueCounts().value().input, 0u);
    Bytes buf(4);
    EXPECT_EQ(port().readAvailable(buf).count, 0u);
}

TEST_P(PortContract, WaitForInputAnswersInputStopOrTimeOut)
{
    WakeEvent stop;
    auto start = h_->clock().Now();
    auto r = port().waitForInput(stop, 120ms);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), WaitResult::TimedOut);
    expectEndedAt(start, 120ms);

    ASSERT_TRUE(h_->peerSend({7}, 1));
    // With no limit this returns only because a byte is already waiting.
    EXPECT_EQ(port().waitForInput(stop, std::nullopt).value(), WaitResult::Input);

    // Byte 7 was never read, so input is still pending; a signalled stop must still win over it.
    stop.signal();
    EXPECT_EQ(port().waitForInput(stop, std::nullopt).value(), WaitResult::Stopped);
}

TEST_P(PortContract, StopWakesAReaderWaitingWithoutLimit)
{
    WakeEvent stop;
    std::optional<Result<WaitResult>> result;
    // The thread may start waiting before or after the signal. Either way the wait must end with
    // Stopped, because WakeEvent stays signalled until reset.
    std::thread reader([&] { result = port().waitForInput(stop, std::nullopt); });
    stop.signal();
    // result is written by the reader thread, so it is read only after join.
    reader.join();
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ(result->value(), WaitResult::Stopped);
}

TEST_P(PortContract, AClosedPortAnswersNotOpen)
{
    port().close();
    EXPECT_FALSE(port().isOpen());
    Bytes buf(1);
    WakeEvent stop;
    // Each call is made on the closed port, in the array's order.
    const Status statuses[] = {
        port().read(buf).status,
        port().readAvailable(buf).status,
        port().readByte(10ms).status(),
        port().write(buf).status,
        port().applySettings({}),
        port().settings().status(),
        port().queueCounts().status(),
        port().purge(Purge::Both),
        port().setDtr(true),
        port().setRts(true),
        port().modemLines().status(),
        port().setBreak(true),
        port().setXoff(true),
        port().lineErrors().status(),
        port().waitForInput(stop, 10ms).status(),
    };
    for (std::size_t i = 0; i < std::size(statuses); ++i)
        EXPECT_EQ(statuses[i].code(), StatusCode::NotOpen) << "call " << i;
    // A refused write also reports that it took nothing.
    EXPECT_EQ(port().write(buf).count, 0u);
}

TEST_P(PortContract, ReopenStartsWithoutTimeouts)
{
    // A non-default limit before closing, so the check after reopening can tell a reset from a
    // kept value.
    port().setTimeouts({.readTotalConstant = 5ms});
    port().close();
    ASSERT_TRUE(port().open(h_->path()).ok());
    // A fresh open starts from the default Timeouts, which means no read limits.
    EXPECT_EQ(port().timeouts(), Timeouts{});
}

TEST(WakeEvent, StaysSignalledUntilReset)
{
    WakeEvent e;
    // The event wraps a descriptor, so a failed creation would show as a negative fd.
    ASSERT_GE(e.fd(), 0);
    EXPECT_FALSE(e.isSignalled());
    e.signal();
    e.signal();
    EXPECT_TRUE(e.isSignalled());
    EXPECT_TRUE(e.isSignalled()) << "looking must not consume the signal";
    e.reset();
    EXPECT_FALSE(e.isSignalled()) << "one reset clears any number of signals";
}

// Every TEST_P runs twice, and the lambda names the runs by the Kind's name, e.g. .../Pty and
// .../Fake.
INSTANTIATE_TEST_SUITE_P(Ports, PortContract,
                         ::testing::Values(Kind{"Pty", serial_test::MakePtyHarness},
                                           Kind{"Fake", serial_test::MakeFakeHarness}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
