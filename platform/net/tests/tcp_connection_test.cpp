#include "platform/net/tcp_connection.h"

#include "loopback_peer.h"
#include "testing/pty_pair.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace platform::net;
using platform::Status;
using platform::StatusCode;
using namespace std::chrono_literals;
using testing_support::waitFor;

namespace {

constexpr auto kGenerous = 10s;

// A client connected to a plain listening socket, and the accepted far end.
struct Linked {
    // Backlog 1 is enough: the system completes the client's handshake into the queue before
    // acceptOne takes it.
    loopback::Fd listener = loopback::boundSocket(SOCK_STREAM, 1);
    TcpConnection client;
    loopback::Fd peer;

    Linked()
    {
        const Status s = client.Connect("127.0.0.1", loopback::portOf(listener.get()), kGenerous);
        EXPECT_TRUE(s.ok()) << StatusText(s);
        peer = loopback::acceptOne(listener);
        EXPECT_GE(peer.get(), 0);
    }
};

}  // namespace

TEST(TcpConnection, ConnectRefusedCarriesTheSystemText)
{
    // Bound but not listening: the port answers with a reset.
    const loopback::Fd closedPort = loopback::boundSocket(SOCK_STREAM, -1);
    TcpConnection client;
    // Connect fails with the system's text for a refusal and leaves no socket behind, so fd()
    // answers -1.
    const Status s = client.Connect("127.0.0.1", loopback::portOf(closedPort.get()), kGenerous);
    EXPECT_EQ(s.code(), StatusCode::SystemError);
    EXPECT_EQ(StatusText(s), "Connection refused");
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.fd(), -1);
}

TEST(TcpConnection, ConnectTimesOutWhenTheListenerTakesNoMore)
{
    // A listener that never accepts fills its queue; after that the system
    // drops new handshakes and a connect can only time out.
    const loopback::Fd listener = loopback::boundSocket(SOCK_STREAM, 0);
    const auto port = loopback::portOf(listener.get());
    std::vector<TcpConnection> queued;
    Status last;
    // Each client gets 300ms, and the first one that times out shows the queue is full; at most 16
    // tries are made.
    for (int i = 0; i < 16 && last.code() != StatusCode::TimedOut; ++i) {
        TcpConnection client;
        last = client.Connect("127.0.0.1", port, 300ms);
        // Keeping every client alive in queued keeps the listener's queue full.
        queued.push_back(std::move(client));
    }
    EXPECT_EQ(last.code(), StatusCode::TimedOut);
    EXPECT_EQ(StatusText(last), "Connection timed out");
    EXPECT_FALSE(queued.back().IsConnected());
}

TEST(TcpConnection, ReadUntilJoinsSplitWritesAndKeepsWhatFollows)
{
    Linked link;
    // The pieces cut across the terminators, so the first read must join four pieces into
    // "(A01234" and keep "(B" for the second.
    std::thread sender([&] { loopback::sendPieces(link.peer, {"(A0", "12", "34", ")(B", "9)", ")"}); });
    const ReadResult first = link.client.ReadUntil(')', kGenerous);
    const ReadResult second = link.client.ReadUntil(')', kGenerous);
    const ReadResult third = link.client.ReadUntil(')', kGenerous);
    sender.join();
    EXPECT_TRUE(first.status.ok()) << StatusText(first.status);
    EXPECT_EQ(first.data, "(A01234");
    EXPECT_EQ(second.data, "(B9");
    EXPECT_TRUE(third.status.ok());
    // The last ")" follows the second at once, so the third piece is empty but still Ok.
    EXPECT_EQ(third.data, "");
    // With nothing buffered, a 0ms read can only time out.
    EXPECT_EQ(link.client.ReadUntil(')', 0ms).status.code(), StatusCode::TimedOut);
}

TEST(TcpConnection, TimeOutHandsOverThePartialText)
{
    Linked link;
    ASSERT_TRUE(loopback::sendPieces(link.peer, {"(A0", "1"}));
    // Each short read that times out hands over what came; together they
    // hold every byte once.
    std::string received;
    StatusCode code = StatusCode::Ok;
    EXPECT_TRUE(waitFor([&] {
        const ReadResult r = link.client.ReadUntil(')', 1ms);
        received += r.data;
        code = r.status.code();
        return received.size() >= 4;
    }));
    // The last read ended by timeout, not by a terminator, since no ")" was sent yet.
    EXPECT_EQ(code, StatusCode::TimedOut);
    EXPECT_EQ(received, "(A01");

    ASSERT_TRUE(loopback::sendPieces(link.peer, {"23)"}));
    // The later bytes form a fresh piece, "23", with nothing repeated from before.
    const ReadResult rest = link.client.ReadUntil(')', kGenerous);
    EXPECT_TRUE(rest.status.ok());
    EXPECT_EQ(rest.data, "23");
}

TEST(TcpConnection, PeerCloseIsSeen)
{
    struct Case { const char* name; bool reset; const char* text; };
    const Case cases[] = {
        {"orderly", false, "Connection closed by peer"},
        {"reset", true, "Connection reset by peer"},
    };
    for (const auto& c : cases) {
        Linked link;
        EXPECT_TRUE(link.client.IsConnected()) << c.name;
        if (c.reset)
            loopback::resetAndClose(link.peer);
        else
            link.peer.close();
        // The close takes time to reach the client, so IsConnected is polled until it turns false;
        // ReadUntil then answers Closed with the case's text.
        EXPECT_TRUE(waitFor([&] { return !link.client.IsConnected(); })) << c.name;
        const ReadResult r = link.client.ReadUntil(')', kGenerous);
        EXPECT_EQ(r.status.code(), StatusCode::Closed) << c.name;
        EXPECT_EQ(StatusText(r.status), c.text) << c.name;
    }
}

TEST(TcpConnection, TextBeforeTheCloseIsHandedOver)
{
    Linked link;
    ASSERT_TRUE(loopback::sendPieces(link.peer, {"(X1"}));
    link.peer.close();
    // The bytes sent before the close come back with the Closed status instead of being lost; a
    // later read finds buffer empty and answers Closed again.
    const ReadResult r = link.client.ReadUntil(')', kGenerous);
    EXPECT_EQ(r.status.code(), StatusCode::Closed);
    EXPECT_EQ(r.data, "(X1");
    EXPECT_EQ(link.client.ReadAvailable().status.code(), StatusCode::Closed);
}

TEST(TcpConnection, ReadAvailableTakesAtMostTheLimit)
{
    Linked link;
    const std::string sent = "0123456789ABCDEF";
    ASSERT_TRUE(loopback::sendPieces(link.peer, {sent}));
    std::string received;
    EXPECT_TRUE(waitFor([&] {
        // Each call may return fewer than 5 bytes, or none when the data has not arrived yet.
        const ReadResult r = link.client.ReadAvailable(5);
        EXPECT_TRUE(r.status.ok()) << StatusText(r.status);
        EXPECT_LE(r.data.size(), 5u);
        received += r.data;
        return received.size() >= sent.size();
    }));
    EXPECT_EQ(received, sent);
    // Once all 16 bytes are taken, a further read answers Ok with no data: a quiet peer is not a
    // close.
    const ReadResult nothing = link.client.ReadAvailable(5);
    EXPECT_TRUE(nothing.status.ok());
    EXPECT_EQ(nothing.data, "");
}

TEST(TcpConnection, WriteAllSendsEveryByte)
{
    Linked link;
    // The block is large, so WriteAll waits and flushes while the reader thread drains the peer;
    // each byte is i*7 cut to a char, so a lost or shifted byte changes the comparison.
    std::string block(4 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 7);
    std::string received;
    std::thread reader([&] { received = loopback::receive(link.peer, block.size()); });
    const Status s = link.client.WriteAll(block, kGenerous);
    reader.join();
    EXPECT_TRUE(s.ok()) << StatusText(s);
    EXPECT_TRUE(received == block);
}

TEST(TcpConnection, WritingToAClosedPeerFailsWithoutStoppingTheProcess)
{
    Linked link;
    link.peer.close();
    Status s;
    // The first send may still be taken; the peer's reset fails a later one.
    EXPECT_TRUE(waitFor([&] {
        // MSG_NOSIGNAL in sendSome keeps the failed send from raising SIGPIPE, and isReset turns
        // the error into Closed.
        s = link.client.WriteAll("(data)", kGenerous);
        return !s.ok();
    }));
    EXPECT_EQ(s.code(), StatusCode::Closed);
    EXPECT_FALSE(StatusText(s).empty());
}

TEST(TcpConnection, NothingWorksWhileNotConnected)
{
    TcpConnection client;
    client.Disconnect();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(StatusText(client.WriteAll("x", 1s)), "Transport endpoint is not connected");
    EXPECT_EQ(StatusText(client.ReadUntil(')', 1s).status), "Transport endpoint is not connected");
    EXPECT_EQ(StatusText(client.ReadAvailable().status), "Transport endpoint is not connected");

    Linked link;
    // A second Disconnect on an already emptied State is allowed.
    link.client.Disconnect();
    link.client.Disconnect();
    EXPECT_FALSE(link.client.IsConnected());
    EXPECT_EQ(link.client.fd(), -1);
    EXPECT_EQ(loopback::receive(link.peer, 1), "");  // the peer sees the close

    TcpConnection moved = std::move(link.client);
    // The moved-from object holds a fresh State and answers as unconnected.
    EXPECT_FALSE(link.client.IsConnected());
}

TEST(TcpConnection, ConnectsFromTheLocalPortAsked)
{
    // A port that was just free; the system does not hand it out again at once.
    std::uint16_t localPort = 0;
    {
        // The probe is closed at the end of this block, freeing the port just before the client
        // asks for it.
        const loopback::Fd probe = loopback::boundSocket(SOCK_STREAM, -1);
        localPort = loopback::portOf(probe.get());
    }
    const loopback::Fd listener = loopback::boundSocket(SOCK_STREAM, 1);
    TcpConnection client;
    const Status s = client.Connect("127.0.0.1", loopback::portOf(listener.get()), kGenerous, localPort);
    ASSERT_TRUE(s.ok()) << StatusText(s);
    EXPECT_EQ(client.localEndpoint().port(), localPort);
    EXPECT_EQ(client.peerEndpoint().port(), loopback::portOf(listener.get()));
}

namespace {

// Finishes a connect begun without waiting, as an event loop would: on
// every wake of the socket for writing.
Status FinishWhenWritable(TcpConnection& client)
{
    Status s;
    waitFor([&] {
        pollfd p{client.fd(), POLLOUT, 0};
        if (::poll(&p, 1, 100) != 1)
            return false;
        s = client.FinishConnect();
        // Stops on the first failure or once the connect is no longer under way; s holds
        // FinishConnect's last answer.
        return !s.ok() || !client.IsConnecting();
    });
    return s;
}

// Fills the socket's send room and the peer's receive room with a peer that
// does not read; answers how many bytes the client took.
std::size_t FillUntilTheSocketTakesNoMore(TcpConnection& client)
{
    const std::string block(64 << 10, 'f');
    std::size_t taken = 0;
    // Each Write sends directly while nothing is queued; the first one the socket cannot take
    // whole queues its rest and ends the loop. taken counts whole blocks, the queued part
    // included.
    while (client.Pending() == 0) {
        EXPECT_TRUE(client.Write(block).ok());
        taken += block.size();
    }
    return taken;
}

}  // namespace

TEST(TcpConnection, ABegunConnectEndsWhenTheSocketTurnsWritable)
{
    const loopback::Fd listener = loopback::boundSocket(SOCK_STREAM, 1);
    const loopback::Fd closedPort = loopback::boundSocket(SOCK_STREAM, -1);
    const struct {
        const char* name;
        std::uint16_t port;
        const char* failure;
    } cases[] = {
        {"listening", loopback::portOf(listener.get()), ""},
        {"refused", loopback::portOf(closedPort.get()), "Connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TcpConnection client;
        Status s = client.BeginConnect(*ParseIpv4("127.0.0.1", c.port));
        // Bytes written meanwhile wait for the connect.
        if (s.ok() && client.IsConnecting()) {
            // While connecting, Write queues "early" without sending; Flush sends it later once
            // the connect is done.
            EXPECT_TRUE(client.Write("early").ok());
            s = FinishWhenWritable(client);
        } else if (s.ok()) {
            EXPECT_TRUE(client.Write("early").ok());
        }
        EXPECT_EQ(StatusText(s), c.failure);
        EXPECT_FALSE(client.IsConnecting());
        if (!s.ok()) {
            EXPECT_EQ(client.fd(), -1);
            continue;
        }
        EXPECT_TRUE(client.Flush().ok());
        EXPECT_EQ(client.Pending(), 0u);
        const loopback::Fd peer = loopback::acceptOne(listener);
        EXPECT_EQ(loopback::receive(peer, 5), "early");
    }
}

TEST(TcpConnection, WriteKeepsWhatAStalledPeerLeavesAndFlushSendsItInOrder)
{
    Linked link;
    const std::size_t taken = FillUntilTheSocketTakesNoMore(link.client);
    const std::size_t pending = link.client.Pending();
    EXPECT_GT(pending, 0u);
    // The peer still reads nothing, so the test expects Flush to succeed without draining the
    // queue and "tail" to join its end.
    EXPECT_TRUE(link.client.Flush().ok());
    EXPECT_TRUE(link.client.Write("tail").ok());
    EXPECT_EQ(link.client.Pending(), pending + 4) << "nothing jumps the queue";

    std::string received;
    std::thread reader([&] { received = loopback::receive(link.peer, taken + 4); });
    EXPECT_TRUE(waitFor([&] {
        pollfd p{link.client.fd(), POLLOUT, 0};
        // Flush only when the socket has room, as an event loop would.
        if (::poll(&p, 1, 100) == 1) {
            EXPECT_TRUE(link.client.Flush().ok());
        }
        return link.client.Pending() == 0;
    }));
    reader.join();
    ASSERT_EQ(received.size(), taken + 4);
    EXPECT_EQ(received.substr(taken), "tail");
    // Every byte before taken is 'f' and "tail" comes last, so the queued bytes went out in order.
    EXPECT_EQ(received.find_first_not_of('f'), taken);
}

TEST(TcpConnection, WriteRefusesWholeWhatWouldPassTheLimit)
{
    Linked link;
    FillUntilTheSocketTakesNoMore(link.client);
    const std::size_t pending = link.client.Pending();
    // pending + 9 leaves room for 9 more: 10 bytes are refused whole, then 9 fit exactly.
    const Status refused = link.client.Write(std::string(10, 'x'), pending + 9);
    EXPECT_EQ(StatusText(refused), "No buffer space available");
    EXPECT_EQ(link.client.Pending(), pending) << "none of it was taken";
    EXPECT_TRUE(link.client.Write(std::string(9, 'x'), pending + 9).ok());
    EXPECT_EQ(link.client.Pending(), pending + 9);
}
