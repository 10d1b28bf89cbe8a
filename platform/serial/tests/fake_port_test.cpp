// The fake's own promises, the ones callers' tests will build on: scripted
// input on virtual time, answers to writes, recording, injected failures.
#include "platform/serial/fake_port.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform::serial;
using platform::Result;
using platform::Status;
using platform::StatusCode;
using platform::Clock;
using platform::ManualClock;
using namespace std::chrono_literals;
using Bytes = FakePort::Bytes;
using LineChange = FakePort::LineChange;

namespace {

class FakePortTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(port_.open("/dev/ttyS0").ok()); }
    std::chrono::milliseconds elapsed() const
    {
        // Measures virtual time only: clock_ advances solely through the fake, so this is exact,
        // with no wall-clock jitter.
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - start_);
    }
    // Reads one byte at a time until ")" or until a read gives nothing,
    // as the controller link does.
    std::string readReply(std::chrono::milliseconds perByte)
    {
        std::string reply;
        for (;;) {
            auto b = port_.readByte(perByte);
            // A failed read or an empty optional (the limit passed with no byte) ends the reply
            // with what has been read so far.
            if (!b.ok() || !b.value())
                return reply;
            reply += static_cast<char>(*b.value());
            if (reply.back() == ')')
                return reply;
        }
    }

    // Declared before port_ and start_, so it is constructed first; port_ is built from it and
    // start_ reads it.
    ManualClock clock_;
    FakePort port_{clock_};
    Clock::Tick start_ = clock_.Now();
};

TEST_F(FakePortTest, DelayedInputArrivesOnTheManualClock)
{
    port_.queueInput("(A", 40ms);
    port_.queueInput("1)", 30ms);
    EXPECT_EQ(port_.queueCounts().value().input, 0u) << "nothing has arrived yet";
    // The delays add up: "1)" comes 30ms after "(A", which comes at 40ms, so the reply is complete
    // at 70ms.
    EXPECT_EQ(readReply(100ms), "(A1)");
    EXPECT_EQ(elapsed(), 70ms);
}

TEST_F(FakePortTest, ALimitShorterThanTheDelayGivesNothingAndSpendsTheLimit)
{
    // The delay counts from queueing, not from the read: the first read gives up at 100ms, and the
    // second, with a 250ms limit, gets ")" at 300ms, 200ms into its wait.
    port_.queueInput(")", 300ms);
    EXPECT_EQ(readReply(100ms), "");
    EXPECT_EQ(elapsed(), 100ms);
    EXPECT_EQ(readReply(250ms), ")");
    EXPECT_EQ(elapsed(), 300ms);
}

TEST(FakePortIntervals, IntervalTimeoutAgainstGapsBetweenBlocks)
{
    struct Block {
        std::chrono::milliseconds delay;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<Block> blocks;
        std::size_t wantCount;
        std::chrono::milliseconds wantElapsed;
    };
    // Second case: "c" would come at 30 + 80 = 110ms, but "b" came at 30ms, so with a 50ms
    // interval the read ends at 80ms with two bytes.
    const Case cases[] = {
        {"gaps under the interval", {{0ms, "a"}, {30ms, "b"}, {30ms, "c"}}, 3, 60ms},
        {"a longer gap ends the read one interval after the last byte",
         {{0ms, "a"}, {30ms, "b"}, {80ms, "c"}}, 2, 80ms},
        {"the wait for the first byte is no gap", {{200ms, "a"}, {10ms, "bc"}}, 3, 210ms},
    };
    for (const Case& c : cases) {
        // A fresh clock and port for each case, so one case's virtual time and leftover input do
        // not reach the next.
        ManualClock clock;
        FakePort port(clock);
        ASSERT_TRUE(port.open("x").ok());
        for (const Block& b : c.blocks)
            port.queueInput(b.text, b.delay);
        // Only the interval is set; both total values stay 0, so no total limit applies and the
        // read ends on a gap or after all 3 bytes.
        port.setTimeouts({.readInterval = 50ms});
        Bytes buf(3);
        const auto start = clock.Now();
        EXPECT_EQ(port.read(buf).count, c.wantCount) << c.what;
        EXPECT_EQ(clock.Now() - start, c.wantElapsed) << c.what;
    }
}

TEST_F(FakePortTest, AWriteHandlerAnswersCommands)
{
    port_.onWrite([&](const Bytes& command) {
        if (std::string(command.begin(), command.end()) == "(?A80)")
            port_.queueInput("(OK)", 25ms);
    });
    // The link clears its buffers before each command: the answer comes after.
    ASSERT_TRUE(port_.purge(Purge::Both).ok());
    const std::string cmd = "(?A80)";
    const Transfer t = port_.write({reinterpret_cast<const std::uint8_t*>(cmd.data()), cmd.size()});
    EXPECT_EQ(t.count, cmd.size());
    EXPECT_EQ(readReply(1000ms), "(OK)");
    // The answer is queued from inside the write with a 25ms delay; elapsed being exactly 25ms
    // shows that the write itself takes no virtual time.
    EXPECT_EQ(elapsed(), 25ms);
    EXPECT_EQ(port_.writtenText(), cmd);
}

TEST_F(FakePortTest, PurgeDropsWhatArrivedButNotWhatIsStillComing)
{
    port_.queueInput("stale");
    port_.queueInput("fresh", 10ms);
    // Only "stale" has arrived at this point; "fresh" is still scheduled, so the purge leaves it.
    ASSERT_TRUE(port_.purge(Purge::Input).ok());
    EXPECT_EQ(readReply(100ms), "fresh");
    EXPECT_EQ(port_.purges(), (std::vector<Purge>{Purge::Input}));
}

TEST_F(FakePortTest, QueueCountsShowArrivedInputAndScriptedOutput)
{
    port_.queueInput("abc");
    port_.queueInput("later", 5ms);
    port_.setOutputQueued(6000);
    const auto counts = port_.queueCounts().value();
    // "later" is not counted: it is due at 5ms and the clock has not moved. The output count is
    // whatever setOutputQueued scripted.
    EXPECT_EQ(counts.input, 3u);
    EXPECT_EQ(counts.output, 6000u);
    ASSERT_TRUE(port_.purge(Purge::Output).ok());
    EXPECT_EQ(port_.queueCounts().value().output, 0u);
}

TEST_F(FakePortTest, InjectedFailureHitsOnceAndChangesNothing)
{
    const Status failure = Status::FromErrno(EIO);
    port_.failNext(FakePort::Operation::Write, failure);
    const std::uint8_t b[] = {1, 2};
    // failNext affects only the next call of the named operation: this write fails, nothing is
    // recorded, and the next write goes through.
    const Transfer failed = port_.write(b);
    EXPECT_EQ(failed.status.systemError(), EIO);
    EXPECT_EQ(failed.count, 0u);
    EXPECT_TRUE(port_.written().empty());
    EXPECT_EQ(port_.write(b).count, 2u);

    port_.failNext(FakePort::Operation::SetDtr, failure);
    EXPECT_FALSE(port_.setDtr(true).ok());
    // A failed call leaves the line as it was, so DTR stays off.
    EXPECT_FALSE(port_.dtr());

    port_.close();
    port_.failNext(FakePort::Operation::Open, Status::Busy());
    EXPECT_EQ(port_.open("/dev/ttyS1").code(), StatusCode::Busy);
    EXPECT_FALSE(port_.isOpen());
}

TEST_F(FakePortTest, AShortWriteCountsOnlyWhatWasTaken)
{
    // A short write still reports ok; callers must compare count with what they asked to send.
    port_.acceptNextWrite(3);
    const std::string cmd = "(ABCDEF)";
    const Transfer t = port_.write({reinterpret_cast<const std::uint8_t*>(cmd.data()), cmd.size()});
    EXPECT_TRUE(t.status.ok());
    EXPECT_EQ(t.count, 3u);
    EXPECT_EQ(port_.writtenText(), "(AB");
}

TEST_F(FakePortTest, SettingsAndLineChangesAreRecordedInOrder)
{
    const Settings link{};  // 9600 8N1
    ASSERT_TRUE(port_.applySettings(link).ok());
    ASSERT_TRUE(port_.setDtr(true).ok());
    ASSERT_TRUE(port_.setRts(false).ok());
    ASSERT_TRUE(port_.setBreak(true).ok());
    ASSERT_TRUE(port_.setBreak(false).ok());
    ASSERT_TRUE(port_.setXoff(true).ok());
    EXPECT_EQ(port_.appliedSettings(), std::vector<Settings>{link});
    const std::vector<LineChange> want = {
        {LineChange::Dtr, true}, {LineChange::Rts, false}, {LineChange::Break, true},
        {LineChange::Break, false}, {LineChange::Xoff, true},
    };
    EXPECT_EQ(port_.lineChanges(), want);
    EXPECT_TRUE(port_.dtr());
    EXPECT_FALSE(port_.rts());
    EXPECT_EQ(port_.openedPath(), "/dev/ttyS0");
}

TEST_F(FakePortTest, ModemLinesAndLineErrorsAsScripted)
{
    const ModemLines lines{.cts = true, .dcd = true};
    port_.setModemLines(lines);
    EXPECT_EQ(port_.modemLines().value(), lines);

    port_.addLineErrors({.parity = 1, .overrun = 2});
    port_.addLineErrors({.parity = 1});
    // The two additions give parity 1 + 1 = 2 and overrun 2; the second call returns zeros because
    // counts are measured from the previous call.
    EXPECT_EQ(port_.lineErrors().value(), (LineErrors{.parity = 2, .overrun = 2}));
    EXPECT_EQ(port_.lineErrors().value(), LineErrors{}) << "counts are differences since the last call";
}

TEST_F(FakePortTest, WithoutModemSupportItAnswersLikeAPseudoTerminal)
{
    port_.setModemSupported(false);
    const Status statuses[] = {port_.setDtr(true), port_.setRts(true), port_.setBreak(true),
                               port_.modemLines().status(), port_.lineErrors().status()};
    for (const Status& s : statuses)
        EXPECT_EQ(s.code(), StatusCode::NotSupported);
    // setXoff does not depend on modem support, so it still succeeds and is the only change
    // recorded.
    EXPECT_TRUE(port_.setXoff(true).ok());
    EXPECT_EQ(port_.lineChanges(), (std::vector<LineChange>{{LineChange::Xoff, true}}));
}

TEST_F(FakePortTest, AReaderWithoutLimitWakesWhenInputIsQueued)
{
    WakeEvent stop;
    std::optional<Result<WaitResult>> result;
    // The thread may start waiting before or after queueInput; either way it must return Input.
    // With no limit, a missed wake would hang the test.
    std::thread reader([&] { result = port_.waitForInput(stop, std::nullopt); });
    port_.queueInput("x");
    reader.join();
    ASSERT_TRUE(result && result->ok());
    EXPECT_EQ(result->value(), WaitResult::Input);
}

TEST_F(FakePortTest, CloseWakesABlockedReader)
{
    Transfer got;
    std::thread reader([&] {
        Bytes buf(4);
        got = port_.read(buf);  // no time-outs: waits for all four
    });
    port_.queueInput("ab");
    port_.close();
    reader.join();
    EXPECT_EQ(got.status.code(), StatusCode::NotOpen);
    // At most 2 because close may come before the reader takes any of "ab", or after it has taken
    // some.
    EXPECT_LE(got.count, 2u);
}

}  // namespace
