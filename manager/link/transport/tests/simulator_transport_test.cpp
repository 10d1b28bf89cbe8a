// The link against the controller simulator, over TCP on 127.0.0.1 and over
// its pseudo-terminal reached through the COM map, once per fault switch.
#include "dvq/transport/link.h"

#include "simulator.h"

#include "dvq/protocol/frame.h"
#include "platform/serial/termios_port.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using dvq::link::Link;
using dvq::link::LinkTrace;
using dvq::link::TDataCom;
using dvq::link::testing::Simulator;

// Each test below runs once over TCP to the simulator's port and once over its pseudo-terminal.
enum class Medium { Tcp, Serial };

class SimulatorTransportTest : public ::testing::TestWithParam<Medium> {
protected:
    // The real system clock is used because the simulator answers in real time.
    SimulatorTransportTest() : link(port, platform::SystemClock::Instance(), trace, [] { return false; }) {}

    // Starts the simulator with these faults and opens the link to it.
    void Start(const std::string& faults) { StartScenario("{\"faults\": " + faults + "}"); }

    void StartScenario(const std::string& scenario)
    {
        simulator = std::make_unique<Simulator>(scenario);
        ASSERT_TRUE(simulator->ok()) << simulator->error();
        if (GetParam() == Medium::Tcp) {
            const auto status = link.Tcp().Connect("127.0.0.1", simulator->port(), std::chrono::seconds(10));
            ASSERT_TRUE(status.ok()) << StatusText(status);
        } else {
            // The mapping is needed only while Open resolves COM7.
            testing_support::ScopedEnv map("TRZ_COM7", simulator->ptyLink());
            ASSERT_EQ(link.Serial().Open("COM7"), "");
        }
        ASSERT_TRUE(link.IsOpen());
    }

    // The response is returned whether or not Write succeeded, so a failed exchange reads as an
    // empty string here.
    std::string Exchange(const std::string& command, std::uint32_t timeout = 3000)
    {
        TDataCom exchange{command, "", timeout};
        link.Write(exchange);
        return exchange.response;
    }

    platform::serial::TermiosPort port;
    LinkTrace trace;
    Link link;
    std::unique_ptr<Simulator> simulator;
};

// A full status reply is 51 characters: "(S", its body and a closing ")".
bool IsStatusReply(const std::string& reply)
{
    return reply.size() == 51 && reply.rfind("(S", 0) == 0 && reply.back() == ')';
}

TEST_P(SimulatorTransportTest, NoFaultGivesTheWholeReply)
{
    ASSERT_NO_FATAL_FAILURE(Start("{}"));
    const std::string status = Exchange("(&S)");
    EXPECT_TRUE(IsStatusReply(status)) << status;
    EXPECT_TRUE(link.OnLine());
    const std::string serial = Exchange("(&T99N3A)");
    // The serial number reply is 16 characters long, and its checksum must check out.
    EXPECT_EQ(serial.size(), 16u) << serial;
    EXPECT_TRUE(dvq::protocol::ValidaChecksum(serial)) << serial;
}

TEST_P(SimulatorTransportTest, CrLfAfterEveryReplyDoesNotSpoilTheNext)
{
    ASSERT_NO_FATAL_FAILURE(Start("{\"crlf\": true}"));
    for (int i = 0; i < 3; ++i) {
        const std::string status = Exchange("(&S)");
        EXPECT_TRUE(IsStatusReply(status)) << i << ": " << status;
    }
}

TEST_P(SimulatorTransportTest, JunkBeforeTheReplyIsDropped)
{
    ASSERT_NO_FATAL_FAILURE(Start("{\"junk\": \"#junk\\r\\n\"}"));
    EXPECT_TRUE(IsStatusReply(Exchange("(&S)")));
    EXPECT_TRUE(IsStatusReply(Exchange("(&S)")));
}

TEST_P(SimulatorTransportTest, ALateReplyWithinTheTimeOutIsTakenAndOneAfterItIsNot)
{
    ASSERT_NO_FATAL_FAILURE(Start("{\"delay_ms\": 400}"));
    TDataCom exchange{"(&S)", "", 3000};
    EXPECT_TRUE(link.Write(exchange));
    EXPECT_TRUE(IsStatusReply(exchange.response));
    // The 350 ms floor leaves some slack under the simulator's 400 ms delay.
    EXPECT_GE(exchange.time, 350u);

    TDataCom tooShort{"(&S)", "", 100};
    // A 100 ms time-out ends before the 400 ms delay is up. A time-out does not close the link.
    EXPECT_FALSE(link.Write(tooShort));
    EXPECT_EQ(tooShort.response, "");
    EXPECT_TRUE(link.IsOpen());
}

TEST_P(SimulatorTransportTest, ASilentControllerTakesTheLinkOffLine)
{
    ASSERT_NO_FATAL_FAILURE(Start("{\"silent\": true}"));
    // Exactly kFalhasForaDeLinha empty replies take the link off line, while the port or socket
    // stays open.
    for (int i = 0; i < Link::kFalhasForaDeLinha; ++i)
        EXPECT_EQ(Exchange("(&S)", 300), "");
    EXPECT_FALSE(link.OnLine());
    EXPECT_TRUE(link.IsOpen());
}

// Nothing but the time-out ends these exchanges; a generous one, so that
// whatever a slow simulator on a loaded machine sends is in before it.
constexpr std::uint32_t kAteOFim = 3000;

TEST_P(SimulatorTransportTest, AReplyWithoutItsEndComesAsFarAsItCameOnlyOnTheSerialPort)
{
    ASSERT_NO_FATAL_FAILURE(Start("{\"no_close\": true}"));
    const std::string reply = Exchange("(&S)", kAteOFim);
    // The serial read returns the buffer as far as it got: 50 of the 51 characters, with no ")".
    // The TCP read times out waiting for ")" and gives nothing.
    if (GetParam() == Medium::Serial)
        EXPECT_EQ(reply.size(), 50u) << reply;
    else
        EXPECT_EQ(reply, "") << "a line without its \")\" is no reply";
}

TEST_P(SimulatorTransportTest, AClosedConnectionClosesTheLinkWithoutBlocking)
{
    ASSERT_NO_FATAL_FAILURE(Start("{\"close_after\": 2}"));
    EXPECT_TRUE(IsStatusReply(Exchange("(&S)")));
    const std::string second = Exchange("(&S)", 3000);
    // Over TCP the peer's close fails the read, which disconnects the link. Later exchanges then
    // send nothing.
    if (GetParam() == Medium::Tcp) {
        EXPECT_EQ(second, "");
        EXPECT_FALSE(link.IsOpen()) << "the link shows closed";
        EXPECT_EQ(Exchange("(&S)"), "") << "a closed link sends nothing";
    } else {
        EXPECT_TRUE(IsStatusReply(second)) << "the pseudo-terminal is never closed";
    }
}

TEST_P(SimulatorTransportTest, ARecordWithABadChecksumIsCarriedAsItCame)
{
    ASSERT_NO_FATAL_FAILURE(Start("{\"bad_record_checksum\": true}"));
    // The transport hands the record over unchanged; its reader decides.
    const std::string record = Exchange(dvq::protocol::AdicionaCheck("&LR0000"));
    // A record reply is 52 characters and is passed on even though its checksum is bad.
    EXPECT_EQ(record.size(), 52u) << record;
}

TEST_P(SimulatorTransportTest, TheConfigurationRunGivesEveryFrame)
{
    // Over TCP the frames come with a line end each, as some controllers send them.
    const std::string faults = GetParam() == Medium::Tcp ? R"({"crlf": true})" : "{}";
    ASSERT_NO_FATAL_FAILURE(
        StartScenario(R"({"channels": [{"channel": 1}, {"channel": 2, "brand": "G"}], "faults": )" + faults + "}"));
    std::vector<std::string> frames;
    auto sink = [&](const std::string& frame) { frames.push_back(frame); };
    // Each medium has its own configuration call, and both must give one frame per channel.
    if (GetParam() == Medium::Tcp)
        link.Tcp().WriteConfigLan("(&R)", kAteOFim, sink);
    else
        link.Serial().WriteConfigSerial("(&R)", kAteOFim, sink);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].substr(0, 5), "(C01W");
    EXPECT_EQ(frames[1].substr(0, 5), "(C02G");
}

INSTANTIATE_TEST_SUITE_P(Media, SimulatorTransportTest, ::testing::Values(Medium::Tcp, Medium::Serial),
                         [](const auto& info) { return info.param == Medium::Tcp ? "Tcp" : "Serial"; });

}  // namespace
