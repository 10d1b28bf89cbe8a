// The TCP/UDP link against real loopback peers, with the user-interface
// thread's turns taken by the test and time on an injected clock.
#include "analyzer/capture/ethernet_source.h"
#include "loopback_peer.h"
#include "platform/mfc/scripted_dialogs.h"
#include "polling_socket_watcher.h"
#include "source_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace analyzer {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;

std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The link is declared last because it is built from the bench, watcher and clock above; every
// bench turn dispatches watcher events and then ticks the link.
class EthernetLink : public ::testing::Test {
protected:
    EthernetLink()
    {
        bench.turn = [this] {
            watcher.Turn();
            link.OnTick();
        };
    }

    // The protocol and role also go into the options, so the link's later reads of the settings
    // agree with the call.
    bool ConnectAs(const std::string& protocol, const std::string& serverClient)
    {
        EthernetSettings& s = bench.options.ethernet;
        s.protocol = protocol;
        s.serverClient = serverClient;
        return link.Connect(protocol, serverClient, s.ipAddress, s.localPort, s.remotePort);
    }

    // A TCP server on a port of the system's choice.
    std::uint16_t ListenOnSomePort()
    {
        loopback::Fd probe = loopback::boundSocket(SOCK_STREAM, -1);
        bench.options.ethernet.localPort = loopback::portOf(probe.get());
        probe.close();
        EXPECT_TRUE(ConnectAs("TCP", "Server"));
        return bench.options.ethernet.localPort;
    }

    // Pass the client count before this connect; the wait ends when the link has accepted one
    // more.
    loopback::Fd ConnectClient(std::uint16_t port, std::size_t clientsBefore)
    {
        loopback::Fd fd = loopback::connectTo(port);
        EXPECT_TRUE(bench.pumpUntil([&] { return link.Clients() == clientsBefore + 1; }));
        return fd;
    }

    // Sends to the address and remote port now in the options, expecting success.
    void Send(const std::string& text)
    {
        EXPECT_TRUE(link.Send(reinterpret_cast<const std::uint8_t*>(text.data()),
                              static_cast<std::uint32_t>(text.size()), bench.options.ethernet.ipAddress, bench.options.ethernet.remotePort));
    }

    // What the peer receives while the link takes its turns, waiting
    // generously for `want` bytes.
    std::string PumpAndReceive(const loopback::Fd& peer, std::size_t want)
    {
        std::string got;
        bench.pumpUntil([&] {
            char buffer[65536];
            const ssize_t n = ::recv(peer.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            return got.size() >= want;
        });
        return got;
    }

    platform::mfc::ScriptedDialogs dialogs;
    platform::ManualClock clock{platform::Clock::WallTime{} + std::chrono::hours(24 * 365 * 50)};
    testing::PollingSocketWatcher watcher;
    testing::SourceBench bench;
    // The 10 s argument is the connect time limit, which the no-answer test reaches to the
    // millisecond.
    CEthernet link{bench.context(), watcher, clock, 10s};
};

TEST_F(EthernetLink, AServerSendsToEveryClientInOrderAndTheirDataArrivesAsReceived)
{
    const std::uint16_t port = ListenOnSomePort();
    loopback::Fd clients[3];
    for (std::size_t i = 0; i < 3; ++i)
        clients[i] = ConnectClient(port, i);

    Send("all of you");
    for (auto& c : clients)
        EXPECT_EQ(loopback::receive(c, 10), "all of you");
    bench.messages.Pump();
    // The link does not hand sent data back as received; the document gets it from the engine.
    EXPECT_TRUE(bench.received.empty()) << "what is sent reaches the document through the engine, once";

    ASSERT_TRUE(loopback::sendPieces(clients[1], {"from two"}));
    ASSERT_TRUE(bench.pumpUntil([&] { return bench.received.size() == 8; }));
    EXPECT_EQ(AsText(bench.received), "from two");
    // Data from a client arrives with attribute 0, so it is recorded as received.
    EXPECT_EQ(bench.attributes, std::vector<DataAttr>(8, 0));
}

TEST_F(EthernetLink, ASendErrorToOneClientIsToldByNameAndTheOthersAreServed)
{
    const std::uint16_t port = ListenOnSomePort();
    loopback::Fd clients[3];
    for (std::size_t i = 0; i < 3; ++i)
        clients[i] = ConnectClient(port, i);
    // The port is taken before the reset, since the socket is closed afterwards.
    const std::uint16_t failingPort = loopback::portOf(clients[1].get());
    // Reset with no turn of the link in between: the send finds it.
    loopback::resetAndClose(clients[1]);

    // One failing client makes the send return false, but the other clients still get the data,
    // and the failure is shown as address:port followed by the system text.
    EXPECT_FALSE(link.Send(reinterpret_cast<const std::uint8_t*>("all"), 3, "127.0.0.1", 0));
    EXPECT_EQ(loopback::receive(clients[0], 3), "all");
    EXPECT_EQ(loopback::receive(clients[2], 3), "all");
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"127.0.0.1:" + std::to_string(failingPort) + ": Connection reset by peer"});
}

TEST_F(EthernetLink, AClientThatLeavesIsDroppedAndTheOthersStay)
{
    const std::uint16_t port = ListenOnSomePort();
    loopback::Fd first = ConnectClient(port, 0);
    loopback::Fd second = ConnectClient(port, 1);
    first.close();
    // The closed client is dropped on a turn; the listener and the other client stay, and no
    // message is shown.
    ASSERT_TRUE(bench.pumpUntil([&] { return link.Clients() == 1; }));
    EXPECT_TRUE(link.IsOpen());
    Send("still here");
    EXPECT_EQ(loopback::receive(second, 10), "still here");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(EthernetLink, AClientLinkTheHostEndsIsDisconnectedWithItsMessage)
{
    loopback::Fd listener = loopback::boundSocket(SOCK_STREAM, 5);
    bench.options.ethernet.remotePort = loopback::portOf(listener.get());
    // Set beforehand to show that the host's close clears it.
    bench.state.connected = true;
    ASSERT_TRUE(ConnectAs("TCP", "Client"));
    loopback::Fd host = loopback::acceptOne(listener);
    ASSERT_TRUE(loopback::sendPieces(host, {"bye"}));
    host.close();
    ASSERT_TRUE(bench.pumpUntil([&] { return !link.IsOpen(); }));
    // Data that came before the close still reaches the bench, and the socket leaves the watcher.
    EXPECT_EQ(AsText(bench.received), "bye") << "what came before the close is kept";
    EXPECT_FALSE(bench.state.connected.load());
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Connection was terminated by host."});
    EXPECT_EQ(watcher.count(), 0u);
}

TEST_F(EthernetLink, AClientConnectWhereNothingListensFailsWithTheSystemText)
{
    loopback::Fd probe = loopback::boundSocket(SOCK_STREAM, -1);
    bench.options.ethernet.remotePort = loopback::portOf(probe.get());
    // With the probe closed nothing listens on the port, so the connect is refused.
    probe.close();
    bench.state.connected = true;
    // The refusal may come back within the call or through the watcher.
    if (ConnectAs("TCP", "Client")) {
        EXPECT_TRUE(link.IsConnecting());
        ASSERT_TRUE(bench.pumpUntil([&] { return !link.IsOpen(); }));
    }
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.IsConnecting());
    EXPECT_EQ(watcher.count(), 0u);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].find("refused"), std::string::npos) << dialogs.messages()[0];
}

TEST_F(EthernetLink, SendRulesByProtocolAndRole)
{
    // A bound datagram socket plays the remote peer for every case.
    loopback::Fd peer = loopback::boundSocket(SOCK_DGRAM, -1);
    bench.options.ethernet.remotePort = loopback::portOf(peer.get());
    const struct {
        const char* protocol;
        const char* role;
        const char* ip;
        bool sent;
        bool answer;
        std::vector<std::string> shown;
    } cases[] = {
        {"UDP", "Client", "127.0.0.1", true, true, {}},
        // UDP has no server role: a datagram goes out as a client's does,
        // never shown as sent while nothing went.
        {"UDP", "Server", "127.0.0.1", true, true, {}},
        {"UDP", "Client", "999.1.1.1", false, false, {"Bad IP Address!"}},
        {"UDP", "Server", "1.2.3", false, false, {"Bad IP Address!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + " " + c.role + " " + c.ip);
        const std::size_t shownBefore = dialogs.messages().size();
        bench.options.ethernet.ipAddress = c.ip;
        // Each case connects fresh with its own protocol and role; the disconnect at the end of
        // the loop clears the way.
        ASSERT_TRUE(ConnectAs(c.protocol, c.role));
        EXPECT_EQ(link.Send(reinterpret_cast<const std::uint8_t*>("udp"), 3, c.ip, bench.options.ethernet.remotePort), c.answer);
        // Loopback datagrams arrive within the send call.
        char got[16];
        const ssize_t n = ::recv(peer.get(), got, sizeof got, MSG_DONTWAIT);
        // No datagram on the peer is read as an empty string, which bad addresses must produce.
        EXPECT_EQ(n > 0 ? std::string(got, static_cast<std::size_t>(n)) : std::string(), c.sent ? "udp" : "");
        const auto shown = dialogs.messages();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(shownBefore), shown.end()),
                  c.shown);
        link.Disconnect();
    }
}

TEST_F(EthernetLink, ADatagramLargerThanOneReceiveArrivesWhole)
{
    loopback::Fd probe = loopback::boundSocket(SOCK_DGRAM, -1);
    bench.options.ethernet.localPort = loopback::portOf(probe.get());
    probe.close();
    ASSERT_TRUE(ConnectAs("UDP", "Client"));
    loopback::Fd sender(::socket(AF_INET, SOCK_DGRAM, 0));
    // 3000 bytes in one datagram; the link must deliver the whole of it, not the part that a
    // single receive would return.
    const std::string big(3000, 'u');
    const sockaddr_in to = loopback::loopbackAddress(bench.options.ethernet.localPort);
    ASSERT_EQ(::sendto(sender.get(), big.data(), big.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              3000);
    ASSERT_TRUE(bench.pumpUntil([&] { return bench.received.size() >= 3000; }));
    EXPECT_EQ(AsText(bench.received), big);
}

TEST_F(EthernetLink, InactivityDropsOnlyClientsSilentLongerThanTheTimeout)
{
    const std::uint16_t port = ListenOnSomePort();
    const struct {
        const char* timeout;
        bool silentDropped;
    } cases[] = {{"10", true}, {"0", false}, {"abc", false}, {"-5", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("timeout '") + c.timeout + "'");
        bench.options.ethernet.inactivityTimeout = c.timeout;
        loopback::Fd silent = ConnectClient(port, 0);
        loopback::Fd chatty = ConnectClient(port, 1);
        for (int step = 0; step < 4; ++step) {
            // Each step the chatty client sends one byte after 3 s, so its silence never reaches
            // the timeout while the silent client's grows to 12 s.
            clock.Advance(3s);  // 12 s in all
            const std::size_t before = bench.received.size();
            ASSERT_TRUE(loopback::sendPieces(chatty, {"."}));
            ASSERT_TRUE(bench.pumpUntil([&] { return bench.received.size() == before + 1; }));
        }
        link.CheckInactivity();
        EXPECT_EQ(link.Clients(), c.silentDropped ? 1u : 2u);
        // Both client counts must agree after a drop.
        EXPECT_EQ(link.ClientCount(), link.Clients());
        if (c.silentDropped) {
            EXPECT_EQ(loopback::receive(silent, 1), "") << "the dropped client's link is closed";
        }
        silent.close();
        chatty.close();
        // Both clients must be gone so the next case again connects from zero.
        ASSERT_TRUE(bench.pumpUntil([&] { return link.Clients() == 0; }));
    }
}

TEST_F(EthernetLink, InactivityTimeoutCountsWholeSecondsOfSilence)
{
    const std::uint16_t port = ListenOnSomePort();
    bench.options.ethernet.inactivityTimeout = "10";
    const struct {
        std::chrono::seconds silence;
        bool dropped;
    } cases[] = {{10s, false}, {11s, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silence.count());
        loopback::Fd client = ConnectClient(port, 0);
        ASSERT_TRUE(bench.pumpUntil([&] { return link.Clients() == 1; }));
        clock.Advance(c.silence);
        link.CheckInactivity();
        EXPECT_EQ(link.Clients(), c.dropped ? 0u : 1u);
        client.close();
        ASSERT_TRUE(bench.pumpUntil([&] { return link.Clients() == 0; }));
    }
}

TEST_F(EthernetLink, AClientConnectThatGetsNoAnswerEndsAtItsTimeLimit)
{
    loopback::StalledListener silent;
    ASSERT_TRUE(silent.full);
    bench.options.ethernet.remotePort = silent.port();
    bench.state.connected = true;
    ASSERT_TRUE(ConnectAs("TCP", "Client"));
    EXPECT_TRUE(link.IsConnecting()) << "the call does not wait for the answer";
    EXPECT_TRUE(link.IsOpen());

    // One millisecond short of the 10 s limit, several turns leave the attempt running with no
    // message.
    clock.Advance(10s - 1ms);
    for (int i = 0; i < 3; ++i)
        bench.turn();
    EXPECT_TRUE(link.IsConnecting());
    EXPECT_TRUE(dialogs.messages().empty());

    // Reaching the limit exactly ends the attempt on the next turn: the link closes, the connected
    // flag is cleared, the timeout is shown and no socket stays in the watcher.
    clock.Advance(1ms);
    bench.turn();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.IsConnecting());
    EXPECT_FALSE(bench.state.connected.load());
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Connection timed out"});
    EXPECT_EQ(watcher.count(), 0u);
}

TEST_F(EthernetLink, WhatIsSentWhileConnectingFollowsTheConnect)
{
    loopback::Fd listener = loopback::boundSocket(SOCK_STREAM, 5);
    bench.options.ethernet.remotePort = loopback::portOf(listener.get());
    ASSERT_TRUE(ConnectAs("TCP", "Client"));
    // Both sends happen before the host accepts and while the link is still connecting; they must
    // come out in order once it connects.
    Send("early ");
    Send("and on time");
    loopback::Fd host = loopback::acceptOne(listener);
    EXPECT_EQ(PumpAndReceive(host, 17), "early and on time");
    EXPECT_FALSE(link.IsConnecting());
    ASSERT_TRUE(loopback::sendPieces(host, {"back"}));
    // Reading from the host works too, so receiving began when the connect completed.
    ASSERT_TRUE(bench.pumpUntil([&] { return bench.received.size() == 4; })) << "reading began at the connect";
}

TEST_F(EthernetLink, TcpSendRulesByRoleAndAddress)
{
    const struct {
        const char* role;
        const char* ip;
        bool answer;
        std::vector<std::string> shown;
    } cases[] = {
        {"Client", "127.0.0.1", true, {}},
        {"Client", "999.1.1.1", false, {"Bad IP Address!"}},
        {"Server", "127.0.0.1", true, {}},
        // A server's clients are reached whatever the address, but it must
        // be one.
        {"Server", "10.9.8.7", true, {}},
        {"Server", "1.2.3", false, {"Bad IP Address!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.role) + " " + c.ip);
        const std::size_t shownBefore = dialogs.messages().size();
        loopback::Fd listener;
        loopback::Fd peer;
        if (std::string(c.role) == "Client") {
            listener = loopback::boundSocket(SOCK_STREAM, 5);
            bench.options.ethernet.remotePort = loopback::portOf(listener.get());
            // Port 0 lets a client bind any local port; an earlier server case may have left a set
            // one in the options.
            bench.options.ethernet.localPort = 0;
            ASSERT_TRUE(ConnectAs("TCP", c.role));
            peer = loopback::acceptOne(listener);
        } else {
            peer = ConnectClient(ListenOnSomePort(), 0);
        }
        EXPECT_EQ(link.Send(reinterpret_cast<const std::uint8_t*>("tcp"), 3, c.ip, bench.options.ethernet.remotePort),
                  c.answer);
        if (c.answer) {
            EXPECT_EQ(PumpAndReceive(peer, 3), "tcp");
        }
        const auto shown = dialogs.messages();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(shownBefore), shown.end()),
                  c.shown);
        link.Disconnect();
        if (!c.answer) {
            // When the send is refused, the peer sees only end of stream, so nothing went out.
            EXPECT_EQ(loopback::receive(peer, 1), "") << "nothing was sent before the close";
        }
    }
}

TEST_F(EthernetLink, AClientThatStopsReadingIsRefusedByNameAndTheOthersAreServed)
{
    const std::uint16_t port = ListenOnSomePort();
    loopback::Fd reader = ConnectClient(port, 0);
    loopback::Fd stalled = ConnectClient(port, 1);
    const std::uint16_t stalledPort = loopback::portOf(stalled.get());

    // The reading client reads on its own thread until it has what it is
    // told to expect.
    std::atomic<std::size_t> expected{SIZE_MAX};
    // expected starts at SIZE_MAX so the reader keeps reading until the real total is known.
    std::atomic<bool> readerDone{false};
    std::string readerGot;
    std::thread readerThread([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(loopback::kGenerousMs);
        char buffer[65536];
        while (readerGot.size() < expected.load() && std::chrono::steady_clock::now() < end) {
            pollfd p{reader.get(), POLLIN, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            const ssize_t n = ::recv(reader.get(), buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            readerGot.append(buffer, static_cast<std::size_t>(n));
        }
        readerDone = true;
    });
    // Messages of one byte value each, until the stalled client has more
    // waiting than the link keeps for it.
    const std::size_t size = 256 << 10;
    std::string sentToAll;
    std::size_t refusedAt = 0;
    for (std::size_t i = 0; i < 400 && dialogs.messages().empty(); ++i) {
        const std::string message(size, static_cast<char>('a' + i % 26));
        if (!link.Send(reinterpret_cast<const std::uint8_t*>(message.data()), static_cast<std::uint32_t>(size),
                       "127.0.0.1", 0))
            refusedAt = i;
        sentToAll += message;
        // Turns between messages let the link write out what it holds for the reading client.
        for (int turn = 0; turn < 4; ++turn)
            bench.turn();
    }
    ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"127.0.0.1:" + std::to_string(stalledPort) +
                                                           ": No buffer space available"});
    ASSERT_GT(refusedAt, 0u);
    expected = sentToAll.size();
    // The link must keep turning while the reader finishes, or data it holds queued never reaches
    // it.
    const bool readerServed = bench.pumpUntil([&] { return readerDone.load(); });
    readerThread.join();
    ASSERT_TRUE(readerServed);
    EXPECT_TRUE(readerGot == sentToAll) << readerGot.size() << " of " << sentToAll.size();

    // The stalled client, once it reads, has every message up to the
    // refused one, whole and in order.
    const std::string stalledGot = PumpAndReceive(stalled, refusedAt * size);
    EXPECT_TRUE(stalledGot == sentToAll.substr(0, refusedAt * size)) << stalledGot.size();
    EXPECT_EQ(link.Clients(), 2u);
}

TEST_F(EthernetLink, AnAcceptThatKeepsFailingRestsBetweenTriesAndIsReportedOnce)
{
    ListenOnSomePort();
    ASSERT_EQ(watcher.readable().size(), 1u);
    // A listener shut for reading stays ready while every accept fails, as
    // one does when the process has no descriptor left.
    const int listener = watcher.readable()[0];
    // Shutting the listener for reading leaves it ready while each accept fails.
    ASSERT_EQ(::shutdown(listener, SHUT_RD), 0);
    for (int i = 0; i < 20; ++i)
        bench.turn();
    // Twenty failing turns give a single report with the system text, and the listener leaves the
    // watcher.
    EXPECT_EQ(bench.frame.reports(), std::vector<std::string>{"Program error   -   Invalid argument"});
    EXPECT_EQ(watcher.count(), 0u) << "the listener rests";

    // One millisecond before the accept pause ends the listener still rests; a tick at the full
    // pause puts it back in the watcher.
    clock.Advance(CEthernet::kAcceptPause - 1ms);
    bench.turn();
    EXPECT_EQ(watcher.count(), 0u);
    clock.Advance(1ms);
    link.OnTick();
    EXPECT_EQ(watcher.count(), 1u) << "the listener is tried again";
    for (int i = 0; i < 20; ++i)
        bench.turn();
    EXPECT_EQ(watcher.count(), 0u);
    // Failing again after the pause removes it once more but adds no second report, and the link
    // stays open.
    EXPECT_EQ(bench.frame.reports().size(), 1u);
    EXPECT_TRUE(link.IsOpen());
}

TEST_F(EthernetLink, DisconnectClosesEveryClientAndTheListener)
{
    const std::uint16_t port = ListenOnSomePort();
    loopback::Fd a = ConnectClient(port, 0);
    loopback::Fd b = ConnectClient(port, 1);
    // Set beforehand to show that Disconnect clears it.
    bench.state.connected = true;
    EXPECT_TRUE(link.Disconnect());
    EXPECT_FALSE(bench.state.connected.load());
    EXPECT_EQ(watcher.count(), 0u);
    EXPECT_EQ(loopback::receive(a, 1), "");
    EXPECT_EQ(loopback::receive(b, 1), "");
    // With the listener closed, a new connect to the port fails.
    EXPECT_FALSE(loopback::connectTo(port).get() >= 0) << "nobody listens any more";
}

}  // namespace
}  // namespace analyzer
