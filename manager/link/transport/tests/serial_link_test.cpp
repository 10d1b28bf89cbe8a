/*
 * Tests SerialLink against a FakePort driven by a ManualClock, and once against a real
 * pseudo-terminal. The tests cover opening through the COM map, how a reply is cut out from its
 * "(" to its ")" or the time-out, the configuration run, the drain and purge around each command,
 * and hang-up detection. Answer makes the fake controller send timed pieces after the next write.
 * Each hang-up case builds its own clock, port and link, so a port closed by one case cannot
 * affect the next. WatchedClock lets the pseudo-terminal test act at an exact point inside
 * WriteSerial.
 */
#include "dvq/transport/serial_link.h"

#include "platform/serial/fake_port.h"
#include "platform/serial/termios_port.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <utility>

namespace {

using namespace std::chrono_literals;
using dvq::link::LinkTrace;
using dvq::link::SerialLink;
using platform::ManualClock;
using platform::serial::FakePort;

class SerialLinkTest : public ::testing::Test {
protected:
    // The stop predicate never fires, so only the time-out, a whole reply or a closed port ends an
    // exchange.
    SerialLinkTest() : port(clock), trace(clock), link(port, clock, trace, [] { return false; }) {}

    // The controller answers the next command with these pieces, each
    // arriving `delay` after the one before.
    void Answer(std::vector<std::pair<std::string, std::chrono::milliseconds>> pieces)
    {
        port.onWrite([this, pieces](const FakePort::Bytes&) {
            for (const auto& [text, delay] : pieces)
                port.queueInput(text, delay);
        });
    }

    ManualClock clock;
    FakePort port;
    LinkTrace trace;
    SerialLink link;
};

TEST_F(SerialLinkTest, OpensThePortOfTheComMapAt9600With8N1DtrOnRtsOff)
{
    // The environment mapping lasts only for this scope, which is long enough because the path is
    // resolved inside Open.
    testing_support::ScopedEnv map("TRZ_COM3", "/dev/fake-controller");
    EXPECT_EQ(link.Open("COM3"), "");
    EXPECT_EQ(port.openedPath(), "/dev/fake-controller");
    ASSERT_EQ(port.appliedSettings().size(), 1u);
    // A default-constructed Settings is exactly what Open must apply, and only once.
    EXPECT_EQ(port.appliedSettings()[0], platform::serial::Settings{});
    EXPECT_TRUE(port.dtr());
    EXPECT_FALSE(port.rts());

    // failNext makes only the next open fail. LPT1 has no mapping here, so it must be refused as
    // well.
    port.failNext(FakePort::Operation::Open, platform::Status::Busy());
    EXPECT_NE(link.Open("COM3"), "");
    EXPECT_NE(link.Open("LPT1"), "");
}

TEST_F(SerialLinkTest, ReadsTheReplyFromItsOpeningParenthesisToItsEndOrTheTimeOut)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::chrono::milliseconds>> pieces;
        std::uint32_t timeout;
        std::string reply;
    };
    // Reading the table through WriteSerial: a "(" restarts the buffer, so "(A12(0)" gives "(0)".
    // Bytes before any "(" are dropped, a ")" stops the read, and a time-out returns whatever part
    // was gathered, such as "(SLL". A piece due at 1300 ms misses a 1200 ms deadline.
    const Case cases[] = {
        {"whole reply", {{"(SLLLL)", 0ms}}, 1200, "(SLLLL)"},
        {"reply in pieces", {{"(SL", 10ms}, {"LL)", 300ms}}, 1200, "(SLLL)"},
        {"CR LF left from the previous reply", {{"\r\n(0)", 0ms}}, 1200, "(0)"},
        {"junk and a stray ) before the reply", {{"xx)", 0ms}, {"(0)", 20ms}}, 1200, "(0)"},
        {"a new ( starts the reply again", {{"(A12(0)", 0ms}}, 1200, "(0)"},
        {"half a reply when the time-out passes", {{"(SLL", 0ms}, {"LL)", 1500ms}}, 1200, "(SLL"},
        {"nothing", {}, 1200, ""},
        {"junk only", {{"\r\nxyz", 0ms}}, 1200, ""},
        {"reply too late", {{"(0)", 1300ms}}, 1200, ""},
        {"what follows the ) stays", {{"(0)(1)", 0ms}}, 1200, "(0)"},
        {"1 ms takes what is there at once", {{"(0)", 0ms}}, 1, "(0)"},
        {"1 ms waits for nothing more", {{"(0)", 5ms}}, 1, ""},
    };
    testing_support::ScopedEnv map("TRZ_COM1", "/dev/fake-controller");
    ASSERT_EQ(link.Open("COM1"), "");
    for (const Case& c : cases) {
        // Whatever a case left behind is cleared by the next command.
        Answer(c.pieces);
        const auto start = clock.Now();
        EXPECT_EQ(link.WriteSerial("(&S)", c.timeout), c.reply) << c.name;
        // An exchange may run past its time-out by at most one read slice of 50 ms, because the
        // last read still waits for its first byte.
        EXPECT_LE(clock.MillisecondsSince(start), c.timeout + 50) << c.name;
        // Moving the clock 5 s lets every piece still queued from this case arrive. The next
        // command's purge then removes it instead of it turning up inside the next reply.
        clock.Advance(5s);
    }
    EXPECT_NE(port.writtenText().find("(&S)"), std::string::npos);
}

TEST_F(SerialLinkTest, TheConfigurationRunCollectsEveryFrameForTheWholeTimeOut)
{
    testing_support::ScopedEnv map("TRZ_COM1", "/dev/fake-controller");
    ASSERT_EQ(link.Open("COM1"), "");
    // The CR LF before the second frame is dropped when the frame is cut from its start. "(C0"
    // never gets its ")" and stays in the buffer that is returned.
    Answer({{"(C01W3A0104AB)", 10ms}, {"\r\n(C02G2E0102CD)", 400ms}, {"(C0", 1000ms}});
    std::vector<std::string> frames;
    const auto start = clock.Now();
    const std::string rest = link.WriteConfigSerial("(&R)", 2000, [&](const std::string& f) { frames.push_back(f); });
    EXPECT_EQ(frames, (std::vector<std::string>{"(C01W3A0104AB)", "(C02G2E0102CD)"}));
    EXPECT_EQ(rest, "(C0");
    EXPECT_GE(clock.MillisecondsSince(start), 2500u) << "500 ms pause, then the whole run";

    // This write is cut short, so Send reports failure and WriteConfigSerial returns an empty
    // string without reading anything.
    port.acceptNextWrite(2);
    EXPECT_EQ(link.WriteConfigSerial("(&R)", 2000, [&](const std::string& f) { frames.push_back(f); }), "");
}

TEST_F(SerialLinkTest, ACommandWithoutReplyLeavesThePortBeforeTheNextExchangePurgesIt)
{
    testing_support::ScopedEnv map("TRZ_COM1", "/dev/fake-controller");
    ASSERT_EQ(link.Open("COM1"), "");
    // "(&I)" waits for nothing; the configuration commands go back to back.
    EXPECT_EQ(link.WriteSerial("(&I)", 1), "");
    EXPECT_EQ(link.WriteSerial("(&CW01)", 1), "");
    Answer({{"(0)", 0ms}});
    EXPECT_EQ(link.WriteSerial("(&S)", 1200), "(0)");
    // If nothing was discarded, the drain after each Send let the unanswered commands reach the
    // line before the next purge.
    EXPECT_TRUE(port.discarded().empty()) << std::string(port.discarded().begin(), port.discarded().end());
    // Each of the three commands gets one purge before its write and one drain after it.
    EXPECT_EQ(port.drains(), 3u);
    EXPECT_EQ(port.purges().size(), 3u);
}

}  // namespace

// A far end that hung up closes the port at once, so the exchange ends
// instead of reading a dead descriptor until its time-out; other failures
// leave it open.
TEST(SerialLinkHangUpTest, EndOfFileEioAndEnxioCloseThePortOtherFailuresDoNot)
{
    // EIO and ENXIO mean the far end hung up, so NoteFailure closes the port and raises the
    // hang-up flag. Other errors leave both alone.
    struct Case {
        const char* name;
        FakePort::Operation op;
        int error;
        bool closes;
    };
    const Case cases[] = {
        {"read EIO (also the end of file)", FakePort::Operation::Read, EIO, true},
        {"read ENXIO", FakePort::Operation::Read, ENXIO, true},
        {"write EIO", FakePort::Operation::Write, EIO, true},
        {"read EINVAL", FakePort::Operation::Read, EINVAL, false},
        {"write EAGAIN", FakePort::Operation::Write, EAGAIN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        FakePort port(clock);
        LinkTrace trace(clock);
        SerialLink link(port, clock, trace, [] { return false; });
        testing_support::ScopedEnv map("TRZ_COM3", "/dev/fake-controller");
        ASSERT_EQ(link.Open("COM3"), "");
        port.failNext(c.op, platform::Status::FromErrno(c.error));
        const auto start = clock.Now();
        link.WriteSerial("(&S)", 1200);
        EXPECT_EQ(link.IsOpen(), !c.closes);
        EXPECT_EQ(link.TakeHangUp(), c.closes);
        // TakeHangUp clears the flag as it reads it, so a hang-up is reported only once.
        EXPECT_FALSE(link.TakeHangUp()) << "reported once";
        if (c.closes && c.op == FakePort::Operation::Read) {
            // With the port closed, WriteSerial's loop stops at its next check instead of waiting
            // out the 1200 ms.
            EXPECT_LT(clock.Now() - start, 1200ms) << "the exchange ends with the port";
        }
    }
}

TEST(SerialLinkHangUpTest, ClosingTheLinkForgetsAHangUpNotYetTaken)
{
    ManualClock clock;
    FakePort port(clock);
    LinkTrace trace(clock);
    SerialLink link(port, clock, trace, [] { return false; });
    testing_support::ScopedEnv map("TRZ_COM3", "/dev/fake-controller");
    ASSERT_EQ(link.Open("COM3"), "");
    port.failNext(FakePort::Operation::Write, platform::Status::FromErrno(EIO));
    link.WriteSerial("(&S)", 100);
    // Close clears a pending hang-up flag, so reopening does not report an old disconnect.
    link.Close();
    EXPECT_FALSE(link.TakeHangUp());
}

namespace {

// A manual clock that calls `look` at its second reading after it is armed:
// the first is the link's deadline once the command is out, the next its
// first look at the time while it waits.
class WatchedClock final : public platform::Clock {
public:
    // In WriteSerial the first reading sets the deadline and the second is the loop's time check,
    // so look runs right before that check. std::exchange clears look_ before calling it, so it
    // runs at most once per Arm.
    Tick Now() const override
    {
        if (look_ && ++readings_ == 2)
            std::exchange(look_, {})();
        return clock_.Now();
    }
    WallTime WallNow() const override { return clock_.WallNow(); }
    void Sleep(std::chrono::milliseconds duration) override { clock_.Sleep(duration); }

    void Arm(std::function<void()> look)
    {
        readings_ = 0;
        look_ = std::move(look);
    }
    ManualClock& Manual() { return clock_; }

private:
    ManualClock clock_;
    mutable int readings_ = 0;
    mutable std::function<void()> look_;
};

// The controller's reply is whole in the port by the time the link looks at
// the clock, and the time-out has passed by then, as for a link thread that
// did not get the processor while the reply came in: the reply is taken.
TEST(SerialLinkOnAPseudoTerminalTest, AReplyThatCameInTimeIsTakenWhenTheThreadLooksAfterTheTimeOut)
{
    const int controller = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(controller, 0);
    ASSERT_EQ(::grantpt(controller), 0);
    ASSERT_EQ(::unlockpt(controller), 0);
    // The COM map points at the terminal's other end, whose name ptsname gives for the controller
    // side opened here.
    testing_support::ScopedEnv map("TRZ_COM6", ::ptsname(controller));
    WatchedClock clock;
    // The trace gets its own clock so that the timestamps in WriteSerial's trace lines do not
    // count as readings of the watched clock.
    ManualClock traceClock;
    LinkTrace trace(traceClock);
    platform::serial::TermiosPort port;
    SerialLink link(port, clock, trace, [] { return false; });
    ASSERT_EQ(link.Open("COM6"), "");

    bool replied = false;
    clock.Arm([&] {
        char command[16] = {};
        pollfd in{controller, POLLIN, 0};
        // Waits up to 10 s for the command to reach the controller side, then reads it so the
        // reply follows it.
        if (::poll(&in, 1, 10000) != 1 || ::read(controller, command, sizeof command) <= 0)
            return;
        if (::write(controller, "(0)", 3) != 3)
            return;
        // Waits until the port's input queue really holds the three reply bytes, so the reply is
        // in the port before the time jump.
        replied = testing_support::waitFor([&] {
            const auto counts = port.queueCounts();
            return counts.ok() && counts->input >= 3;
        });
        // Jumping 5 s puts the 1200 ms deadline in the past before the link first checks the time.
        // The loop makes one read anyway, and that read must find "(0)".
        clock.Manual().Advance(5s);
    });
    EXPECT_EQ(link.WriteSerial("(&S)", 1200), "(0)");
    EXPECT_TRUE(replied) << "the reply never reached the port";
    link.Close();
    ::close(controller);
}

}  // namespace
