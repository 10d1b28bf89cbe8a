// "Type" 2 end to end: the real trzmon host publishes a port that stands in
// for one end of a cable (a socat pair); a small Python program uses the
// published port while the capture engine monitors it.
#include "engine_fixture.h"

#include "analyzer/capture/monitor_decoders.h"
#include "analyzer/common/event_code.h"
#include "platform/serial/termios_port.h"
#include "testing/child_process.h"
#include "testing/pty_pair.h"
#include "testing/runtime_sweep.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <thread>
#include <limits>
#include <utility>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace analyzer::testing {
namespace {

using namespace std::chrono_literals;

// The monitor never opens a port of its own.
struct FakePortHolder {
    platform::ManualClock portClock;
    std::shared_ptr<platform::serial::FakePort> port = std::make_shared<platform::serial::FakePort>(portClock);
};

// The engine reads the real host on the real clock, as the analyzer does: a
// poll reads for half a second at most, so that a driver whose reads never
// run dry (a loss told again at every read) fails the test instead of
// holding it in one poll.
std::unique_ptr<EngineFixture> MonitorEngine(CaptureEngine::PortFactory factory)
{
    return std::make_unique<EngineFixture>(std::move(factory), std::chrono::milliseconds(5000), nullptr,
                                           TrqMonMonitor::PortIndexer{}, &platform::SystemClock::Instance());
}

// The capture so far, one entry per byte: its value and attribute.
std::vector<std::pair<std::uint8_t, DataAttr>> CapturedBy(EngineFixture& f)
{
    f.engine.OnTimer(TIMER_POLL);
    std::vector<std::pair<std::uint8_t, DataAttr>> out;
    if (f.frame.docs.empty())
        return out;
    std::vector<DataAttr> attrs;
    const auto bytes = DocumentBytes(*f.frame.docs[0], &attrs);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out.emplace_back(bytes[i], attrs[i]);
    return out;
}

pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Closed when the test ends, also when it ends early: a published port left
// open would keep the host from ending.
struct ScopedFd {
    int fd = -1;
    ~ScopedFd() { Close(); }
    void Close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// Killed and reaped when the test ends, unless it has ended by itself.
struct ScopedChild {
    pid_t pid = -1;
    ~ScopedChild()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    bool Ended(int& status)
    {
        if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid)
            pid = -1;
        return pid <= 0;
    }
};

class TrzMonCapture : public ::testing::Test, public FakePortHolder {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line_.ok());
        env_.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime_.path()));
        env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_CONFIG_DIR", config_.path()));
        testing_support::MapOnlyPorts(env_, {{1, line_.a()}});
        f_ = MonitorEngine([this] { return port; });
        f_->options.type = TYPE_MONITOR;
        f_->options.port = "COM1";
        f_->options.monitor = MONITOR_DATA_AND_EVENTS;
    }

    void TearDown() override
    {
        if (f_ && f_->engine.IsConnected())
            f_->engine.OnConnect();
        f_.reset();
        host_.Stop();
    }

    void StartHost()
    {
        host_ = Spawn({testing_support::BinaryDir() + "/bin/drivers/trzmon"});
        ASSERT_TRUE(host_.running());
        ASSERT_TRUE(testing_support::waitFor([&] {
            return std::filesystem::is_symlink(Link()) &&
                   platform::devices::Device::Open("TrzMon").valid();
        }));
    }

    std::string Link() const { return runtime_.path() + "/trz/COM1"; }

    std::vector<std::pair<std::uint8_t, DataAttr>> Captured() { return CapturedBy(*f_); }

    bool CapturedHas(std::uint8_t byte, DataAttr attr)
    {
        const auto all = Captured();
        return std::find(all.begin(), all.end(), std::make_pair(byte, attr)) != all.end();
    }

    testing_support::PtyPair line_;
    testing_support::TempDir runtime_;
    testing_support::RuntimeSweep sweep_{runtime_.path()};
    testing_support::TempDir config_;
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env_;
    std::unique_ptr<EngineFixture> f_;
    testing_support::ChildProcess host_;
};

// The monitored program: opens the published port and makes it raw (a
// settings call), waits for the far end's call, writes, changes the baud
// rate, waits for the far end's answer, writes again, closes.
constexpr const char* kProgram = R"(
import os, sys, termios, tty
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
got = b""
while got != b"go":
    got += os.read(fd, 2 - len(got))
os.write(fd, b"hello")
t = termios.tcgetattr(fd)
t[4] = t[5] = termios.B19200
termios.tcsetattr(fd, termios.TCSANOW, t)
got = b""
while got != b"world":
    got += os.read(fd, 5 - len(got))
os.write(fd, b"bye")
termios.tcdrain(fd)
os.close(fd)
)";

TEST_F(TrzMonCapture, WhatTheProgramDoesOnThePortIsCapturedInOrder)
{
    StartHost();
    f_->engine.OnConnect();
    ASSERT_TRUE(f_->engine.IsConnected()) << ::testing::PrintToString(f_->frame.reports());
    testing_support::ChildProcess program(Spawn({"/usr/bin/python3", "-c", kProgram, Link()}));
    ASSERT_TRUE(program.running());

    const int remote = ::open(line_.b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(remote, 0);
    ASSERT_TRUE(testing_support::waitFor([&] { return CapturedHas(EVT_PORT_OPENED, ATTR_EVENT_BYTE); }));
    // A settings call is in the capture once its last record, the line
    // parameters after the baud rate, is.
    const auto settingsCalls = [&] {
        const auto all = Captured();
        return std::count_if(all.begin(), all.end(), [](const auto& item) {
            return item.first == EVT_PORT_PARAMETERS_SET && (item.second & kFollowingByteMask) == ATTR_EVENT_BYTE;
        });
    };
    // The far end calls once the call that made the line raw is in the
    // capture, and answers once the baud-rate change is: two settings calls
    // the host takes one by one, as their pauses let it.
    ASSERT_TRUE(testing_support::waitFor([&] { return settingsCalls() == 1; }));
    ASSERT_EQ(::write(remote, "go", 2), 2);
    ASSERT_TRUE(testing_support::waitFor([&] { return settingsCalls() == 2; }));
    ASSERT_EQ(::write(remote, "world", 5), 5);
    ASSERT_EQ(program.Wait(), 0) << "the program did not end, or failed";
    ASSERT_TRUE(testing_support::waitFor([&] { return CapturedHas(EVT_PORT_CLOSED, ATTR_EVENT_BYTE); }));
    ::close(remote);

    // Each settings call shows as the baud rate and line parameters it set.
    std::vector<std::pair<std::uint8_t, DataAttr>> expected{{EVT_PORT_OPENED, ATTR_EVENT_BYTE},
                                                            {EVT_BAUDRATE_SET, ATTR_EVENT_BYTE},
                                                            {EVT_PORT_PARAMETERS_SET, ATTR_EVENT_BYTE},
                                                            {'g', 0},
                                                            {'o', 0}};
    for (char c : std::string("hello"))
        expected.emplace_back(static_cast<std::uint8_t>(c), ATTR_SENT);
    expected.emplace_back(EVT_BAUDRATE_SET, ATTR_EVENT_BYTE);
    expected.emplace_back(EVT_PORT_PARAMETERS_SET, ATTR_EVENT_BYTE);
    for (char c : std::string("world"))
        expected.emplace_back(static_cast<std::uint8_t>(c), 0);
    for (char c : std::string("bye"))
        expected.emplace_back(static_cast<std::uint8_t>(c), ATTR_SENT);
    expected.emplace_back(EVT_PORT_CLOSED, ATTR_EVENT_BYTE);
    // The first byte of a block may carry the row marks; compare the kind.
    auto captured = Captured();
    for (auto& [byte, attr] : captured)
        attr &= kFollowingByteMask;
    EXPECT_EQ(captured, expected);

    f_->engine.OnConnect();
    EXPECT_FALSE(f_->engine.IsConnected());
    EXPECT_TRUE(f_->frame.reports().empty()) << ::testing::PrintToString(f_->frame.reports());
}

// The adapter behind the watched port is pulled out while a program uses
// it: the capture's Status/Errors list says so, once.
TEST_F(TrzMonCapture, ADeviceThatGoesAwayIsToldInTheStatusList)
{
    StartHost();
    f_->engine.OnConnect();
    ASSERT_TRUE(f_->engine.IsConnected()) << ::testing::PrintToString(f_->frame.reports());
    const int program = ::open(Link().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(program, 0);
    ASSERT_TRUE(testing_support::waitFor([&] { return CapturedHas(EVT_PORT_OPENED, ATTR_EVENT_BYTE); }));
    ASSERT_EQ(::kill(line_.pid(), SIGTERM), 0);
    // The host records the error before the close.
    ASSERT_TRUE(testing_support::waitFor([&] { return CapturedHas(EVT_PORT_CLOSED, ATTR_EVENT_BYTE); }));
    const std::vector<std::string> reports = f_->frame.reports();
    ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(reports);
    EXPECT_EQ(reports[0], "Error    -   Port COM1: its device is gone (0xC000000E); the program using it was hung "
                          "up and its data no longer reaches the line.");
    ::close(program);
}

// The host is restarted while the capture is connected: the connection
// ends as one whose line went away does, with one line in the Status/Error
// list and no message box, and the next connect works.
TEST_F(TrzMonCapture, AHostRestartedWhileConnectedEndsTheConnectionWithOneLine)
{
    StartHost();
    f_->engine.OnConnect();
    ASSERT_TRUE(f_->engine.IsConnected()) << ::testing::PrintToString(f_->frame.reports());
    ASSERT_TRUE(host_.Stop());
    StartHost();
    EXPECT_TRUE(testing_support::waitFor([&] {
        f_->engine.OnTimer(TIMER_POLL);
        return !f_->engine.IsConnected();
    }));
    EXPECT_FALSE(f_->frame.docs[0]->IsConnected());
    EXPECT_EQ(f_->frame.reports(),
              std::vector<std::string>{"Program error   -   Couldn't access device driver. Broken pipe"});
    EXPECT_TRUE(f_->dialogs.messages().empty()) << ::testing::PrintToString(f_->dialogs.messages());

    f_->engine.OnConnect();
    EXPECT_TRUE(f_->engine.IsConnected());
    const int program = ::open(Link().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(program, 0);
    EXPECT_TRUE(testing_support::waitFor([&] { return CapturedHas(EVT_PORT_OPENED, ATTR_EVENT_BYTE); }));
    ::close(program);
    f_->engine.OnConnect();
    EXPECT_FALSE(f_->engine.IsConnected());
    EXPECT_EQ(f_->frame.reports().size(), 1u) << ::testing::PrintToString(f_->frame.reports());
    EXPECT_TRUE(f_->dialogs.messages().empty()) << ::testing::PrintToString(f_->dialogs.messages());
}

// Two captures, as two TRZ windows watching two lines: each gets exactly
// its own port's open, settings, data and close, before, while and after
// the other one watches.
TEST_F(TrzMonCapture, TwoCapturesOnTwoPortsEachGetOnlyTheirOwnPort)
{
    testing_support::PtyPair third;
    ASSERT_TRUE(third.ok());
    testing_support::ScopedEnv com3("TRZ_COM3", third.a());
    StartHost();
    const std::string link3 = runtime_.path() + "/trz/COM3";
    ASSERT_TRUE(testing_support::waitFor([&] { return std::filesystem::is_symlink(link3); }));

    f_->engine.OnConnect();
    ASSERT_TRUE(f_->engine.IsConnected()) << ::testing::PrintToString(f_->frame.reports());
    ScopedFd first{::open(Link().c_str(), O_RDWR | O_NOCTTY)};
    ASSERT_GE(first.fd, 0);
    ASSERT_EQ(::write(first.fd, "A1", 2), 2);
    ASSERT_TRUE(testing_support::waitFor([&] { return CapturedHas('1', ATTR_SENT); }));

    const auto otherEngine = MonitorEngine([this] { return port; });
    EngineFixture& other = *otherEngine;
    other.options.type = TYPE_MONITOR;
    other.options.port = "COM3";
    other.options.monitor = MONITOR_DATA_AND_EVENTS;
    other.engine.OnConnect();
    ASSERT_TRUE(other.engine.IsConnected()) << ::testing::PrintToString(other.frame.reports());
    const auto otherHas = [&](std::uint8_t byte, DataAttr attr) {
        const auto all = CapturedBy(other);
        return std::find(all.begin(), all.end(), std::make_pair(byte, attr)) != all.end();
    };
    ScopedFd program3{::open(link3.c_str(), O_RDWR | O_NOCTTY)};
    ASSERT_GE(program3.fd, 0);
    termios settings{};
    ASSERT_EQ(::tcgetattr(program3.fd, &settings), 0);
    ::cfsetispeed(&settings, B19200);
    ::cfsetospeed(&settings, B19200);
    ASSERT_EQ(::tcsetattr(program3.fd, TCSANOW, &settings), 0);
    ASSERT_EQ(::write(program3.fd, "C3", 2), 2);
    program3.Close();
    ASSERT_TRUE(testing_support::waitFor([&] { return otherHas(EVT_PORT_CLOSED, ATTR_EVENT_BYTE); }));

    ASSERT_EQ(::write(first.fd, "A2", 2), 2);
    ASSERT_TRUE(testing_support::waitFor([&] { return CapturedHas('2', ATTR_SENT); }));
    other.engine.OnConnect();
    ASSERT_FALSE(other.engine.IsConnected());
    ASSERT_EQ(::write(first.fd, "A3", 2), 2);
    ASSERT_TRUE(testing_support::waitFor([&] { return CapturedHas('3', ATTR_SENT); }));
    first.Close();
    ASSERT_TRUE(testing_support::waitFor([&] { return CapturedHas(EVT_PORT_CLOSED, ATTR_EVENT_BYTE); }));

    const auto kinds = [](std::vector<std::pair<std::uint8_t, DataAttr>> items) {
        for (auto& [byte, attr] : items)
            attr &= kFollowingByteMask;
        return items;
    };
    using Items = std::vector<std::pair<std::uint8_t, DataAttr>>;
    EXPECT_EQ(kinds(Captured()), (Items{{EVT_PORT_OPENED, ATTR_EVENT_BYTE},
                                       {'A', ATTR_SENT}, {'1', ATTR_SENT},
                                       {'A', ATTR_SENT}, {'2', ATTR_SENT},
                                       {'A', ATTR_SENT}, {'3', ATTR_SENT},
                                       {EVT_PORT_CLOSED, ATTR_EVENT_BYTE}}));
    // Where the host records COM3's settings call among its bytes is not
    // what this is about: its open, its call, its data and its close.
    const Items third3 = kinds(CapturedBy(other));
    Items data3;
    std::copy_if(third3.begin(), third3.end(), std::back_inserter(data3),
                 [](const auto& item) { return item.second == ATTR_SENT; });
    EXPECT_EQ(data3, (Items{{'C', ATTR_SENT}, {'3', ATTR_SENT}}));
    ASSERT_FALSE(third3.empty());
    EXPECT_EQ(third3.front(), std::make_pair(std::uint8_t{EVT_PORT_OPENED}, DataAttr{ATTR_EVENT_BYTE}));
    EXPECT_EQ(third3.back(), std::make_pair(std::uint8_t{EVT_PORT_CLOSED}, DataAttr{ATTR_EVENT_BYTE}));
    EXPECT_NE(std::find(third3.begin(), third3.end(), std::make_pair(std::uint8_t{EVT_BAUDRATE_SET}, DataAttr{ATTR_EVENT_BYTE})),
              third3.end());
    EXPECT_TRUE(f_->frame.reports().empty()) << ::testing::PrintToString(f_->frame.reports());
    EXPECT_TRUE(other.frame.reports().empty()) << ::testing::PrintToString(other.frame.reports());
}

// Bytes of a counting pattern, as the programs below write them.
std::vector<std::uint8_t> Pattern(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 251);
    return bytes;
}

constexpr std::size_t kFlood = 4u << 20;  // four times what the driver keeps for a reader
constexpr auto kTrzPollPeriod = 370ms;    // the analyzer's read timer

// A program writes as fast as a pseudo-terminal takes bytes: the host holds
// it while the capture's buffer is full instead of dropping, so the capture,
// read every 370 ms as the analyzer reads it, has every byte in order.
TEST_F(TrzMonCapture, AProgramWritingFasterThanTheCaptureIsReadIsHeldNotDropped)
{
    f_->storeOptions.maxDocumentSize = 2 * kFlood;
    f_->options.monitor = MONITOR_DATA_ONLY;
    StartHost();
    f_->engine.OnConnect();
    ASSERT_TRUE(f_->engine.IsConnected()) << ::testing::PrintToString(f_->frame.reports());
    ScopedFd remote{testing_support::OpenRawPeer(line_.b())};
    ASSERT_GE(remote.fd, 0);
    ScopedChild program{Spawn({"/usr/bin/python3", "-c", R"(
import os, sys, termios
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
data = memoryview(bytes(i % 251 for i in range(int(sys.argv[2]))))
while data:
    data = data[os.write(fd, data):]
termios.tcdrain(fd)
os.close(fd)
)",
                               Link(), std::to_string(kFlood)})};
    ASSERT_GT(program.pid, 0);
    std::atomic<std::size_t> onTheLine{0};
    std::jthread farEnd([&](std::stop_token stop) {
        std::vector<char> buffer(1 << 16);
        pollfd p{remote.fd, POLLIN, 0};
        while (!stop.stop_requested()) {
            if (::poll(&p, 1, 100) > 0) {
                const ssize_t n = ::read(remote.fd, buffer.data(), buffer.size());
                if (n > 0)
                    onTheLine += static_cast<std::size_t>(n);
            }
        }
    });
    const auto captured = [&] {
        f_->engine.OnTimer(TIMER_POLL);
        return f_->frame.docs.empty() ? std::size_t{0}
                                      : static_cast<std::size_t>(f_->frame.docs[0]->GetData().GetCount());
    };
    int status = -1;
    bool ended = false;
    std::size_t before = std::numeric_limits<std::size_t>::max();
    const auto limit = std::chrono::steady_clock::now() + 120s;
    for (;;) {
        const std::size_t sofar = captured();
        ended = program.Ended(status);
        // Each byte is recorded before the host hands it to the line: once
        // the far end has them all, a poll that takes nothing more has taken
        // all the capture will get.
        const bool allTaken = onTheLine.load() == kFlood && std::exchange(before, sofar) == sofar;
        if ((ended && (sofar >= kFlood || allTaken)) || std::chrono::steady_clock::now() > limit)
            break;
        std::this_thread::sleep_for(kTrzPollPeriod);
    }
    ASSERT_TRUE(ended) << "captured " << captured() << ", on the line " << onTheLine.load();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(testing_support::waitFor([&] { return onTheLine.load() == kFlood; })) << onTheLine.load();
    ASSERT_FALSE(f_->frame.docs.empty());
    EXPECT_TRUE(DocumentBytes(*f_->frame.docs[0]) == Pattern(kFlood))
        << "captured " << captured() << " of " << kFlood << " bytes";
    EXPECT_TRUE(f_->frame.reports().empty()) << ::testing::PrintToString(f_->frame.reports());
}

// What the line brings cannot be held: while nobody reads the capture, the
// bytes beyond its buffer are dropped, and the capture says how many in the
// Status/Errors list; what it kept is the line's bytes up to the gap.
TEST_F(TrzMonCapture, ReceivedBytesTheCaptureHadNoRoomForAreCountedInTheStatusList)
{
    f_->options.monitor = MONITOR_DATA_ONLY;
    StartHost();
    f_->engine.OnConnect();
    ASSERT_TRUE(f_->engine.IsConnected()) << ::testing::PrintToString(f_->frame.reports());
    // The program keeps the port open once it has read everything, so that
    // the gap holds the line's bytes alone, not its close as well.
    const std::string allRead = runtime_.path() + "/all-read";
    ScopedChild program{Spawn({"/usr/bin/python3", "-c", R"(
import os, signal, sys
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
left = int(sys.argv[2])
os.write(fd, b"!")
while left > 0:
    left -= len(os.read(fd, 65536))
open(sys.argv[3], "w").close()
signal.pause()
)",
                               Link(), std::to_string(kFlood), allRead})};
    ASSERT_GT(program.pid, 0);
    // The program says it is there; then the far end sends all at once.
    ASSERT_TRUE(testing_support::waitFor([&] { return CapturedHas('!', ATTR_SENT); }));
    ScopedFd remote{testing_support::OpenRawPeer(line_.b())};
    ASSERT_GE(remote.fd, 0);
    const std::vector<std::uint8_t> flood = Pattern(kFlood);
    std::jthread farEnd([&](std::stop_token stop) {
        pollfd p{remote.fd, POLLOUT, 0};
        for (std::size_t at = 0; at < flood.size() && !stop.stop_requested();) {
            const ssize_t n = ::write(remote.fd, flood.data() + at, flood.size() - at);
            if (n > 0)
                at += static_cast<std::size_t>(n);
            else if (n < 0 && errno == EAGAIN)
                ::poll(&p, 1, 100);
            else
                return;
        }
    });
    ASSERT_TRUE(testing_support::waitFor([&] { return std::filesystem::exists(allRead); }, 120s));

    // Every byte, or its loss, is in the driver now; the loss is told behind
    // the bytes kept, at the read that made room. Polls until one takes
    // nothing more, or more than the one loss has been told.
    std::size_t taken = std::numeric_limits<std::size_t>::max();
    EXPECT_TRUE(testing_support::waitFor([&] {
        f_->engine.OnTimer(TIMER_POLL);
        const std::size_t kept =
            f_->frame.docs.empty() ? 0 : static_cast<std::size_t>(f_->frame.docs[0]->GetData().GetCount());
        const std::size_t now = kept + f_->frame.reports().size();
        return std::exchange(taken, now) == now || f_->frame.reports().size() > 1;
    }));
    ASSERT_FALSE(f_->frame.docs.empty());
    const auto bytes = DocumentBytes(*f_->frame.docs[0]);
    ASSERT_GT(bytes.size(), 1u);
    const std::size_t kept = bytes.size() - 1;
    ASSERT_LT(kept, kFlood);
    const auto differs = std::mismatch(bytes.begin() + 1, bytes.end(), flood.begin());
    EXPECT_TRUE(differs.first == bytes.end()) << "the bytes up to the gap differ at " << (differs.first - bytes.begin())
                                              << " of " << bytes.size();
    EXPECT_EQ(f_->frame.reports(),
              std::vector<std::string>{"Error    -   Port COM1: the monitor's buffer was full; " +
                                       std::to_string(kFlood - kept) + " bytes of data were not captured."});
}

// The host is restarted between two connections: the first connect after it
// opens the control device again and works.
TEST_F(TrzMonCapture, TheFirstConnectAfterTheHostRestartedWorks)
{
    StartHost();
    f_->engine.OnConnect();
    ASSERT_TRUE(f_->engine.IsConnected()) << ::testing::PrintToString(f_->frame.reports());
    f_->engine.OnConnect();
    ASSERT_FALSE(f_->engine.IsConnected());
    ASSERT_TRUE(host_.Stop());
    StartHost();
    f_->engine.OnConnect();
    EXPECT_TRUE(f_->engine.IsConnected()) << ::testing::PrintToString(f_->frame.reports());
    EXPECT_TRUE(f_->frame.reports().empty()) << ::testing::PrintToString(f_->frame.reports());
}

TEST_F(TrzMonCapture, PortsTheMonitorCannotStartOnLeaveTheConnectionDown)
{
    struct Case {
        const char* port;
        bool hostRunning;
        const char* report;
    };
    const Case cases[] = {
        {"COM1", false, "Cannot start monitor for COM1."},
        {"COM2", true, "Cannot start monitor for COM2."},  // not published
        {"COM33", true, "COM33 is an invalid port!"},
        {"COM0", true, "COM0 is an invalid port!"},
    };
    for (const auto& c : cases) {
        if (c.hostRunning && !host_.running())
            StartHost();
        f_ = MonitorEngine([this] { return port; });
        f_->options.type = TYPE_MONITOR;
        f_->options.port = c.port;
        f_->engine.OnConnect();
        EXPECT_FALSE(f_->engine.IsConnected()) << c.port;
        EXPECT_EQ(f_->frame.reports(), std::vector<std::string>{c.report}) << c.port;
    }
}

}  // namespace
}  // namespace analyzer::testing

namespace analyzer::testing {
namespace {

// The external monitor over the replacement driver's stand-in: two
// pseudo-terminal pairs stand for the two ports of the monitoring cable, the
// far ends for the two units talking to each other.
class TrqMonCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(first_.ok());
        ASSERT_TRUE(second_.ok());
        env_.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime_.path()));
        env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_COM1", first_.a()));
        env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_COM2", second_.a()));
        for (int n = 3; n <= 32; ++n)
            env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_COM" + std::to_string(n),
                                                                        "/nonexistent/trz-test-port"));
        driver_ = Spawn({testing_support::BinaryDir() + "/bin/drivers/trqmon", "1=" + first_.a(),
                         "2=" + second_.a()});
        ASSERT_TRUE(driver_.running());
        ASSERT_TRUE(testing_support::waitFor([] { return platform::devices::Device::Open("TrqMon").valid(); }));
        // COM1 and COM2 are the serial devices 0 and 1 of the port map.
        f_ = std::make_unique<EngineFixture>([] { return std::make_shared<platform::serial::TermiosPort>(); },
                                             std::chrono::milliseconds(5000), nullptr,
                                             [](int com) { return com == 1 || com == 2 ? com - 1 : 255; });
        f_->options.type = TYPE_EXTERNAL_MONITOR;
        f_->options.port = "COM1";
        f_->options.port2 = "COM2";
        f_->options.monitor = MONITOR_DATA_ONLY;
    }

    void TearDown() override
    {
        if (f_ && f_->engine.IsConnected())
            f_->engine.OnConnect();
        f_.reset();
        for (int fd : far_)
            ::close(fd);
        driver_.Stop();
    }

    void Unit(const std::string& path, const std::string& bytes)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        far_.push_back(fd);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    std::vector<std::pair<std::uint8_t, DataAttr>> Captured() { return CapturedBy(*f_); }

    testing_support::PtyPair first_, second_;
    testing_support::TempDir runtime_;
    testing_support::RuntimeSweep sweep_{runtime_.path()};
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env_;
    std::unique_ptr<EngineFixture> f_;
    std::vector<int> far_;
    testing_support::ChildProcess driver_;
};

// Pseudo-terminals have no modem lines: the cable is not found, and Yes to
// the question goes on with the ports swapped, so the first port's unit is
// the received side.
TEST_F(TrqMonCapture, BothDirectionsOfTheLinkAreCapturedWithTheirSides)
{
    f_->dialogs.answerNextMessage(platform::mfc::IDYES);
    f_->engine.OnConnect();
    ASSERT_TRUE(f_->engine.IsConnected()) << ::testing::PrintToString(f_->frame.reports());
    EXPECT_EQ(f_->dialogs.messages(), std::vector<std::string>{"Cable not detected, continue ?"});
    Unit(first_.b(), "ab");
    ASSERT_TRUE(testing_support::waitFor([&] { return Captured().size() == 2; }));
    Unit(second_.b(), "c");
    ASSERT_TRUE(testing_support::waitFor([&] { return Captured().size() == 3; }));
    const std::vector<std::pair<std::uint8_t, DataAttr>> expected{{'a', 0}, {'b', 0}, {'c', ATTR_SENT}};
    EXPECT_EQ(Captured(), expected);
    f_->engine.OnConnect();
    EXPECT_FALSE(f_->engine.IsConnected());
}

TEST_F(TrqMonCapture, StartsThatCannotWorkLeaveTheConnectionDown)
{
    struct Case {
        const char* what;
        std::string port, port2;
        int answer;  // to the cable question; 0 when none is asked
        std::string message;
        std::string error;
    } cases[] = {
        {"same port", "COM1", "COM1", 0, "There is no meaning in using the same port in both !!!", ""},
        {"cable question declined", "COM1", "COM2", platform::mfc::IDNO, "Cable not detected, continue ?", ""},
        {"port that cannot open", "COM1", "COM7", 0, "", ""},
    };
    for (const auto& c : cases) {
        f_->options.port = c.port;
        f_->options.port2 = c.port2;
        if (c.answer != 0)
            f_->dialogs.answerNextMessage(c.answer);
        const auto before = f_->dialogs.messages().size();
        f_->engine.OnConnect();
        EXPECT_FALSE(f_->engine.IsConnected()) << c.what;
        const auto messages = f_->dialogs.messages();
        EXPECT_EQ(messages.size() > before ? messages.back() : std::string(), c.message) << c.what;
    }
}

TEST_F(TrqMonCapture, InternalMonitorNeedsThePortInTheMap)
{
    f_->options.type = TYPE_INTERNAL_MONITOR;
    f_->options.port = "COM3";
    f_->engine.OnConnect();
    EXPECT_FALSE(f_->engine.IsConnected());
    const auto reports = f_->frame.reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), "COM3 is an invalid port!");
    f_->options.port = "COM2";
    f_->engine.OnConnect();
    EXPECT_TRUE(f_->engine.IsConnected());
    Unit(second_.b(), "z");
    EXPECT_TRUE(testing_support::waitFor([&] { return Captured().size() == 1; }));
}

}  // namespace
}  // namespace analyzer::testing
