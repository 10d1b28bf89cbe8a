/*
 * Tests Link over a FakePort and a ManualClock: the failure counter and on-line state, the
 * exchange trace with its elapsed milliseconds, and what an empty command or a closed port does to
 * a TDataCom. The fixture maps COM1 through the TRZ_COM1 environment variable. Reply makes the
 * fake controller answer every write after 15 ms, or not at all for empty text.
 */
#include "dvq/transport/link.h"

#include "platform/serial/fake_port.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using dvq::link::Link;
using dvq::link::LinkTrace;
using dvq::link::TDataCom;
using platform::ManualClock;
using platform::serial::FakePort;

class LinkTest : public ::testing::Test {
protected:
    LinkTest() : port(clock), trace(clock), link(port, clock, trace, [] { return false; })
    {
        trace.Attach(this, nullptr, [this](const std::string& line) { exchangeLines.push_back(line); });
    }

    void OpenSerial()
    {
        testing_support::ScopedEnv map("TRZ_COM1", "/dev/fake-controller");
        ASSERT_EQ(link.Serial().Open("COM1"), "");
    }

    void Reply(const std::string& text)
    {
        port.onWrite([this, text](const FakePort::Bytes&) {
            if (!text.empty())
                port.queueInput(text, 15ms);
        });
    }

    ManualClock clock;
    FakePort port;
    LinkTrace trace;
    Link link;
    std::vector<std::string> exchangeLines;
};

TEST_F(LinkTest, FailureCounterFollowsTheRepliesAndStopsAt255)
{
    OpenSerial();
    EXPECT_FALSE(link.OnLine()) << "off line until the first reply";
    Reply("(0)");
    TDataCom poll{"(&V)", "", 1200};
    EXPECT_TRUE(link.Write(poll));
    EXPECT_EQ(link.Falhas(), 0);
    EXPECT_TRUE(link.OnLine());

    Reply("");
    for (int i = 1; i <= 4; ++i) {
        poll = {"(&V)", "", 1200};
        EXPECT_FALSE(link.Write(poll));
        EXPECT_TRUE(link.OnLine()) << i << " empty replies";
    }
    poll = {"(&V)", "", 1200};
    link.Write(poll);
    EXPECT_FALSE(link.OnLine()) << "five empty replies";
    // With a 1 ms time-out each write fails quickly. 300 failures would run past 255, and the
    // counter must stop there instead of wrapping.
    for (int i = 0; i < 300; ++i) {
        poll = {"(&V)", "", 1};
        link.Write(poll);
    }
    EXPECT_EQ(link.Falhas(), 255);
    EXPECT_FALSE(link.OnLine());

    // One good reply is enough to bring the link back on line, however many failures came before
    // it.
    Reply("(0)");
    poll = {"(&V)", "", 1200};
    EXPECT_TRUE(link.Write(poll));
    EXPECT_TRUE(link.OnLine());
}

TEST_F(LinkTest, TracesEveryExchangeWithItsMilliseconds)
{
    OpenSerial();
    Reply("(0)");
    TDataCom poll{"(&V)", "", 1200};
    link.Write(poll);
    // The 15 ms is the delay Reply gives queueInput, measured on the manual clock.
    EXPECT_EQ(poll.time, 15u);
    EXPECT_EQ(exchangeLines, (std::vector<std::string>{"Comando :(&V)", "Resposta:(0)T: 15"}));
}

TEST_F(LinkTest, AnEmptyCommandSendsNothingButIsTraced)
{
    OpenSerial();
    TDataCom empty{"", "", 1200};
    EXPECT_FALSE(link.Write(empty));
    EXPECT_TRUE(port.written().empty());
    EXPECT_EQ(exchangeLines.size(), 2u);
    // Nothing was exchanged, so Falhas still holds its starting value, the same value that keeps
    // the link off line before its first reply.
    EXPECT_EQ(link.Falhas(), Link::kFalhasForaDeLinha) << "no exchange, nothing counted";
}

TEST_F(LinkTest, WithNoLinkOpenAnOldReplyIsNotTakenForAnAnswer)
{
    OpenSerial();
    Reply("(0)");
    TDataCom poll{"(&V)", "", 1200};
    ASSERT_TRUE(link.Write(poll));
    link.Serial().Close();

    TDataCom stale{"(&S)", "(SLLLL)", 1200};
    EXPECT_FALSE(link.Write(stale));
    EXPECT_EQ(stale.response, "(SLLLL)") << "the caller clears the reply it tests";
    // The good reply set Falhas to 0, so the one failed write on the closed port makes it 1.
    EXPECT_EQ(link.Falhas(), 1);
}

}  // namespace
