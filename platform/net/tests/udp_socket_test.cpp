/*
 * Exercises the UDP socket over loopback. Each test binds its sockets to port 0, so the system
 * picks the ports. The tests check that a receiver learns the sender's endpoint and can answer it,
 * and that NUL bytes survive. They also check that each receive returns exactly one datagram, cut
 * at the limit with the truncated flag set, and that failures carry the system's error text.
 */
#include "platform/net/udp_socket.h"

#include <gtest/gtest.h>

using namespace platform::net;
using platform::Status;
using platform::StatusCode;
using namespace std::chrono_literals;

namespace {

// Both sockets bind to port 0 on loopback; at() rebuilds a socket's endpoint from the port it
// reports, which is the one the system assigned.
struct Pair {
    UdpSocket a, b;
    Pair()
    {
        EXPECT_TRUE(a.Bind("127.0.0.1", 0).ok());
        EXPECT_TRUE(b.Bind("127.0.0.1", 0).ok());
    }
    static Endpoint at(const UdpSocket& s) { return *ParseIpv4("127.0.0.1", s.LocalPort()); }
};

}  // namespace

TEST(UdpSocket, RoundTripAnswersTheSender)
{
    Pair p;
    ASSERT_TRUE(p.a.SendTo("ping", Pair::at(p.b)).ok());
    const Datagram request = p.b.ReceiveFrom(1024, 10s);
    ASSERT_TRUE(request.status.ok()) << StatusText(request.status);
    EXPECT_EQ(request.data, "ping");
    EXPECT_EQ(request.from, Pair::at(p.a));

    // The reply is sent to request.from, which proves the reported sender works as a return
    // address; the length 5 keeps the embedded NUL inside the string.
    ASSERT_TRUE(p.b.SendTo(std::string("po\0ng", 5), request.from).ok());
    const Datagram reply = p.a.ReceiveFrom(1024, 10s);
    EXPECT_EQ(reply.data, std::string("po\0ng", 5));
    EXPECT_FALSE(reply.truncated);
}

TEST(UdpSocket, DatagramsKeepTheirBoundaries)
{
    Pair p;
    struct Case { std::string sent; std::size_t limit; std::string want; bool truncated; };
    // Ten bytes with limit 4 arrive as "0123" and are marked truncated; exactly four bytes with
    // limit 4 are not truncated; an empty datagram still arrives as one.
    const Case cases[] = {
        {"", 1024, "", false},
        {"0123456789", 4, "0123", true},
        {"0123", 4, "0123", false},
        {std::string(1500, 'x'), 1024, std::string(1024, 'x'), true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(p.a.SendTo(c.sent, Pair::at(p.b)).ok());
        const Datagram d = p.b.ReceiveFrom(c.limit, 10s);
        EXPECT_TRUE(d.status.ok()) << StatusText(d.status);
        EXPECT_EQ(d.data, c.want);
        EXPECT_EQ(d.truncated, c.truncated) << c.sent.size();
    }
    // Every datagram was consumed one per receive, so a further receive with the default wait
    // finds nothing.
    EXPECT_EQ(p.b.ReceiveFrom(1024).status.code(), StatusCode::TimedOut);
}

TEST(UdpSocket, FailuresCarryTheSystemText)
{
    UdpSocket first;
    ASSERT_TRUE(first.Bind("127.0.0.1", 0).ok());
    UdpSocket second;
    // The port is taken by first, so this bind fails and leaves second closed; the next two calls
    // therefore fail before reaching the system.
    const Status taken = second.Bind("127.0.0.1", first.LocalPort());
    EXPECT_EQ(StatusText(taken), "Address already in use");
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(StatusText(second.SendTo("x", Pair::at(first))), "Bad file descriptor");
    EXPECT_EQ(StatusText(second.ReceiveFrom(10).status), "Bad file descriptor");
}
