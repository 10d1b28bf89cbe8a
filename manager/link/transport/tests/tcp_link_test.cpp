#include "dvq/transport/tcp_link.h"

#include "platform/net/tcp_server.h"
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using dvq::link::LinkTrace;
using dvq::link::TcpLink;
using platform::net::TcpConnection;
using platform::net::TcpServer;

// The link against a peer of the test's own on 127.0.0.1.
class TcpLinkTest : public ::testing::Test {
protected:
    TcpLinkTest() : trace(clock), link(trace)
    {
        trace.Attach(this, [this](const std::string& line) { methodLines.push_back(line); }, nullptr);
        EXPECT_TRUE(server.Listen("127.0.0.1", 0).ok());
        EXPECT_TRUE(link.Connect("127.0.0.1", server.LocalPort(), 10s).ok());
        auto accepted = server.Accept(10s);
        EXPECT_TRUE(accepted.status().ok());
        peer = std::move(accepted.value());
    }

    // The peer reads one command line and answers it with reply.
    std::thread AnswerNextLine(std::string reply)
    {
        // commandLines has no lock, so each answering thread is joined before the test reads the
        // vector or starts the next case.
        return std::thread([this, reply] {
            const auto line = peer.ReadUntil('\n', 10s);
            commandLines.push_back(line.data);
            peer.WriteAll(reply, 10s);
        });
    }

    platform::ManualClock clock;
    LinkTrace trace;
    TcpLink link;
    TcpServer server;
    TcpConnection peer;
    std::vector<std::string> methodLines;
    std::vector<std::string> commandLines;
};

TEST_F(TcpLinkTest, SendsTheCommandAsALineAndEndsTheReplyWithOneParenthesis)
{
    struct Case {
        const char* name;
        std::string sent;
        std::string reply;
    };
    const Case cases[] = {
        {"plain", "(0)", "(0)"},
        {"line end after the reply", "(0)\r\n", "(0)"},
        {"line end before the reply", "\r\n(TG9900012345AB)", "(TG9900012345AB)"},
        {"junk without a frame", "xyz)", ""},
    };
    for (const Case& c : cases) {
        std::thread answer = AnswerNextLine(c.sent);
        EXPECT_EQ(link.WriteLan("(&V)", 5000), c.reply) << c.name;
        answer.join();
    }
    // The peer reads up to "\n", so the "\r" it keeps shows the command went out ending in CR LF.
    EXPECT_EQ(commandLines.front(), "(&V)\r");
}

TEST_F(TcpLinkTest, AReplyThatCameTooLateIsTracedAsJunkAndNotTakenForTheNext)
{
    struct Case {
        const char* name;
        std::string late;
        std::string traced;
    };
    const Case cases[] = {
        {"whole late reply", "(SLATE)", "(SLATE"},
        {"late reply without its end", "(SLA", "(SLA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::thread silent([this] { commandLines.push_back(peer.ReadUntil('\n', 10s).data); });
        // The peer stays silent, so the 50 ms exchange times out with no reply and the connection
        // stays up.
        EXPECT_EQ(link.WriteLan("(&S)", 50), "");
        silent.join();
        // The late reply arrives after its exchange gave up. The next WriteLan's 1 ms read of
        // leftovers has to pick it up and trace it.
        ASSERT_TRUE(peer.WriteAll(c.late, 10s).ok());

        std::thread answer = AnswerNextLine("(TG9900012345AB)");
        EXPECT_EQ(link.WriteLan("(&T99N3A)", 5000), "(TG9900012345AB)");
        answer.join();
        ASSERT_FALSE(methodLines.empty());
        // The comparison starts at " - " to skip the timestamp. A whole late reply is traced
        // without its ")" because the read stopped at it.
        EXPECT_EQ(methodLines.back().substr(methodLines.back().find(" - ")), " - Lixo In : " + c.traced);
    }
}

}  // namespace
