// What the TCP/UDP link relies on from whoever watches its sockets: run
// against the program's watcher and the one the capture tests use.
#include "analyzer/app/qt_socket_watcher.h"
#include "platform/net/tcp_connection.h"
#include "polling_socket_watcher.h"
#include "testing/pty_pair.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace analyzer {
namespace {

// One parameter of the suite: a name, a factory for a fresh watcher, and a turn that lets that
// watcher deliver, once, whatever is due; each contract test runs once for each Kind.
struct Kind {
    const char* name;
    std::unique_ptr<SocketWatcher> (*make)();
    void (*turn)(SocketWatcher&);
};

// Lets googletest print a parameter as its name, so a failing case names the watcher it ran
// against.
void PrintTo(const Kind& kind, std::ostream* os)
{
    *os << kind.name;
}

class SocketWatcherContract : public ::testing::TestWithParam<Kind> {
protected:
    // ends_[0] is the watched end; the tests write to or close ends_[1] to wake it.
    SocketWatcherContract() { ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends_); }
    ~SocketWatcherContract() override
    {
        // The watcher goes first, so it never holds a watch on a descriptor that has already been
        // closed.
        watcher_.reset();
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    // Turns the watcher and tests cond after each turn until waitFor gives up; the result is
    // whether cond came true.
    bool turnUntil(const std::function<bool()>& cond)
    {
        return testing_support::waitFor([&] {
            GetParam().turn(*watcher_);
            return cond();
        });
    }
    // Turns until quiet: a few turns with nothing due.
    void settle()
    {
        // Five turns with nothing expected: a call that shows up during them is one the contract
        // forbids.
        for (int i = 0; i < 5; ++i)
            GetParam().turn(*watcher_);
    }

    std::unique_ptr<SocketWatcher> watcher_ = GetParam().make();
    int ends_[2] = {-1, -1};
};

// The callback reads both bytes, so once it has run nothing is left to report; calls must stay at
// 1 through the settle.
TEST_P(SocketWatcherContract, DataWakesTheWatchAndReadingItQuietsIt)
{
    int calls = 0;
    watcher_->Watch(ends_[0], [&] {
        ++calls;
        char b[16];
        ASSERT_EQ(::read(ends_[0], b, sizeof b), 2);
    });
    settle();
    EXPECT_EQ(calls, 0) << "nothing there yet";
    ASSERT_EQ(::write(ends_[1], "ab", 2), 2);
    ASSERT_TRUE(turnUntil([&] { return calls == 1; }));
    settle();
    EXPECT_EQ(calls, 1);
}

TEST_P(SocketWatcherContract, NoCallAfterUnwatchEvenFromInsideTheCall)
{
    int calls = 0;
    watcher_->Watch(ends_[0], [&] {
        ++calls;
        // The byte stays unread, so a watcher that kept calling for pending data after Unwatch
        // would push calls past 1.
        watcher_->Unwatch(ends_[0]);  // leaves the data unread
    });
    ASSERT_EQ(::write(ends_[1], "x", 1), 1);
    ASSERT_TRUE(turnUntil([&] { return calls == 1; }));
    settle();
    EXPECT_EQ(calls, 1);
}

TEST_P(SocketWatcherContract, ThePeersCloseWakesTheWatch)
{
    bool woken = false;
    watcher_->Watch(ends_[0], [&] {
        woken = true;
        watcher_->Unwatch(ends_[0]);
    });
    ::close(ends_[1]);
    // Marked closed so the destructor does not close this descriptor number a second time.
    ends_[1] = -1;
    EXPECT_TRUE(turnUntil([&] { return woken; }));
}

TEST_P(SocketWatcherContract, RoomToWriteWakesUntilStoppedAndReadingIsWatchedApart)
{
    int writable = 0;
    int readable = 0;
    watcher_->Watch(ends_[0], [&] {
        ++readable;
        char b[16];
        ASSERT_EQ(::read(ends_[0], b, sizeof b), 1);
    });
    watcher_->WatchWritable(ends_[0], [&] {
        if (++writable == 3)
            watcher_->StopWritable(ends_[0]);
    });
    // An empty socket's send buffer has room, so the write watch fires on every turn until the
    // third call stops it.
    ASSERT_TRUE(turnUntil([&] { return writable == 3; })) << "an empty socket has room";
    settle();
    EXPECT_EQ(writable, 3);
    EXPECT_EQ(readable, 0);
    ASSERT_EQ(::write(ends_[1], "r", 1), 1);
    ASSERT_TRUE(turnUntil([&] { return readable == 1; })) << "stopping the writes left the reads watched";

    // Unwatch drops the write watch just set as well as the read watch, so neither the new byte
    // nor the room to write brings a call.
    watcher_->WatchWritable(ends_[0], [&] { ++writable; });
    watcher_->Unwatch(ends_[0]);
    ASSERT_EQ(::write(ends_[1], "r", 1), 1);
    settle();
    EXPECT_EQ(writable, 3);
    EXPECT_EQ(readable, 1);
}

TEST_P(SocketWatcherContract, TheEndOfAConnectWakesTheWriteWatchEitherWay)
{
    // A listener, and a port bound with nobody listening, which refuses.
    const auto boundPort = [](int fd) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        // Binding to port 0 lets the kernel pick a free loopback port; getsockname reads back
        // which one it chose.
        return ntohs(address.sin_port);
    };
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    const std::uint16_t ports[2] = {boundPort(listener), boundPort(closed)};
    ASSERT_EQ(::listen(listener, 1), 0);
    const struct {
        std::uint16_t port;
        const char* outcome;
    } cases[] = {{ports[0], ""}, {ports[1], "Connection refused"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        platform::net::TcpConnection client;
        platform::Status status = client.BeginConnect(*platform::net::ParseIpv4("127.0.0.1", c.port));
        // If BeginConnect settles at once, no watch is set and its status alone is compared with
        // the expected outcome.
        if (status.ok() && client.IsConnecting()) {
            const int fd = client.fd();
            watcher_->WatchWritable(fd, [&] {
                status = client.FinishConnect();
                // The watch stays only while the connect is still pending; a result either way
                // ends it.
                if (!status.ok() || !client.IsConnecting())
                    watcher_->Unwatch(fd);
            });
            ASSERT_TRUE(turnUntil([&] { return !client.IsConnecting(); }));
        }
        EXPECT_EQ(platform::StatusText(status), c.outcome);
    }
    ::close(listener);
    ::close(closed);
}

// Runs every contract test against both watchers; the test names end in Kind::name.
INSTANTIATE_TEST_SUITE_P(
    Watchers, SocketWatcherContract,
    ::testing::Values(
        Kind{"Qt", [] { return std::unique_ptr<SocketWatcher>(std::make_unique<QtSocketWatcher>()); },
             [](SocketWatcher&) { QCoreApplication::processEvents(); }},
        Kind{"Polling",
             [] { return std::unique_ptr<SocketWatcher>(std::make_unique<testing::PollingSocketWatcher>()); },
             [](SocketWatcher& w) { static_cast<testing::PollingSocketWatcher&>(w).Turn(); }}),
    [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace analyzer
