// The control socket in front of the driver, in this process: who may
// connect, the frames it takes and refuses, and the driver's statuses
// passed through unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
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

class ControlServerTest : public ::testing::Test {
protected:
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

    void serve(uid_t allowed)
    {
        server_ = std::make_unique<trzmon_host::ControlServer>(DeviceSocketPath("TrzMon"), allowed);
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
    }

    // Sends raw bytes on a fresh connection; the reply header, or nothing
    // when the host hung up.
    std::optional<ReplyHeader> exchange(const std::string& bytes)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, DeviceSocketPath("TrzMon").c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        WriteFully(fd, bytes.data(), bytes.size());
        unsigned char reply[kReplyHeaderSize];
        std::optional<ReplyHeader> header;
        if (ReadFully(fd, reply, sizeof reply))
            header = DecodeReplyHeader(reply);
        ::close(fd);
        return header;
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
    serve(::geteuid() + 1);
    Device device = Device::Open("TrzMon");
    ASSERT_TRUE(device.valid());
    EXPECT_EQ(device.DeviceIoControl(trzmon::IOCTL_MONITOR_STOP, nullptr, 0, nullptr, 0).status, kStatusPipeBroken);
}

TEST_F(ControlServerTest, OtherRequestKindsAndOversizedFrames)
{
    serve(::geteuid());
    auto frame = [](std::uint32_t major, std::uint32_t inputLength, std::uint32_t outputLength) {
        return EncodeRequestHeader({major, 0, inputLength, outputLength}) + std::string(std::min(inputLength, 16u), 'x');
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::uint32_t> status;  // none: the host hangs up
    };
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
    for (int i = 0; i < 40; ++i) {
        Device device = Device::Open("TrzMon");
        ASSERT_TRUE(device.valid()) << StatusText(device.status());
        ASSERT_EQ(device.DeviceIoControl(trzmon::IOCTL_MONITOR_STOP, u32(0).data(), 4, nullptr, 0).status, 0u);
    }
    // Ended threads are joined when the next connection comes in: what is
    // left is the probe and at most the one before it.
    EXPECT_TRUE(testing_support::waitFor([&] {
        Device probe = Device::Open("TrzMon");
        return probe.valid() && server_->ServerThreadCount() <= 2;
    }));
}
