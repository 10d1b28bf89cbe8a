// The replacement-driver stand-in as a process: two pseudo-terminal pairs
// stand for the two ports of a monitoring cable; what the far ends write
// comes back through the control device as stamped records of each port.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "driver/monitor_protocol.h"
#include "platform/devices/device.h"
#include "testing/child_process.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

extern char** environ;

namespace {

using platform::devices::Device;

// One record read back: the type byte with the port bit in 0x80, the counter, and the data byte.
struct Heard {
    std::uint8_t typeAndPort;
    std::uint64_t counter;
    std::uint8_t byte;
};

class TrqmonProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(first_.ok());
        ASSERT_TRUE(second_.ok());
        env_ = std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime_.path());
        const std::string program = testing_support::BinaryDir() + "/bin/drivers/trqmon";
        const std::string one = "1=" + first_.a();
        const std::string two = "2=" + second_.a();
        const char* argv[] = {program.c_str(), one.c_str(), two.c_str(), nullptr};
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        standIn_ = pid;
        ASSERT_TRUE(testing_support::waitFor([&] {
            device_ = Device::Open("TrqMon");
            return device_.valid();
        }));
    }

    void TearDown() override
    {
        device_.Close();
        for (int fd : far_)
            ::close(fd);
        if (standIn_.running()) {
            const auto status = standIn_.Stop();
            EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        }
    }

    std::uint32_t start(std::vector<std::uint8_t> select)
    {
        return device_
            .DeviceIoControl(trzmon::IOCTL_MONITOR_START, select.data(), static_cast<std::uint32_t>(select.size()),
                             nullptr, 0)
            .status;
    }

    void writeFar(const std::string& path, const std::string& bytes)
    {
        // Each far end opened here stays open in far_ until TearDown.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        far_.push_back(fd);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Reads records until `count` data records have come or the limit ends.
    std::vector<Heard> hear(std::size_t count)
    {
        std::vector<Heard> heard;
        std::vector<std::uint8_t> buffer(trzmon::MONITOR_READ_BUFFER_SIZE);
        testing_support::waitFor([&] {
            const auto result = device_.DeviceIoControl(trzmon::IOCTL_MONITOR_READ, nullptr, 0, buffer.data(),
                                                        static_cast<std::uint32_t>(buffer.size()));
            EXPECT_EQ(result.status, 0u);
            // Every record is read as 10 bytes, the size of a data record: type at 0, the counter
            // copied from bytes 1 to 8, the data byte at 9.
            for (std::size_t at = 0; at + 10 <= result.information; at += 10) {
                Heard h{buffer[at], 0, buffer[at + 9]};
                std::memcpy(&h.counter, &buffer[at + 1], 8);
                heard.push_back(h);
            }
            // A failed read also ends the wait.
            return heard.size() >= count || result.status != 0;
        });
        return heard;
    }

    testing_support::PtyPair first_, second_;
    testing_support::TempDir runtime_;
    std::unique_ptr<testing_support::ScopedEnv> env_;
    testing_support::ChildProcess standIn_;
    Device device_;
    std::vector<int> far_;
};

TEST_F(TrqmonProcessTest, ExternalMonitorMarksTheSecondPortsBytes)
{
    ASSERT_EQ(start({1, 2, 0, 0}), 0u);
    writeFar(first_.b(), "ab");
    const auto fromFirst = hear(2);
    writeFar(second_.b(), "c");
    const auto fromSecond = hear(1);
    ASSERT_EQ(fromFirst.size(), 2u);
    ASSERT_EQ(fromSecond.size(), 1u);
    // 0x02 is a data record of the first port; 0x82 adds the second port's bit.
    EXPECT_EQ(fromFirst[0].typeAndPort, 0x02);
    EXPECT_EQ(fromFirst[0].byte, 'a');
    EXPECT_EQ(fromFirst[1].byte, 'b');
    EXPECT_EQ(fromSecond[0].typeAndPort, 0x82);
    EXPECT_EQ(fromSecond[0].byte, 'c');
    // The first port's last byte was heard before the second write, so its counter cannot be
    // later.
    EXPECT_LE(fromFirst[1].counter, fromSecond[0].counter);
}

TEST_F(TrqmonProcessTest, InternalMonitorWatchesOnePort)
{
    // Equal indexes watch port 2 alone as the first port, so its records carry no port bit.
    ASSERT_EQ(start({2, 2, 0, 0}), 0u);
    writeFar(second_.b(), "x");
    const auto heard = hear(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].typeAndPort, 0x02);
    EXPECT_EQ(heard[0].byte, 'x');
}

// A refused start leaves nothing watched; a stop drops what was not read.
TEST_F(TrqmonProcessTest, RefusesUnknownPortsAndStopsCleanly)
{
    constexpr std::uint32_t kInvalidParameter = 0xC000000D;
    EXPECT_EQ(start({3, 3, 0, 0}), kInvalidParameter);
    EXPECT_EQ(start({1, 9, 0, 0}), kInvalidParameter);
    EXPECT_EQ(start({1, 1}), kInvalidParameter);
    ASSERT_EQ(start({1, 1, 0, 0}), 0u);
    writeFar(first_.b(), "z");
    ASSERT_EQ(hear(1).size(), 1u);
    EXPECT_EQ(device_.DeviceIoControl(trzmon::IOCTL_MONITOR_STOP, nullptr, 0, nullptr, 0).status, 0u);
    std::uint8_t buffer[64];
    // What the stop found unread was dropped, so this read moves no bytes.
    EXPECT_EQ(device_.DeviceIoControl(trzmon::IOCTL_MONITOR_READ, nullptr, 0, buffer, sizeof buffer).information, 0u);
}

}  // namespace
