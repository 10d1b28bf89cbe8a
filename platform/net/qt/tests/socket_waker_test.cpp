/*
 * Tests that a waker signals readable for a datagram on a UDP socket, a pending connection on a
 * listener, and data and the peer's close on an accepted connection. Each check runs the Qt event
 * loop until the slot's effect shows.
 */
#include "platform/net/qt/socket_waker.h"
#include "platform/net/tcp_server.h"
#include "platform/net/udp_socket.h"

#include "testing/pty_pair.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace platform::net;
using platform::Status;
using platform::StatusCode;
using namespace std::chrono_literals;
using testing_support::waitFor;

namespace {

// Runs the event loop until cond holds or the generous limit passes.
template <class Cond>
bool runUntil(Cond cond)
{
    // The condition is checked repeatedly, and processing events before each check lets the socket
    // notifiers fire.
    return waitFor([&] {
        QCoreApplication::processEvents();
        return cond();
    });
}

}  // namespace

TEST(SocketWaker, WakesForADatagram)
{
    UdpSocket receiver, sender;
    ASSERT_TRUE(receiver.Bind("127.0.0.1", 0).ok());
    ASSERT_TRUE(sender.Bind("127.0.0.1", 0).ok());
    SocketWaker waker(receiver.fd());
    std::string received;
    // Each wake reads one datagram of up to 1024 bytes, far more than the test sends.
    QObject::connect(&waker, &SocketWaker::readable, [&] { received += receiver.ReceiveFrom(1024).data; });

    ASSERT_TRUE(sender.SendTo("(A1)", *ParseIpv4("127.0.0.1", receiver.LocalPort())).ok());
    EXPECT_TRUE(runUntil([&] { return received == "(A1)"; }));
}

TEST(SocketWaker, WakesForAConnectionItsDataAndItsClose)
{
    TcpServer server;
    ASSERT_TRUE(server.Listen("127.0.0.1", 0).ok());
    SocketWaker listenWaker(server.fd());
    TcpConnection accepted;
    std::unique_ptr<SocketWaker> dataWaker;
    std::string received;
    bool closed = false;
    QObject::connect(&listenWaker, &SocketWaker::readable, [&] {
        auto next = server.Accept();
        // A zero-wait Accept takes only a connection that is already queued, so a wake with
        // nothing queued returns here.
        if (!next.status().ok())
            return;
        accepted = std::move(next.value());
        // The waker is made after the move, on the descriptor the member connection now holds.
        dataWaker = std::make_unique<SocketWaker>(accepted.fd());
        QObject::connect(dataWaker.get(), &SocketWaker::readable, [&] {
            const ReadResult r = accepted.ReadAvailable(1024);
            received += r.data;
            // Closed arrives with empty data once everything sent before the close has been read.
            // Disabling the waker stops the signal that would otherwise keep repeating for the
            // closed socket.
            if (r.status.code() == StatusCode::Closed) {
                closed = true;
                dataWaker->setEnabled(false);
            }
        });
    });

    TcpConnection client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.LocalPort(), 10s).ok());
    // Waits for the accept so that the data waker exists before any bytes are sent.
    EXPECT_TRUE(runUntil([&] { return dataWaker != nullptr; }));
    ASSERT_TRUE(client.WriteAll("(hello)", 10s).ok());
    EXPECT_TRUE(runUntil([&] { return received == "(hello)"; }));
    client.Disconnect();
    EXPECT_TRUE(runUntil([&] { return closed; }));
}
