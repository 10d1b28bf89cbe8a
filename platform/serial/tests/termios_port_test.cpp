// What only a real device path shows: the settings as the system's own tools
// see them, exclusive opening, and what a pseudo-terminal cannot do.
#include "platform/serial/termios_port.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace platform::serial;
using platform::Result;
using platform::Status;
using platform::StatusCode;
using namespace std::chrono_literals;

namespace {

class TermiosPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held in an optional so a test can destroy the pair and end the far side of the line.
        pair_.emplace();
        ASSERT_TRUE(pair_->ok()) << "socat did not create the pair";
        const Status s = port_.open(pair_->a());
        ASSERT_TRUE(s.ok()) << StatusText(s);
    }

    // The words of `stty -a` for our end, e.g. "cs7", "-parenb", "speed".
    std::string sttyReport() const
    {
        // The path is quoted for the shell, and stderr is merged so that stty's own errors appear
        // in the failure message.
        const std::string cmd = "stty -F '" + pair_->a() + "' -a 2>&1";
        std::string out;
        // If popen fails the report is empty, so every word check fails instead of the test
        // crashing.
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[512];
            while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
                out.append(buf, n);
            ::pclose(p);
        }
        return out;
    }
    bool sttyHas(const std::string& report, const std::string& word) const
    {
        // Splits on whitespace and strips a trailing ';'. For example, "speed 9600 baud;" gives
        // "speed", "9600" and "baud". The match is exact, so "parenb" never matches "-parenb".
        std::istringstream in(report);
        std::string w;
        while (in >> w) {
            if (!w.empty() && w.back() == ';')
                w.pop_back();
            if (w == word)
                return true;
        }
        return false;
    }

    // The far end of the line, read and written directly.
    int openPeer() const { return ::open(pair_->b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }

    // Reads the far end until `last` arrives; what came before it.
    static std::string readUntilByte(int peer, char last)
    {
        std::string got;
        // Waits up to 30 s. What came so far, possibly partial, is returned either way.
        testing_support::waitFor([&] {
            char buf[4096];
            const ssize_t n = ::read(peer, buf, sizeof buf);
            if (n > 0)
                got.append(buf, static_cast<std::size_t>(n));
            // The payloads place `last` only at their end, so seeing it last means everything has
            // arrived.
            return !got.empty() && got.back() == last;
        }, std::chrono::seconds(30));
        return got;
    }

    std::optional<testing_support::PtyPair> pair_;
    TermiosPort port_;
};

TEST_F(TermiosPortTest, SettingsAreWhatSttySees)
{
    struct Case {
        Settings settings;
        std::vector<std::string> words;
    };
    // A pseudo-terminal forces cs8 and -parenb whatever is asked (see the
    // next test); the parity kind still reaches it as parodd and cmspar.
    const Case cases[] = {
        {{},
         {"9600", "cs8", "-parenb", "-cstopb", "-crtscts", "-ixon", "-ixoff"}},
        {{.baudRate = 1200, .stopBits = StopBits::Two}, {"1200", "cstopb"}},
        {{.baudRate = 19200, .parity = Parity::Odd}, {"19200", "parodd", "-cmspar"}},
        {{.baudRate = 38400, .parity = Parity::Mark}, {"38400", "parodd", "cmspar"}},
        {{.baudRate = 57600, .parity = Parity::Space, .rtsCts = true}, {"57600", "-parodd", "cmspar", "crtscts"}},
        {{.baudRate = 115200, .xonXoffOutput = true, .xonXoffInput = true, .xonChar = 0x01, .xoffChar = 0x02},
         {"115200", "ixon", "ixoff", "start", "^A", "stop", "^B"}},
        {{.baudRate = 4800, .xonXoffOutput = true}, {"4800", "ixon", "-ixoff", "start", "^Q", "stop", "^S"}},
    };
    // A framing the pseudo-terminal refuses gives NotSupported, but the words that did apply are
    // still checked.
    for (const Case& c : cases) {
        const Status s = port_.applySettings(c.settings);
        ASSERT_TRUE(s.ok() || s.notSupported()) << StatusText(s);
        const std::string report = sttyReport();
        for (const auto& word : c.words)
            EXPECT_TRUE(sttyHas(report, word)) << "missing " << word << " in:\n" << report;
    }
}

TEST_F(TermiosPortTest, FramingTheDeviceRefusesIsNotSupportedAndTheRestApplies)
{
    // Seven data bits with even parity cannot be set on a pseudo-terminal. The call is
    // NotSupported, yet the baud rate and stop bits still take effect.
    const Settings wanted{.baudRate = 1200, .dataBits = 7, .parity = Parity::Even, .stopBits = StopBits::Two};
    const Status s = port_.applySettings(wanted);
    EXPECT_EQ(s.code(), StatusCode::NotSupported) << StatusText(s);
    const Settings got = port_.settings().value();
    EXPECT_EQ(got.dataBits, 8);
    EXPECT_EQ(got.parity, Parity::None);
    EXPECT_EQ(got.baudRate, 1200u);
    EXPECT_EQ(got.stopBits, StopBits::Two);
}

TEST_F(TermiosPortTest, RawModeLeavesBytesAlone)
{
    const std::string report = sttyReport();
    for (const char* word : {"-icanon", "-echo", "-isig", "-icrnl", "-opost", "-istrip", "-inpck", "clocal"})
        EXPECT_TRUE(sttyHas(report, word)) << "missing " << word << " in:\n" << report;
}

TEST_F(TermiosPortTest, RateWithoutConstantIsKeptExactly)
{
    // Each rate must read back exactly, not rounded to a nearby standard rate.
    for (std::uint32_t rate : {250000u, 14400u, 128000u, 31250u}) {
        ASSERT_TRUE(port_.applySettings({.baudRate = rate}).ok()) << rate;
        EXPECT_EQ(port_.settings().value().baudRate, rate);
    }
}

TEST_F(TermiosPortTest, SecondOpenOfTheSamePortIsBusy)
{
    TermiosPort second;
    const Status s = second.open(pair_->a());
    // Opening is exclusive: a second TermiosPort on the same path gets Busy, with the system's
    // text for EBUSY.
    EXPECT_EQ(s.code(), StatusCode::Busy);
    EXPECT_EQ(StatusText(s), "Device or resource busy");
    EXPECT_FALSE(second.isOpen());

    port_.close();
    // Closing the first port must lift the bar.
    EXPECT_TRUE(second.open(pair_->a()).ok()) << "the port stayed barred after close";
}

TEST_F(TermiosPortTest, OpenFailuresCarryTheSystemText)
{
    TermiosPort other;
    // A name in the pair's folder that does not exist gives SystemError carrying ENOENT.
    Status s = other.open(pair_->dir() + "/no-such-port");
    EXPECT_EQ(s.code(), StatusCode::SystemError);
    EXPECT_EQ(s.systemError(), ENOENT);
    EXPECT_EQ(StatusText(s), "No such file or directory");

    testing_support::TempDir dir;
    testing_support::writeFile(dir.file("plain"), "x");
    // A regular file is not a terminal. Only failure is required, and the port must stay closed.
    s = other.open(dir.file("plain"));
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(other.isOpen());
}

TEST_F(TermiosPortTest, APseudoTerminalHasNoModemLinesBreakOrCounters)
{
    // Eight calls, each of which the pseudo-terminal cannot honour.
    const Status statuses[] = {
        port_.setDtr(true), port_.setDtr(false), port_.setRts(true), port_.setRts(false),
        port_.modemLines().status(), port_.setBreak(true), port_.setBreak(false),
        port_.lineErrors().status(),
    };
    for (std::size_t i = 0; i < std::size(statuses); ++i)
        EXPECT_EQ(statuses[i].code(), StatusCode::NotSupported) << "call " << i << ": " << StatusText(statuses[i]);
    // The port is still fine afterwards.
    const std::uint8_t byte = 'z';
    EXPECT_EQ(port_.write({&byte, 1}).count, 1u);
}

TEST_F(TermiosPortTest, XoffHoldsOurOutputUntilXon)
{
    // While output is held, a write with a 100 ms total gives up with an ok status and takes
    // nothing.
    ASSERT_TRUE(port_.setXoff(true).ok());
    port_.setTimeouts({.writeTotalConstant = 100ms});
    const std::uint8_t bytes[] = {'h', 'e', 'l', 'd'};
    const Transfer held = port_.write(bytes);
    EXPECT_TRUE(held.status.ok());
    EXPECT_EQ(held.count, 0u) << "a write under XOFF claimed bytes";

    ASSERT_TRUE(port_.setXoff(false).ok());
    // After releasing the hold, the same four bytes go out.
    EXPECT_EQ(port_.write(bytes).count, 4u);
}

// A write that waits for a line that takes nothing (no time-out set) ends
// once its stop is signalled, with nothing sent.
TEST_F(TermiosPortTest, AWriteWaitingForRoomEndsWhenItsStopIsSignalled)
{
    ASSERT_TRUE(port_.setXoff(true).ok());
    WakeEvent stop;
    std::atomic<bool> done{false};
    Transfer t;
    const std::uint8_t bytes[] = {'h', 'e', 'l', 'd'};
    std::thread writer([&] {
        // No time-out is set, so under XOFF this write waits until its stop is signalled.
        t = port_.write(bytes, &stop);
        done = true;
    });
    stop.signal();
    // If the write never ends, waitFor gives up and the test goes on to release the line, so the
    // join cannot hang.
    EXPECT_TRUE(testing_support::waitFor([&] { return done.load(); }));
    ASSERT_TRUE(port_.setXoff(false).ok());  // a write still waiting goes on
    writer.join();
    // A stopped write reports ECANCELED, not ok with a short count.
    EXPECT_EQ(t.status.systemError(), ECANCELED) << StatusText(t.status);
    EXPECT_EQ(t.count, 0u);
}

TEST_F(TermiosPortTest, AWriteLargerThanTheBuffersWaitsForRoomAndLosesNothing)
{
    const int peer = openPeer();
    ASSERT_GE(peer, 0);
    // 300000 bytes cycling through 23 letters, A to W, so a dropped or reordered chunk shows in
    // the comparison. 'Z' never occurs except as the final byte.
    std::string payload(300000, 'A');
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>('A' + i % 23);
    payload.back() = 'Z';
    Transfer t;
    // The write blocks until the peer has drained enough, so it runs on its own thread while this
    // thread reads.
    std::thread writer([&] {
        t = port_.write({reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()});
    });
    const std::string got = readUntilByte(peer, 'Z');
    writer.join();
    EXPECT_TRUE(t.status.ok()) << StatusText(t.status);
    EXPECT_EQ(t.count, payload.size());
    EXPECT_TRUE(got == payload) << "received " << got.size() << " of " << payload.size();
    ::close(peer);
}

TEST_F(TermiosPortTest, AWriteThatTimesOutCountsExactlyWhatWent)
{
    const int peer = openPeer();
    ASSERT_GE(peer, 0);
    // Nobody reads: the buffers along the line fill and the write gives up.
    const std::string payload(4 << 20, 'A');
    port_.setTimeouts({.writeTotalConstant = 300ms});
    const Transfer t = port_.write({reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()});
    // Giving up at the limit is not an error: the status is ok and the count is short.
    EXPECT_TRUE(t.status.ok()) << StatusText(t.status);
    ASSERT_LT(t.count, payload.size());

    // A marker after it: everything before the marker is what the write took.
    port_.setTimeouts({});
    std::thread marker([&] {
        const std::uint8_t z = 'Z';
        port_.write({&z, 1});
    });
    const std::string got = readUntilByte(peer, 'Z');
    marker.join();
    // Everything before 'Z' is what the timed-out write took, so its count must be exactly
    // got.size() − 1.
    EXPECT_EQ(got.size(), t.count + 1);
    ::close(peer);
}

TEST_F(TermiosPortTest, AHungUpLineIsAnErrorNotATimeout)
{
    // Destroying the pair ends socat, so the 5 s read must end with an error rather than an ok
    // status and zero bytes.
    pair_.reset();  // socat ends: the far side of our line is gone
    std::uint8_t buf[4];
    port_.setTimeouts({.readTotalConstant = 5000ms});
    const Transfer t = port_.read(buf);
    EXPECT_FALSE(t.status.ok());
    EXPECT_EQ(t.count, 0u);
}

}  // namespace
