// Connecting, sending and capturing with "Type" 1, the TCP/UDP link, against
// real loopback peers; the test takes the user-interface thread's turns.
#include "analyzer/capture/capture_engine.h"
#include "analyzer/document/trz_doc.h"
#include "engine_fixture.h"
#include "loopback_peer.h"
#include "polling_socket_watcher.h"

#include <gtest/gtest.h>

namespace analyzer {
namespace {

using testing::DocumentBytes;

// Turns text into the byte vector form used for the selected data and for comparing document
// contents.
std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Returns a port the system gave to a probe socket that does not outlive the call; tests use it
// either as a port where nothing listens or as a local port the engine may bind.
std::uint16_t FreePort()
{
    loopback::Fd probe = loopback::boundSocket(SOCK_STREAM, -1);
    return loopback::portOf(probe.get());
}

// An engine fixture set to the TCP/UDP link type, whose socket events come only from the polling
// watcher when a test turns it.
struct LinkEngine {
    LinkEngine()
    {
        f.options.type = TYPE_ETHERNET;
        f.frame.active = nullptr;
    }

    // Each poll of the fixture's pump first lets the watcher dispatch ready sockets and then
    // checks the condition, so link events happen only inside this wait; the result is the pump's
    // own.
    template <class Cond>
    bool turnUntil(Cond cond)
    {
        return f.pumpUntil([&] {
            watcher.Turn();
            return cond();
        });
    }

    // F4 towards a listener that gives no answer: the link is connecting.
    bool connectTo(const loopback::StalledListener& silent)
    {
        // The engine reads its connect target from the options at F4, so the port must be set
        // before the call.
        f.options.ethernet.remotePort = silent.port();
        f.engine.OnConnect();
        // True only when the listener really is full and the engine is still connecting; callers
        // assert this so that a connect the system answered at once fails the setup instead of
        // testing the wrong state.
        return silent.full && f.engine.IsConnecting();
    }

    // Declared before the fixture, which is built with its address; members are initialised in
    // declaration order.
    testing::PollingSocketWatcher watcher;
    // The 5000 ms here is the span the time-limit tests advance the clock by to end a connect with
    // no answer.
    testing::EngineFixture f{[] { return nullptr; }, std::chrono::milliseconds(5000), &watcher};
};

TEST(EthernetConnect, AsClientCapturesWhatComesAndShowsWhatIsSentOnce)
{
    LinkEngine e;
    loopback::Fd listener = loopback::boundSocket(SOCK_STREAM, 5);
    e.f.options.ethernet.remotePort = loopback::portOf(listener.get());
    e.f.engine.OnConnect();
    ASSERT_TRUE(e.f.engine.IsConnected());
    ASSERT_EQ(e.f.frame.docs.size(), 1u);
    CTrzDoc& doc = *e.f.frame.docs[0];
    EXPECT_TRUE(doc.IsConnected());
    // The connect to a listening socket completes in the backlog, so the engine is connected
    // before the host accepts.
    loopback::Fd host = loopback::acceptOne(listener);

    ASSERT_TRUE(loopback::sendPieces(host, {"hello"}));
    // Received bytes reach the document only through watcher turns, hence the wait on its count of
    // 5.
    ASSERT_TRUE(e.turnUntil([&] { return doc.GetData().GetCount() == 5; }));
    e.f.frame.selected = Bytes("ok");
    e.f.engine.SendSelectedData();
    EXPECT_EQ(loopback::receive(host, 2), "ok");
    // Pumping the posted messages is what puts the sent bytes in the document: five received bytes
    // with attribute 0, then the two sent ones marked ATTR_SENT.
    e.f.messages.Pump();
    std::vector<DataAttr> attrs;
    EXPECT_EQ(DocumentBytes(doc, &attrs), Bytes("hellook"));
    EXPECT_EQ(attrs, (std::vector<DataAttr>{0, 0, 0, 0, 0, ATTR_SENT, ATTR_SENT}));

    // A second F4 while connected disconnects; the host then reads end of stream, shown as an
    // empty string.
    e.f.engine.OnConnect();
    EXPECT_FALSE(e.f.engine.IsConnected());
    EXPECT_FALSE(doc.IsConnected());
    EXPECT_EQ(loopback::receive(host, 1), "") << "the link is closed";
}

TEST(EthernetConnect, AServerWithThreeClientsSendsToAllAndShowsTheMessageOnce)
{
    LinkEngine e;
    e.f.options.ethernet.serverClient = "Server";
    e.f.options.ethernet.localPort = FreePort();
    e.f.engine.OnConnect();
    ASSERT_TRUE(e.f.engine.IsConnected());
    CTrzDoc& doc = *e.f.frame.docs[0];
    std::vector<loopback::Fd> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(loopback::connectTo(e.f.options.ethernet.localPort));
        // The watcher holds the listener plus one socket per accepted client, so after the third
        // client it counts four.
        ASSERT_TRUE(e.turnUntil([&] { return e.watcher.count() == clients.size() + 1; }));
    }
    e.f.frame.selected = Bytes("to all");
    e.f.engine.SendSelectedData();
    for (auto& c : clients)
        EXPECT_EQ(loopback::receive(c, 6), "to all");
    e.f.messages.Pump();
    // Sent to three clients, the message still appears in the document once.
    EXPECT_EQ(DocumentBytes(doc), Bytes("to all"));
}

TEST(EthernetConnect, ARefusedConnectLeavesTheProgramDisconnectedWithTheSystemText)
{
    LinkEngine e;
    e.f.options.ethernet.remotePort = FreePort();
    e.f.engine.OnConnect();
    // The refusal can arrive through the watcher, so the wait turns it until the engine is no
    // longer connected.
    ASSERT_TRUE(e.turnUntil([&] { return !e.f.engine.IsConnected(); }));
    // The poll tick is where the document's connected state follows the engine's.
    e.f.engine.OnTimer(TIMER_POLL);
    // An empty document list counts as not connected.
    EXPECT_FALSE(e.f.frame.docs.empty() ? false : e.f.frame.docs[0]->IsConnected());
    ASSERT_EQ(e.f.dialogs.messages().size(), 1u);
    EXPECT_NE(e.f.dialogs.messages()[0].find("refused"), std::string::npos) << e.f.dialogs.messages()[0];
}

TEST(EthernetConnect, TheHostEndingTheLinkDisconnectsTheDocumentAtTheNextTick)
{
    LinkEngine e;
    loopback::Fd listener = loopback::boundSocket(SOCK_STREAM, 5);
    e.f.options.ethernet.remotePort = loopback::portOf(listener.get());
    e.f.engine.OnConnect();
    CTrzDoc& doc = *e.f.frame.docs[0];
    loopback::Fd host = loopback::acceptOne(listener);
    // The host closes right after accepting; the engine learns of it on a watcher turn and shows
    // the termination message.
    host.close();
    ASSERT_TRUE(e.turnUntil([&] { return !e.f.engine.IsConnected(); }));
    EXPECT_EQ(e.f.dialogs.messages(), std::vector<std::string>{"Connection was terminated by host."});
    e.f.engine.OnTimer(TIMER_POLL);
    EXPECT_FALSE(doc.IsConnected());

    // The listener still has backlog room, so a new F4 connects at once.
    e.f.engine.OnConnect();
    EXPECT_TRUE(e.f.engine.IsConnected()) << "F4 connects again";
}

TEST(EthernetConnect, AConnectWithNoAnswerIsConnectingUntilItsTimeLimitEndsItAtATick)
{
    LinkEngine e;
    loopback::StalledListener silent;
    ASSERT_TRUE(e.connectTo(silent));
    // While connecting the engine reports itself connected, which is why F4 would end the attempt
    // rather than start one.
    EXPECT_TRUE(e.f.engine.IsConnected()) << "F4 now ends the attempt";
    CTrzDoc& doc = *e.f.frame.docs[0];
    const int refreshes = e.f.frame.connectionRefreshes;

    // Advancing by the fixture's full 5000 ms reaches the time limit; the poll tick ends the
    // attempt, refreshes the connection display and shows the timeout message.
    e.f.clock.Advance(std::chrono::milliseconds(5000));
    e.f.engine.OnTimer(TIMER_POLL);
    EXPECT_FALSE(e.f.engine.IsConnecting());
    EXPECT_FALSE(e.f.engine.IsConnected());
    EXPECT_FALSE(doc.IsConnected());
    EXPECT_GT(e.f.frame.connectionRefreshes, refreshes);
    EXPECT_EQ(e.f.dialogs.messages(), std::vector<std::string>{"Connection timed out"});
}

TEST(EthernetConnect, ConnectAgainWhileConnectingGivesUpQuietly)
{
    LinkEngine e;
    loopback::StalledListener silent;
    ASSERT_TRUE(e.connectTo(silent));
    // F4 during the attempt cancels it: no socket stays in the watcher, and after the time limit
    // passes no message appears.
    e.f.engine.OnConnect();
    EXPECT_FALSE(e.f.engine.IsConnecting());
    EXPECT_FALSE(e.f.engine.IsConnected());
    EXPECT_FALSE(e.f.frame.docs[0]->IsConnected());
    EXPECT_EQ(e.watcher.count(), 0u);
    e.f.clock.Advance(std::chrono::milliseconds(5000));
    e.f.engine.OnTimer(TIMER_POLL);
    EXPECT_TRUE(e.f.dialogs.messages().empty());
}

TEST(EthernetSend, WhereTheSelectedMessageGoesByTypeAndRole)
{
    // Only the serial type puts the message on the transmit queue; only TCP/UDP link types reach a
    // peer; monitor types do neither and show no message.
    const struct {
        int type;
        const char* role;
        bool queued;    // on the transmit queue, for the serial writer
        bool linkPeer;  // received by the link's peer
    } cases[] = {
        {TYPE_SERIAL, "Client", true, false},
        {TYPE_ETHERNET, "Client", false, true},
        {TYPE_ETHERNET, "Server", false, true},
        {TYPE_MONITOR, "Client", false, false},
        {TYPE_INTERNAL_MONITOR, "Server", false, false},
        {TYPE_EXTERNAL_MONITOR, "Client", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.role);
        LinkEngine e;
        e.f.options.type = c.type;
        e.f.options.ethernet.serverClient = c.role;
        loopback::Fd listener = loopback::boundSocket(SOCK_STREAM, 5);
        loopback::Fd peer;
        if (c.type == TYPE_ETHERNET) {
            if (std::string(c.role) == "Client") {
                e.f.options.ethernet.remotePort = loopback::portOf(listener.get());
                e.f.engine.OnConnect();
                peer = loopback::acceptOne(listener);
            } else {
                e.f.options.ethernet.localPort = FreePort();
                e.f.engine.OnConnect();
                peer = loopback::connectTo(e.f.options.ethernet.localPort);
                // Listener plus the one accepted client makes two sockets in the watcher.
                ASSERT_TRUE(e.turnUntil([&] { return e.watcher.count() == 2; }));
            }
            // Sending waits until the connect has finished, so the message goes straight out
            // rather than after it.
            ASSERT_TRUE(e.turnUntil([&] { return !e.f.engine.IsConnecting(); }));
        }
        e.f.frame.selected = Bytes("msg");
        e.f.engine.SendSelectedData();

        std::uint8_t buffer[kTransmitPieceSize];
        std::uint32_t length = 0;
        DataAttr attribute = 0;
        Timestamp time = 0;
        // A length of 0 from the queue means nothing was queued for the serial writer.
        e.f.state.transmitQueue.Get(buffer, kTransmitPieceSize, length, attribute, time);
        EXPECT_EQ(length, c.queued ? 3u : 0u);
        if (c.linkPeer) {
            std::string got;
            ASSERT_TRUE(e.turnUntil([&] {
                char b[16];
                // MSG_DONTWAIT keeps each poll from blocking; bytes are collected across turns
                // until all three have arrived.
                const ssize_t n = ::recv(peer.get(), b, sizeof b, MSG_DONTWAIT);
                if (n > 0)
                    got.append(b, static_cast<std::size_t>(n));
                return got.size() >= 3;
            }));
            EXPECT_EQ(got, "msg");
            e.f.messages.Pump();
            EXPECT_EQ(DocumentBytes(*e.f.frame.docs.at(0)), Bytes("msg")) << "shown once, as sent";
        }
        EXPECT_TRUE(e.f.dialogs.messages().empty());
    }
}

TEST(EthernetSend, ABadAddressSendsNothingAndShowsNothingAsSent)
{
    LinkEngine e;
    e.f.options.ethernet.protocol = "UDP";
    // A local port of 0 lets the system pick one; the bad address is set only after connecting, so
    // only the sends see it.
    e.f.options.ethernet.localPort = 0;
    e.f.engine.OnConnect();
    ASSERT_TRUE(e.f.engine.IsConnected());
    e.f.options.ethernet.ipAddress = "999.1.1.1";
    e.f.frame.selected = Bytes("x");
    e.f.engine.SendSelectedData();
    e.f.engine.SendSelectedData();
    // Each of the two sends shows its own message, and neither adds anything to the document.
    EXPECT_EQ(e.f.dialogs.messages(), (std::vector<std::string>{"Bad IP Address!", "Bad IP Address!"}));
    EXPECT_EQ(e.f.frame.docs[0]->GetData().GetCount(), 0);
}

}  // namespace
}  // namespace analyzer
