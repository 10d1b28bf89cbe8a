// The client side of a control socket against a stand-in host that answers
// with fixed bytes: the request frame, statuses passed through, a host that
// goes away and a reply that claims more than was asked.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/devices/control_frame.h"
#include "platform/devices/device.h"
#include "testing/scoped_env.h"

using namespace platform::devices;

namespace {

// Accepts one connection, reads one request and answers with fixed bytes.
class StandInHost {
public:
    // The socket is bound and listening before the constructor returns, so Device::Open right
    // after finds it. The thread then serves one connection: header, inputLength bytes of input,
    // and reply_ whatever was asked.
    StandInHost(const std::string& path, std::string reply) : reply_(std::move(reply))
    {
        listen_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying at most size minus one bytes into the zeroed address keeps sun_path
        // NUL-terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::listen(listen_, 1);
        thread_ = std::thread([this] {
            const int fd = ::accept(listen_, nullptr, nullptr);
            unsigned char head[kRequestHeaderSize];
            if (ReadFully(fd, head, sizeof head)) {
                request = DecodeRequestHeader(head);
                input.resize(request.inputLength);
                ReadFully(fd, input.data(), input.size());
                // An empty reply writes nothing, so the client only sees the connection close.
                WriteFully(fd, reply_.data(), reply_.size());
            }
            ::close(fd);
        });
    }
    ~StandInHost()
    {
        join();
        ::close(listen_);
    }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    // Written by the thread; read only after join().
    RequestHeader request;
    std::string input;

private:
    int listen_ = -1;
    std::string reply_;
    std::thread thread_;
};

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ::mkdir((runtime_.path() + "/trz").c_str(), 0700); }
    testing_support::TempDir runtime_;
    // Members are built in declaration order, so runtime_ exists before env_ uses its path.
    testing_support::ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.path()};
};

TEST_F(DeviceTest, RepliesAreTakenAsTheHostSendsThemOrRefused)
{
    struct Case {
        const char* name;
        std::string reply;
        std::uint32_t status;
        std::uint32_t information;
        std::string output;
        bool stillOpen;
    };
    // Nine claimed bytes exceed the eight-byte buffer below, and three promised but two sent is a
    // short read; these and a silent close are expected to give kStatusPipeBroken and a closed
    // device.
    const Case cases[] = {
        {"output", EncodeReplyHeader(0, 3) + "abc", 0, 3, "abc", true},
        {"driver status", EncodeReplyHeader(0xC0000023, 0), 0xC0000023, 0, "", true},
        {"more than asked", EncodeReplyHeader(0, 9) + "123456789", kStatusPipeBroken, 0, "", false},
        {"host hangs up", "", kStatusPipeBroken, 0, "", false},
        {"output cut short", EncodeReplyHeader(0, 3) + "ab", kStatusPipeBroken, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(DeviceSocketPath("TrzMon").c_str());
        StandInHost host(DeviceSocketPath("TrzMon"), c.reply);
        Device device = Device::Open("TrzMon");
        ASSERT_TRUE(device.valid()) << StatusText(device.status());
        // Zeroed, so std::string(output) stops at the first NUL after "abc"; its size 8 is the
        // expected outputLength.
        char output[8] = {};
        const std::uint32_t port = 7;
        const IoControlResult result = device.DeviceIoControl(0x10012004, &port, 4, output, sizeof output);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.information, c.information);
        EXPECT_EQ(device.valid(), c.stillOpen);
        if (c.stillOpen) {
            EXPECT_EQ(std::string(output), c.output);
        }
        // Joining makes the thread's writes to request and input visible before they are checked.
        host.join();
        EXPECT_EQ(host.request.major, kMajorDeviceControl);
        EXPECT_EQ(host.request.code, 0x10012004u);
        EXPECT_EQ(host.request.outputLength, 8u);
        // port's four bytes as stored; on a little-endian machine 7 is 07 00 00 00.
        EXPECT_EQ(host.input, std::string("\x07\x00\x00\x00", 4));
    }
}

TEST_F(DeviceTest, OpenFailsWithAReason)
{
    Device absent = Device::Open("TrzMon");
    EXPECT_FALSE(absent.valid());
    // With no host listening, the text must contain the socket path followed by ": ".
    EXPECT_NE(StatusText(absent.status()).find(DeviceSocketPath("TrzMon") + ": "), std::string::npos);
    EXPECT_EQ(absent.DeviceIoControl(0x10012008, nullptr, 0, nullptr, 0).status, kStatusPipeBroken);

    ::unsetenv("XDG_RUNTIME_DIR");
    Device noFolder = Device::Open("TrzMon");
    EXPECT_FALSE(noFolder.valid());
    EXPECT_EQ(StatusText(noFolder.status()), "XDG_RUNTIME_DIR is not set");
}

}  // namespace
