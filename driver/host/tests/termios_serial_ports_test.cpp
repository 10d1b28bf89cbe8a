// The real serial ports under the driver, over a pseudo-terminal pair: what
// each serial request does on the line and what it answers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "driver/serial_ioctl.h"
#include "platform/serial/fake_port.h"
#include "termios_serial_ports.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

using namespace nt;
using namespace serial_ioctl;

namespace {

std::string u32(std::uint32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

class TermiosSerialPortsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line_.ok());
        ports_.addPort(1, line_.a());
        ASSERT_EQ(NtCreateFile(&file_, "\\??\\COM1", FILE_ALL_ACCESS).Status, STATUS_SUCCESS);
    }

    void TearDown() override
    {
        if (file_)
            NtClose(file_);
    }

    IoResult control(ULONG code, const std::string& input = {}, ULONG outputLength = 0)
    {
        output_.assign(outputLength, 0);
        return NtDeviceIoControlFile(file_, code, input.data(), static_cast<ULONG>(input.size()), output_.data(),
                                     outputLength);
    }

    testing_support::PtyPair line_;
    trzmon_host::TermiosSerialPorts ports_{std::chrono::milliseconds(1)};
    FILE_OBJECT* file_ = nullptr;
    std::string output_;
};

TEST_F(TermiosSerialPortsTest, SettingsAreAppliedAndReadBack)
{
    struct Case {
        const char* name;
        ULONG code;
        std::string input;
        NTSTATUS status;
    };
    const Case cases[] = {
        {"baud rate", IOCTL_SERIAL_SET_BAUD_RATE, u32(19200), STATUS_SUCCESS},
        {"rate without a constant", IOCTL_SERIAL_SET_BAUD_RATE, u32(14400), STATUS_SUCCESS},
        {"baud rate 0", IOCTL_SERIAL_SET_BAUD_RATE, u32(0), STATUS_INVALID_PARAMETER},
        {"short baud rate", IOCTL_SERIAL_SET_BAUD_RATE, "\x01\x02", STATUS_BUFFER_TOO_SMALL},
        {"two stop bits", IOCTL_SERIAL_SET_LINE_CONTROL, std::string("\x02\x00\x08", 3), STATUS_SUCCESS},
        {"1.5 stop bits", IOCTL_SERIAL_SET_LINE_CONTROL, std::string("\x01\x00\x08", 3), STATUS_INVALID_PARAMETER},
        {"unknown parity", IOCTL_SERIAL_SET_LINE_CONTROL, std::string("\x00\x05\x08", 3), STATUS_INVALID_PARAMETER},
        {"short line control", IOCTL_SERIAL_SET_LINE_CONTROL, std::string("\x00\x00", 2), STATUS_BUFFER_TOO_SMALL},
        // A pseudo-terminal has no modem lines; that is no failure.
        {"dtr", IOCTL_SERIAL_SET_DTR, "", STATUS_SUCCESS},
        {"rts", IOCTL_SERIAL_CLR_RTS, "", STATUS_SUCCESS},
        {"break", IOCTL_SERIAL_SET_BREAK_ON, "", STATUS_SUCCESS},
        {"break off", IOCTL_SERIAL_SET_BREAK_OFF, "", STATUS_SUCCESS},
        {"xoff", IOCTL_SERIAL_SET_XOFF, "", STATUS_SUCCESS},
        {"xon", IOCTL_SERIAL_SET_XON, "", STATUS_SUCCESS},
        {"unknown code", 0x1B0060, "", STATUS_INVALID_DEVICE_REQUEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(control(c.code, c.input).Status, c.status);
    }
    const IoResult baud = control(IOCTL_SERIAL_GET_BAUD_RATE, {}, 4);
    EXPECT_EQ(baud.Status, STATUS_SUCCESS);
    EXPECT_EQ(output_.substr(0, baud.Information), u32(14400));
    const IoResult lineControl = control(IOCTL_SERIAL_GET_LINE_CONTROL, {}, 3);
    EXPECT_EQ(lineControl.Status, STATUS_SUCCESS);
    EXPECT_EQ(output_.substr(0, lineControl.Information), std::string("\x02\x00\x08", 3));
    EXPECT_EQ(control(IOCTL_SERIAL_GET_BAUD_RATE, {}, 3).Status, STATUS_BUFFER_TOO_SMALL);
}

TEST_F(TermiosSerialPortsTest, BytesCrossTheLineBothWays)
{
    const int remote = ::open(line_.b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(remote, 0);
    EXPECT_EQ(NtWriteFile(file_, "to the line", 11).Information, 11u);
    std::string received;
    EXPECT_TRUE(testing_support::waitFor([&] {
        char buffer[32];
        const ssize_t n = ::read(remote, buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, static_cast<std::size_t>(n));
        return received == "to the line";
    }));

    char buffer[32];
    const IoResult nothing = NtReadFile(file_, buffer, sizeof buffer);
    EXPECT_EQ(nothing.Status, STATUS_SUCCESS);
    EXPECT_EQ(nothing.Information, 0u);

    ASSERT_EQ(::write(remote, "back", 4), 4);
    std::string read;
    EXPECT_TRUE(testing_support::waitFor([&] {
        const IoResult r = NtReadFile(file_, buffer, sizeof buffer);
        read.append(buffer, r.Information);
        return read == "back";
    }));
    ::close(remote);
}

TEST_F(TermiosSerialPortsTest, PortOpensForOneCallerAtATime)
{
    FILE_OBJECT* second = nullptr;
    EXPECT_EQ(NtCreateFile(&second, "\\??\\COM1", FILE_ALL_ACCESS).Status, STATUS_ACCESS_DENIED);
    NtClose(file_);
    file_ = nullptr;
    ASSERT_EQ(NtCreateFile(&second, "\\??\\COM1", FILE_ALL_ACCESS).Status, STATUS_SUCCESS);
    NtClose(second);
    EXPECT_FALSE(ports_.isAttached(1));
}

// A port whose device is absent opens, as its device may come back; its
// requests answer "no such device" until it does, then reach it.
TEST(TermiosSerialPorts, AnAbsentDeviceAnswersNoSuchDeviceUntilItComesBack)
{
    testing_support::TempDir dir;
    const std::string path = dir.path() + "/adapter";
    trzmon_host::TermiosSerialPorts ports{std::chrono::milliseconds(1)};
    ports.addPort(2, path);
    FILE_OBJECT* file = nullptr;
    ASSERT_EQ(NtCreateFile(&file, "\\??\\COM2", FILE_ALL_ACCESS).Status, STATUS_SUCCESS);
    char buffer[4] = {};
    ULONG baud = 0;
    EXPECT_EQ(NtWriteFile(file, "ab", 2).Status, STATUS_NO_SUCH_DEVICE);
    EXPECT_EQ(NtReadFile(file, buffer, sizeof buffer).Status, STATUS_NO_SUCH_DEVICE);
    EXPECT_EQ(NtDeviceIoControlFile(file, IOCTL_SERIAL_GET_BAUD_RATE, nullptr, 0, &baud, sizeof baud).Status,
              STATUS_NO_SUCH_DEVICE);
    FILE_OBJECT* second = nullptr;
    EXPECT_EQ(NtCreateFile(&second, "\\??\\COM2", FILE_ALL_ACCESS).Status, STATUS_ACCESS_DENIED)
        << "still one caller at a time";

    testing_support::PtyPair line;
    ASSERT_TRUE(line.ok());
    ASSERT_EQ(::symlink(line.a().c_str(), path.c_str()), 0);
    EXPECT_EQ(NtWriteFile(file, "ab", 2).Status, STATUS_SUCCESS);
    const int remote = testing_support::OpenRawPeer(line.b());
    ASSERT_GE(remote, 0);
    std::string got;
    EXPECT_TRUE(testing_support::waitFor([&] {
        char c[8];
        const ssize_t n = ::read(remote, c, sizeof c);
        if (n > 0)
            got.append(c, static_cast<std::size_t>(n));
        return got == "ab";
    }));
    ::close(remote);
    NtClose(file);
}

// A real port's line held by flow control (RTS/CTS, its CTS low) keeps what
// was written in its driver's queue, and a flush, which the published port
// sends before it applies a program's settings call, waits for that queue:
// at most twice the time it takes at the line's speed and a second, here
// hours (a pseudo-terminal keeps no queue, so a line of memory stands in for
// the port). When the host is stopped meanwhile, the flush ends at once, so
// that the host exits when asked instead of after that wait, and the close
// that follows empties the queue instead of waiting for it.
TEST(TermiosSerialPorts, AStopEndsAFlushWaitingForALineHeldByFlowControlAndTheCloseEmptiesItsQueue)
{
    platform::ManualClock clock;
    platform::serial::FakePort* line = nullptr;
    trzmon_host::TermiosSerialPorts ports{std::chrono::milliseconds(1), [&] {
                                              auto port = std::make_unique<platform::serial::FakePort>(clock);
                                              line = port.get();
                                              return port;
                                          }};
    ports.addPort(1, "/dev/ttyS0");
    ASSERT_NE(line, nullptr);
    FILE_OBJECT* file = nullptr;
    ASSERT_EQ(NtCreateFile(&file, "\\??\\COM1", FILE_ALL_ACCESS).Status, STATUS_SUCCESS);
    platform::serial::Settings settings = line->settings().value();
    settings.baudRate = 50;
    settings.rtsCts = true;
    ASSERT_TRUE(line->applySettings(settings).ok());
    line->setModemLines({});
    const std::string written(1024, 'q');
    ASSERT_EQ(NtWriteFile(file, written.data(), static_cast<ULONG>(written.size())).Status, STATUS_SUCCESS);
    // 64 KiB take about four hours at 50 baud; the flush would wait eight.
    constexpr std::size_t kQueued = 64 * 1024;
    line->setOutputQueued(kQueued);
    ASSERT_TRUE(line->queueCounts().value().ctsHold);

    std::promise<NTSTATUS> answered;
    std::future<NTSTATUS> answer = answered.get_future();
    std::thread flush([&] { answered.set_value(NtSendRequest(file, IRP_MJ_FLUSH_BUFFERS).Status); });
    // Before the flush looks at the line or while it waits for it: either way
    // it waits no more.
    ports.endWaits();
    const bool ended = testing_support::waitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    if (!ended)
        line->setOutputQueued(0);  // the line lets the queue go, and the flush ends
    flush.join();
    NtClose(file);
    ASSERT_TRUE(ended) << "after the stop the flush still waited for the held line (up to "
                       << 2 * kQueued * 11 / 50 + 1 << " s)";
    EXPECT_EQ(answer.get(), STATUS_TIMEOUT) << "the queue was not sent";
    EXPECT_EQ(line->purges(), std::vector<platform::serial::Purge>{platform::serial::Purge::Output})
        << "the close empties the queue instead of waiting for it";
}

}  // namespace
