// The engine on a real line: a pseudo-terminal pair, one end reached through
// the COM map as "COM5", the other held by the test as the peer.
#include "engine_fixture.h"
#include "platform/serial/termios_port.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

namespace analyzer {
namespace {

using testing::DocumentBytes;
using testing::EngineFixture;
using Bytes = std::vector<std::uint8_t>;

// Copies the characters of text byte for byte, so string literals can be compared directly with
// document and peer bytes.
Bytes ToBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// Members are built in declaration order, so config_ exists before configDir_ uses its path and
// pair_ exists before com5_ maps "COM5" to its end a; both are in place before the engine fixture
// f_ is built last.
class SerialLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pair_.ok());
        // The test holds end b of the pair as the peer; a failed assertion here stops the test
        // before its body runs.
        ASSERT_TRUE(peer_.open(pair_.b()).ok());
    }
    void TearDown() override { peer_.close(); }

    // A short write fails the test; as a fatal assertion in a void helper, it returns only from
    // this helper.
    void PeerSend(const Bytes& bytes) { ASSERT_EQ(peer_.write(bytes).count, bytes.size()); }
    Bytes PeerReceive(std::size_t n)
    {
        Bytes got;
        // got lives outside the lambda, so each call appends whatever the peer has and the result
        // may hold more than n bytes.
        testing_support::waitFor([&] {
            std::uint8_t buffer[4096];
            const auto t = peer_.readAvailable(buffer);
            got.insert(got.end(), buffer, buffer + t.count);
            return got.size() >= n;
        });
        return got;
    }

    testing_support::TempDir config_;
    testing_support::ScopedEnv configDir_{"TRZ_CONFIG_DIR", config_.path()};
    testing_support::PtyPair pair_;
    testing_support::ScopedEnv com5_{"TRZ_COM5", pair_.a()};
    platform::serial::TermiosPort peer_;
    // Each time the engine asks for a port it gets a fresh TermiosPort, opened on the device that
    // COM5 maps to.
    EngineFixture f_{[] { return std::make_shared<platform::serial::TermiosPort>(); }};
};

TEST_F(SerialLine, BothDirectionsReachTheDocumentInOrderWithTheirDirection)
{
    // OnConnect toggles: this call connects and the later call disconnects.
    f_.engine.OnConnect();
    ASSERT_TRUE(f_.engine.IsConnected()) << ::testing::PrintToString(f_.frame.reports());
    CTrzDoc& doc = *f_.frame.docs[0];

    PeerSend(ToBytes("ping"));
    ASSERT_TRUE(f_.pumpUntil([&] { return doc.GetData().GetCount() == 4; }));
    // frame.selected is what SendSelectedData sends; the sent bytes also land in the document,
    // taking its count from 4 to 8.
    f_.frame.selected = ToBytes("pong");
    f_.engine.SendSelectedData();
    EXPECT_EQ(PeerReceive(4), ToBytes("pong"));
    ASSERT_TRUE(f_.pumpUntil([&] { return doc.GetData().GetCount() == 8; }));
    PeerSend(ToBytes("!"));
    ASSERT_TRUE(f_.pumpUntil([&] { return doc.GetData().GetCount() == 9; }));

    std::vector<DataAttr> attrs;
    EXPECT_EQ(DocumentBytes(doc, &attrs), ToBytes("pingpong!"));
    // Received bytes carry attribute 0 and sent bytes ATTR_SENT, each in the order it reached the
    // document.
    EXPECT_EQ(attrs, (std::vector<DataAttr>{0, 0, 0, 0, ATTR_SENT, ATTR_SENT, ATTR_SENT, ATTR_SENT, 0}));

    f_.engine.OnConnect();
    EXPECT_FALSE(f_.engine.IsConnected());
    // A clean disconnect leaves nothing in the report list.
    EXPECT_TRUE(f_.frame.reports().empty()) << ::testing::PrintToString(f_.frame.reports());
}

TEST_F(SerialLine, TheDocumentFillsToItsLimitAndEndsTheConnectionOnce)
{
    // The peer sends 3000 bytes, three runs of 1000 'a', 'b' and 'c', against a limit of 1000, so
    // the limit is crossed mid-stream.
    f_.storeOptions.maxDocumentSize = 1000;
    f_.engine.OnConnect();
    ASSERT_TRUE(f_.engine.IsConnected());
    CTrzDoc& doc = *f_.frame.docs[0];
    for (int i = 0; i < 3; ++i)
        PeerSend(Bytes(1000, static_cast<std::uint8_t>('a' + i)));
    ASSERT_TRUE(f_.pumpUntil([&] { return !f_.engine.IsConnected(); }));
    // The full-buffer dialog comes through a posted message, so it is pumped before the dialog
    // list is checked.
    f_.messages.Pump();
    EXPECT_EQ(doc.GetData().GetCount(), 1000);
    EXPECT_EQ(f_.dialogs.messages(), std::vector<std::string>{"Document buffer is full."});
    EXPECT_FALSE(doc.IsConnected());
}

TEST_F(SerialLine, APortThatIsAlreadyInUseIsNotOpened)
{
    platform::serial::TermiosPort other;
    // A second port takes end a first, so the engine's own open fails; the report names COM5, not
    // the device path.
    ASSERT_TRUE(other.open(pair_.a()).ok());
    f_.engine.OnConnect();
    EXPECT_FALSE(f_.engine.IsConnected());
    EXPECT_EQ(f_.frame.reports(), std::vector<std::string>{"Can not open port COM5"});
}

TEST_F(SerialLine, TypedCharactersReachThePeerAndTheDocumentOnce)
{
    f_.engine.OnConnect();
    ASSERT_TRUE(f_.engine.IsConnected()) << ::testing::PrintToString(f_.frame.reports());
    CTrzDoc& doc = *f_.frame.docs[0];
    for (const char c : std::string("AT\r"))
        EXPECT_EQ(f_.engine.SendTypedByte(static_cast<std::uint8_t>(c)), CaptureEngine::TypedEcho::Line);
    EXPECT_EQ(PeerReceive(3), ToBytes("AT\r"));
    ASSERT_TRUE(f_.pumpUntil([&] { return doc.GetData().GetCount() == 3; }));
    PeerSend(ToBytes("OK"));
    ASSERT_TRUE(f_.pumpUntil([&] { return doc.GetData().GetCount() == 5; }));
    std::vector<DataAttr> attrs;
    EXPECT_EQ(DocumentBytes(doc, &attrs), ToBytes("AT\rOK"));
    EXPECT_EQ(attrs, (std::vector<DataAttr>{ATTR_SENT, ATTR_SENT, ATTR_SENT, 0, 0}));
    f_.engine.OnConnect();
}

TEST_F(SerialLine, ALineWhoseFarEndIsGoneEndsTheConnectionWithOneReport)
{
    f_.engine.OnConnect();
    ASSERT_TRUE(f_.engine.IsConnected());
    f_.frame.selected = ToBytes("x");
    // Repeated sending of "x" is running when the line dies, so its timer must stop as well.
    f_.engine.StartRepeatedSending();

    // The cable is pulled: the pair's far end goes away for good.
    peer_.close();
    // Ending the pair's process removes the far end for good, not just the peer's handle.
    ASSERT_EQ(::kill(pair_.pid(), SIGTERM), 0);
    // The test has no timer loop, so it fires both timers itself until the engine notices the lost
    // line.
    ASSERT_TRUE(f_.pumpUntil([&] {
        f_.engine.OnTimer(TIMER_POLL);
        f_.engine.OnTimer(TIMER_REPEAT_SEND);
        return !f_.engine.IsConnected();
    }));
    // Further ticks of the poll find nothing more to say.
    for (int i = 0; i < 20; ++i) {
        f_.messages.Pump();
        f_.engine.OnTimer(TIMER_POLL);
    }
    EXPECT_EQ(f_.frame.reports(), std::vector<std::string>{"Program error   -   Input/output error"});
    EXPECT_FALSE(f_.engine.IsSendingRepeatedly());
    EXPECT_FALSE(f_.engine.HasOpenPort());
    EXPECT_FALSE(f_.frame.docs[0]->IsConnected());
}

}  // namespace
}  // namespace analyzer
