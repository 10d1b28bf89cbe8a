// The control socket in front of the driver, in this process: who may
// connect, the frames it takes and refuses, and the driver's statuses
// passed through unchanged.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <system_error>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "control_server.h"
#include "driver/monitor_protocol.h"
#include "driver/trzmon.h"
#include "platform/devices/control_frame.h"
#include "platform/devices/device.h"
#include "platform/nt/io_manager.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

using namespace platform::devices;

namespace {

std::string u32(std::uint32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// Each test loads the trzmon driver into this process and starts a control server on its socket,
// under a temporary runtime directory that env_ points XDG_RUNTIME_DIR at. TearDown destroys the
// server before it unloads the driver, so its connections end while the driver they call is still
// loaded.
class ControlServerTest : public ::testing::Test {
protected:
    // The "trz" folder is made owner-only under the fresh runtime directory. The debug print sink
    // is swapped for null, and the previous one is kept so that TearDown can put it back.
    void SetUp() override
    {
        ::mkdir((runtime_.path() + "/trz").c_str(), 0700);
        previousSink_ = nt::SetDebugPrintSink(nullptr);
        ASSERT_EQ(nt::IoLoadDriver(trzmon::DriverEntry, "trzmon", &driver_), nt::STATUS_SUCCESS);
    }

    void TearDown() override
    {
        server_.reset();
        nt::IoUnloadDriver(driver_);
        nt::SetDebugPrintSink(previousSink_);
    }

    // allowed is the one user id the server accepts; limits and startThread default to the
    // server's own. An ASSERT inside a void helper returns only from the helper, so a test that
    // calls serve() goes on after a failed start.
    void serve(uid_t allowed, trzmon_host::ControlLimits limits = {},
               trzmon_host::ControlServer::ThreadStarter startThread = {})
    {
        server_ = std::make_unique<trzmon_host::ControlServer>(DeviceSocketPath("TrzMon"), allowed, limits,
                                                               std::move(startThread));
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
    }

    // Sends raw bytes on a fresh connection; the reply header, or nothing
    // when the host hung up.
    std::optional<ReplyHeader> exchange(const std::string& bytes)
    {
        // EXPECT rather than ASSERT is used here because a fatal gtest assertion cannot be used in
        // a function that returns a value.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, DeviceSocketPath("TrzMon").c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        WriteFully(fd, bytes.data(), bytes.size());
        unsigned char reply[kReplyHeaderSize];
        std::optional<ReplyHeader> header;
        // ReadFully fails when the host closes before a whole reply header arrives, which leaves
        // header empty; that empty value is how a hang-up is reported.
        if (ReadFully(fd, reply, sizeof reply))
            header = DecodeReplyHeader(reply);
        ::close(fd);
        return header;
    }

    // A connection of our own with the raw bytes sent; a read on it gives up
    // after a generous limit instead of hanging the test.
    int connectRaw()
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, DeviceSocketPath("TrzMon").c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // With a 30 s receive limit, a read that gets nothing returns -1 instead of blocking
        // forever, which keeps it apart from the 0 of a hang-up.
        const timeval limit{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        return fd;
    }

    // Sends a stop with four zero bytes of input and keeps only the status. The tests use it as a
    // probe: 0 means the host still serves that connection, and kStatusPipeBroken means it dropped
    // it.
    static std::uint32_t stop(Device& device)
    {
        return device.DeviceIoControl(trzmon::IOCTL_MONITOR_STOP, u32(0).data(), 4, nullptr, 0).status;
    }

    testing_support::TempDir runtime_;
    testing_support::ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.path()};
    nt::DRIVER_OBJECT* driver_ = nullptr;
    std::unique_ptr<trzmon_host::ControlServer> server_;
    nt::DebugPrintSink previousSink_;
};

TEST_F(ControlServerTest, DriverStatusesComeBackUnchanged)
{
    serve(::geteuid());
    struct stat st {};
    ASSERT_EQ(::stat(DeviceSocketPath("TrzMon").c_str(), &st), 0);
    // The socket is made readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Device device = Device::Open("TrzMon");
    ASSERT_TRUE(device.valid()) << StatusText(device.status());
    struct Case {
        const char* name;
        std::uint32_t code;
        std::string input;
        std::uint32_t outputLength;
        std::uint32_t status;
    };
    // The expected statuses are the driver's own, written as raw numbers. In every case, failed or
    // not, no bytes come back (information 0).
    const Case cases[] = {
        {"start without ports", trzmon::IOCTL_MONITOR_START, u32(1), 0, 0xC000000E},
        {"short start", trzmon::IOCTL_MONITOR_START, "\x01", 0, 0xC000000D},
        {"stop", trzmon::IOCTL_MONITOR_STOP, u32(0), 0, 0},
        {"read", trzmon::IOCTL_MONITOR_READ, "", trzmon::MONITOR_READ_BUFFER_SIZE, 0},
        {"read too small", trzmon::IOCTL_MONITOR_READ, "", trzmon::MONITOR_READ_BUFFER_SIZE - 1, 0xC0000023},
        {"unknown code", 0x10012010, "", 0, 0xC0000010},
    };
    std::vector<char> output(trzmon::MONITOR_READ_BUFFER_SIZE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IoControlResult result = device.DeviceIoControl(
            c.code, c.input.data(), static_cast<std::uint32_t>(c.input.size()), output.data(), c.outputLength);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.information, 0u);
    }
}

TEST_F(ControlServerTest, AnotherUserIsRefused)
{
    // Only a user other than this one is allowed. The connection itself still succeeds, so the
    // device opens as valid, and the refusal shows only as a broken pipe on the first request.
    serve(::geteuid() + 1);
    Device device = Device::Open("TrzMon");
    ASSERT_TRUE(device.valid());
    EXPECT_EQ(device.DeviceIoControl(trzmon::IOCTL_MONITOR_STOP, nullptr, 0, nullptr, 0).status, kStatusPipeBroken);
}

TEST_F(ControlServerTest, OtherRequestKindsAndOversizedFrames)
{
    serve(::geteuid());
    // The header declares inputLength bytes, but at most 16 'x' bytes follow. A frame that
    // declares more than kMaxFrameBuffer must therefore be refused on its header alone, without
    // the host waiting for a body.
    auto frame = [](std::uint32_t major, std::uint32_t inputLength, std::uint32_t outputLength) {
        return EncodeRequestHeader({major, 0, inputLength, outputLength}) + std::string(std::min(inputLength, 16u), 'x');
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::uint32_t> status;  // none: the host hangs up
    };
    // Request kinds are given as raw major numbers. Read, write and flush succeed with no data,
    // the other kinds get the same refusal status, and an oversized length makes the host hang up
    // without any reply.
    const Case cases[] = {
        {"read", frame(3, 0, 16), 0},
        {"write", frame(4, 4, 0), 0},
        {"flush", frame(9, 0, 0), 0},
        {"query information", frame(5, 0, 0), 0xC0000010},
        {"create", frame(0, 0, 0), 0xC0000010},
        {"close", frame(2, 0, 0), 0xC0000010},
        {"beyond the last kind", frame(99, 0, 0), 0xC0000010},
        {"input too long", frame(14, kMaxFrameBuffer + 1, 0), std::nullopt},
        {"output too long", frame(14, 0, kMaxFrameBuffer + 1), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = exchange(c.bytes);
        ASSERT_EQ(reply.has_value(), c.status.has_value());
        if (reply) {
            EXPECT_EQ(reply->status, *c.status);
            EXPECT_EQ(reply->information, 0u);
        }
    }
}

TEST_F(ControlServerTest, SecondHostOnTheSameSocketIsRefused)
{
    serve(::geteuid());
    // A second server on the same socket path must fail to start with an error naming the running
    // instance, while the first keeps serving.
    trzmon_host::ControlServer second(DeviceSocketPath("TrzMon"), ::geteuid());
    std::string error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_NE(error.find("another trzmon is running"), std::string::npos);
}

}  // namespace

TEST_F(ControlServerTest, ConnectionsThatEndLeaveNoThreadBehind)
{
    // The analyzer may open and close the control device many times over a
    // long run; each ended connection's thread must not stay with the host.
    serve(::geteuid());
    // Each Device closes when it goes out of scope at the end of its iteration, so the loop makes
    // 40 connections that each end after one stop.
    for (int i = 0; i < 40; ++i) {
        Device device = Device::Open("TrzMon");
        ASSERT_TRUE(device.valid()) << StatusText(device.status());
        ASSERT_EQ(device.DeviceIoControl(trzmon::IOCTL_MONITOR_STOP, u32(0).data(), 4, nullptr, 0).status, 0u);
    }
    // Ended threads are joined when the next connection comes in: what is
    // left is the probe and at most the one before it.
    EXPECT_TRUE(testing_support::waitFor([&] {
        // The probe is opened anew on each try of waitFor, since it is the arrival of a connection
        // that gets the ended threads joined.
        Device probe = Device::Open("TrzMon");
        return probe.valid() && server_->ServerThreadCount() <= 2;
    }));
}

TEST_F(ControlServerTest, ConnectionsBeyondTheLimitAreRefused)
{
    trzmon_host::ControlLimits limits;
    // With room for two connections, the third one is refused while the first two are held.
    limits.maxConnections = 2;
    serve(::geteuid(), limits);
    // The first connection is held through a pointer so that it can be closed partway through the
    // test with reset().
    auto first = std::make_unique<Device>(Device::Open("TrzMon"));
    Device second = Device::Open("TrzMon");
    // An answer on each shows that the host holds both.
    ASSERT_EQ(stop(*first), 0u);
    ASSERT_EQ(stop(second), 0u);

    Device third = Device::Open("TrzMon");
    EXPECT_EQ(stop(third), kStatusPipeBroken);
    EXPECT_EQ(stop(second), 0u) << "the connections held go on";

    // Once one hangs up, its place is free again.
    first.reset();
    // waitFor retries because the place is freed only after the host has seen the hang-up, which
    // may come later than reset() returns.
    EXPECT_TRUE(testing_support::waitFor([&] {
        Device next = Device::Open("TrzMon");
        return stop(next) == 0u;
    }));
}

TEST_F(ControlServerTest, RequestStalledHalfwayEndsItsConnection)
{
    trzmon_host::ControlLimits limits;
    // A request whose bytes stop arriving for 100 ms counts as stalled.
    limits.requestTimeout = std::chrono::milliseconds(100);
    serve(::geteuid(), limits);
    // Idle before any of the stalls below and after them: waiting between
    // requests is not a stall.
    Device idle = Device::Open("TrzMon");
    ASSERT_EQ(stop(idle), 0u);

    // This header promises four bytes of input, so the third case below stops two bytes short of a
    // whole frame.
    const std::string header = EncodeRequestHeader({kMajorDeviceControl, trzmon::IOCTL_MONITOR_STOP, 4, 0});
    struct Case {
        const char* name;
        std::string sent;
    };
    const Case cases[] = {
        {"one byte of the header", header.substr(0, 1)},
        {"most of the header", header.substr(0, 15)},
        {"the header and half the input", header + std::string(2, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = connectRaw();
        ASSERT_TRUE(WriteFully(fd, c.sent.data(), c.sent.size()));
        char byte;
        // The host hangs up (0) rather than answer or wait on; -1 would be
        // the test's own limit running out.
        EXPECT_EQ(::read(fd, &byte, 1), 0);
        ::close(fd);
    }
    EXPECT_EQ(stop(idle), 0u);
}

TEST_F(ControlServerTest, RepliesNeverTakenEndTheConnection)
{
    trzmon_host::ControlLimits limits;
    limits.requestTimeout = std::chrono::milliseconds(100);
    serve(::geteuid(), limits);
    const int fd = connectRaw();
    // Requests sent and sent, their replies never read: once the socket is
    // full both ways the host's reply cannot go out, and it must give up.
    const std::string request = EncodeRequestHeader({kMajorDeviceControl, trzmon::IOCTL_MONITOR_STOP, 4, 0}) + u32(0);
    // 1024 requests are queued in a single buffer, so one send can fill the socket quickly.
    std::string burst;
    for (int i = 0; i < 1024; ++i)
        burst += request;
    // A send may go out in part; the next one goes on from there, so the
    // host always sees whole frames.
    for (std::size_t sent = 0;;) {
        // The offset is taken modulo the burst length, so each send resumes at the exact byte
        // where the last one stopped. For example, if 1.5 bursts have gone out, the next send
        // starts halfway through the burst, and frames stay whole.
        const std::size_t at = sent % burst.size();
        const ssize_t n = ::send(fd, burst.data() + at, burst.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    // poll returning 1 within 30 s with a hang-up flag set shows that the host closed the
    // connection it could no longer answer.
    pollfd hangUp{fd, POLLRDHUP, 0};
    ASSERT_EQ(::poll(&hangUp, 1, 30000), 1) << "the host still holds the connection";
    EXPECT_TRUE(hangUp.revents & (POLLHUP | POLLRDHUP));
    ::close(fd);
}

TEST_F(ControlServerTest, ConnectionWithoutAThreadIsRefusedAndTheHostGoesOn)
{
    int refusals = 1;
    // The thread starter throws EAGAIN once, as a failed thread creation would, and starts threads
    // normally after that. So only the first connection is refused.
    serve(::geteuid(), {}, [&](std::function<void()> run) {
        if (refusals-- > 0)
            throw std::system_error(EAGAIN, std::generic_category(), "thread");
        return std::thread(std::move(run));
    });
    Device refused = Device::Open("TrzMon");
    EXPECT_EQ(stop(refused), kStatusPipeBroken);
    Device served = Device::Open("TrzMon");
    EXPECT_EQ(stop(served), 0u);
    // Only the served connection has a thread; the refused one left none behind.
    EXPECT_EQ(server_->ServerThreadCount(), 1u);
}

TEST_F(ControlServerTest, RequestWhoseBuffersCannotBeHadIsRefused)
{
    trzmon_host::ControlLimits limits;
    // The budget covers two read buffers across all requests in flight.
    limits.bufferBudget = 2 * trzmon::MONITOR_READ_BUFFER_SIZE;
    serve(::geteuid(), limits);
    Device device = Device::Open("TrzMon");
    Device other = Device::Open("TrzMon");
    std::vector<char> output(kMaxFrameBuffer);
    // The input vector really holds three buffers' worth of bytes, so the case that declares that
    // length passes real data.
    const std::vector<char> input(3 * trzmon::MONITOR_READ_BUFFER_SIZE, 'x');
    struct Case {
        const char* name;
        std::uint32_t inputLength;
        std::uint32_t outputLength;
        std::uint32_t status;
    };
    // Requests within the budget succeed. Those that need more input or output than it allows are
    // refused with a status, and no bytes come back. The read that follows the refusals succeeds,
    // which shows the refused requests kept nothing.
    const Case cases[] = {
        {"a read within the budget", 0, trzmon::MONITOR_READ_BUFFER_SIZE, 0},
        {"the whole budget", 0, 2 * trzmon::MONITOR_READ_BUFFER_SIZE, 0},
        {"input beyond it", 3 * trzmon::MONITOR_READ_BUFFER_SIZE, 0, 0xC000009A},
        {"output beyond it", 0, kMaxFrameBuffer, 0xC000009A},
        {"a read after the refusals", 0, trzmon::MONITOR_READ_BUFFER_SIZE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IoControlResult result =
            device.DeviceIoControl(trzmon::IOCTL_MONITOR_READ, input.data(), c.inputLength, output.data(), c.outputLength);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.information, 0u);
    }
    // The other connection, idle until now, is still answered after the refusals.
    EXPECT_EQ(stop(other), 0u) << "the budget is given back after each request";
}
