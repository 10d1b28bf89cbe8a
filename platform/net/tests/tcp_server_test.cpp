/*
 * Tests TcpServer with clients made from plain sockets: several clients on a port chosen by the
 * system, Accept timing out and failing once closed, and Listen failing on a taken port or an
 * unparsable address.
 */
#include "platform/net/tcp_server.h"

#include "loopback_peer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::net;
using platform::Status;
using platform::StatusCode;
using namespace std::chrono_literals;

TEST(TcpServer, ServesManyClientsOnTheChosenPort)
{
    TcpServer server;
    // Port 0 lets the system pick, and LocalPort must then report the real port.
    ASSERT_TRUE(server.Listen("127.0.0.1", 0).ok());
    ASSERT_NE(server.LocalPort(), 0);

    constexpr int kClients = 6;
    std::vector<loopback::Fd> clients;
    // All clients connect and send before any Accept, so they wait in the listener's queue.
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(loopback::connectTo(server.LocalPort()));
        ASSERT_GE(clients.back().get(), 0);
        ASSERT_TRUE(loopback::sendPieces(clients.back(), {"(C" + std::to_string(i) + ")"}));
    }
    std::vector<TcpConnection> accepted;
    for (int i = 0; i < kClients; ++i) {
        auto next = server.Accept(10s);
        ASSERT_TRUE(next.status().ok()) << StatusText(next.status());
        accepted.push_back(std::move(next.value()));
    }
    // Each accepted connection answers its own client.
    for (auto& connection : accepted) {
        const ReadResult r = connection.ReadUntil(')', 10s);
        ASSERT_TRUE(r.status.ok()) << StatusText(r.status);
        // Replies echo the part after "(C": "(C3" gives "(ok3)", so each client can check it got
        // its own answer.
        EXPECT_TRUE(connection.WriteAll("(ok" + r.data.substr(2) + ")", 10s).ok());
    }
    for (int i = 0; i < kClients; ++i) {
        const std::string want = "(ok" + std::to_string(i) + ")";
        EXPECT_EQ(loopback::receive(clients[i], want.size()), want);
    }
}

TEST(TcpServer, AcceptWithNothingPendingTimesOut)
{
    TcpServer server;
    ASSERT_TRUE(server.Listen("127.0.0.1", 0).ok());
    EXPECT_EQ(server.Accept().status().code(), StatusCode::TimedOut);
    server.Close();
    EXPECT_FALSE(server.IsListening());
    EXPECT_EQ(server.LocalPort(), 0);
    // After Close there is no socket, so Accept fails at once instead of waiting.
    EXPECT_EQ(server.Accept().status().code(), StatusCode::NotOpen);
}

TEST(TcpServer, ListenFailuresCarryTheSystemText)
{
    TcpServer first;
    ASSERT_TRUE(first.Listen("127.0.0.1", 0).ok());
    struct Case { const char* address; std::uint16_t port; StatusCode code; const char* text; };
    const Case cases[] = {
        {"127.0.0.1", first.LocalPort(), StatusCode::SystemError, "Address already in use"},
        {"999.1.1.1", 0, StatusCode::InvalidArgument, "Invalid argument"},
    };
    // The taken port fails even with SO_REUSEADDR set, since the first server still listens; a
    // failed Listen leaves the server not listening.
    for (const auto& c : cases) {
        TcpServer second;
        const Status s = second.Listen(c.address, c.port);
        EXPECT_EQ(s.code(), c.code) << c.address;
        EXPECT_EQ(StatusText(s), c.text) << c.address;
        EXPECT_FALSE(second.IsListening());
    }
}
