// The port component over a real pseudo-terminal pair: the COM map names the
// device, received characters reach the window thread in receive events, the
// characters a handler leaves stay for the next event, and a peer that hangs
// up closes the port.
#include "platform/vcl/com_port.h"

#include "platform/serial/termios_port.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace platform::vcl {
namespace {

using namespace std::chrono_literals;

class ComPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pair.ok());
        env = std::make_unique<testing_support::ScopedEnv>("TRZ_COM7", pair.a());
        peer = ::open(pair.b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(peer, 0);
        port.Port = "COM7";
        port.AfterOpen = [this] { events += "open;"; };
        port.AfterClose = [this] { events += "close;"; };
    }
    void TearDown() override
    {
        port.Close();
        if (peer >= 0)
            ::close(peer);
    }
    void PeerSends(const std::string& text) { ASSERT_EQ(::write(peer, text.data(), text.size()), ssize_t(text.size())); }
    bool Wait(const std::function<bool()>& cond)
    {
        return testing_support::waitFor([&] {
            QCoreApplication::processEvents();
            return cond();
        }, 10s);
    }

    testing_support::PtyPair pair;
    std::unique_ptr<testing_support::ScopedEnv> env;
    int peer = -1;
    TComPort port{std::make_unique<serial::TermiosPort>()};
    std::string events;
};

TEST_F(ComPortTest, WritesAndReceivesOnTheWindowThread)
{
    std::string taken;
    port.OnRxChar = [&](int count) { taken += port.ReadStr(count); };
    ASSERT_TRUE(port.Open().ok());
    EXPECT_EQ(events, "open;");
    EXPECT_TRUE(port.WriteStr("(&S)").ok());
    std::string got;
    ASSERT_TRUE(testing_support::waitFor([&] {
        char c[8];
        const ssize_t n = ::read(peer, c, sizeof c);
        if (n > 0)
            got.append(c, std::size_t(n));
        return got.size() >= 4;
    }, 10s));
    EXPECT_EQ(got, "(&S)");
    PeerSends("(A)(B)");
    ASSERT_TRUE(Wait([&] { return taken.size() == 6; }));
    EXPECT_EQ(taken, "(A)(B)");
    port.Close();
    EXPECT_EQ(events, "open;close;");
}

TEST_F(ComPortTest, UnreadCharactersStayQueuedForTheNextEvent)
{
    std::vector<int> counts;
    port.OnRxChar = [&](int count) {
        counts.push_back(count);
        port.ReadStr(1);
    };
    ASSERT_TRUE(port.Open().ok());
    PeerSends("abc");
    ASSERT_TRUE(Wait([&] { return port.InputCount() == 2; }));
    PeerSends("d");
    ASSERT_TRUE(Wait([&] { return counts.size() >= 2 && port.InputCount() == 2; }));
    port.Unread("b");
    EXPECT_EQ(port.ReadStr(10), "bcd");
}

TEST_F(ComPortTest, PeerHangingUpClosesThePortAndSaysWhy)
{
    bool failed = false;
    port.OnError = [&](const Status&) { failed = true; };
    ASSERT_TRUE(port.Open().ok());
    pair.~PtyPair();
    new (&pair) testing_support::PtyPair();
    ASSERT_TRUE(Wait([&] { return failed; }));
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(events, "open;close;");
    EXPECT_EQ(port.WriteStr("x").code(), Status::NotOpen().code());
}

// A reply arriving while the window thread purges the buffers, as the
// managers do before each request: the purge may take the bytes between
// the watcher's wake-up and its read, and the port must stay open.
TEST_F(ComPortTest, APurgeRacingIncomingBytesLeavesThePortOpen)
{
    bool failed = false;
    port.OnError = [&](const Status&) { failed = true; };
    ASSERT_TRUE(port.Open().ok());
    for (int round = 0; round < 3000 && !failed; ++round) {
        PeerSends("(&A)");
        if (round % 2)
            std::this_thread::sleep_for(std::chrono::microseconds(round % 50));
        port.ClearBuffer(true, true);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(failed);
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(events, "open;");
    // The line still works both ways.
    std::string taken;
    port.OnRxChar = [&](int count) { taken += port.ReadStr(count); };
    port.ClearBuffer(true, true);
    PeerSends("(OK)");
    ASSERT_TRUE(Wait([&] { return taken.find("(OK)") != std::string::npos; }));
}

TEST(ComPortOpen, AnUnknownNameFailsAndNothingOpens)
{
    TComPort port{std::make_unique<serial::TermiosPort>()};
    bool opened = false;
    port.AfterOpen = [&] { opened = true; };
    port.Port = "LPT1";
    EXPECT_FALSE(port.Open().ok());
    EXPECT_FALSE(opened);
    EXPECT_FALSE(port.Connected());
}

}  // namespace
}  // namespace platform::vcl
