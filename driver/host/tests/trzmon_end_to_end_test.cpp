// trzmon as a process, over a pseudo-terminal pair that stands for a real
// port and its cable: a program uses the published port while a client of
// the control socket reads what the driver recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <memory>
#include <sstream>
#include <thread>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <linux/capability.h>
#include <grp.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "driver/monitor_protocol.h"
#include "platform/devices/control_frame.h"
#include "platform/devices/device.h"
#include "testing/child_process.h"
#include "testing/command_output.h"
#include "testing/pty_pair.h"
#include "testing/runtime_sweep.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

extern char** environ;

using namespace trzmon;
using platform::devices::Device;

namespace {

struct Record {
    std::int32_t type;
    std::string data;
    bool operator==(const Record&) const = default;
};

void PrintTo(const Record& r, std::ostream* os)
{
    *os << "{" << r.type << ", " << ::testing::PrintToString(r.data) << "}";
}

std::string u32(std::uint32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// The line control record of one stop bit, no parity and eight data bits,
// all a pseudo-terminal keeps.
const std::string kEightNoneOne("\x00\x00\x08", 3);

// Reads records from the control device as they come, joining data that
// arrived in pieces into one record of its type.
class RecordReader {
public:
    explicit RecordReader(Device& device) : device_(device) {}

    // What has come so far: reads until one gives nothing, a buffer's worth
    // (its blocks and the loss record behind them) at most, so that reads
    // that never run dry cannot hold the test here.
    const std::vector<Record>& poll()
    {
        std::vector<char> buffer(MONITOR_READ_BUFFER_SIZE);
        for (std::uint32_t reads = 0; reads <= MONITOR_MAX_BLOCKS + 1; ++reads) {
            const auto result = device_.DeviceIoControl(IOCTL_MONITOR_READ, nullptr, 0, buffer.data(),
                                                        MONITOR_READ_BUFFER_SIZE);
            ended_ = ended_ || result.status == platform::devices::kStatusPipeBroken;
            if (result.status != 0 || result.information == 0)
                return records_;
            std::size_t at = 0;
            while (at + 8 <= result.information) {
                Record r;
                std::uint32_t length;
                std::memcpy(&r.type, buffer.data() + at, 4);
                std::memcpy(&length, buffer.data() + at + 4, 4);
                r.data.assign(buffer.data() + at + 8, length);
                at += 8 + length;
                // No program here writes more than its reader takes, nor
                // does the line bring more than a buffer's worth.
                if (r.type == MONREC_DATA_LOST && !lossSeen_) {
                    lossSeen_ = true;
                    ADD_FAILURE() << "the capture says records were dropped: " << ::testing::PrintToString(r);
                }
                const bool isData = r.type == MONREC_RX_DATA || r.type == MONREC_TX_DATA;
                if (isData && !records_.empty() && records_.back().type == r.type)
                    records_.back().data += r.data;
                else
                    records_.push_back(r);
            }
        }
        return records_;
    }

    bool has(const Record& wanted)
    {
        const auto& all = poll();
        return std::find(all.begin(), all.end(), wanted) != all.end();
    }

    // The host has closed the connection.
    bool ended() const { return ended_; }

private:
    Device& device_;
    std::vector<Record> records_;
    bool ended_ = false;
    bool lossSeen_ = false;
};

// Reads what is there without waiting; appends it to text.
void drain(int fd, std::string& text)
{
    char buffer[256];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

class TrzmonProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line_.ok());
        env_.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime_.path()));
        env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_CONFIG_DIR", config_.path()));
        testing_support::MapOnlyPorts(env_, {{1, line_.a()}});
        const std::string host = testing_support::BinaryDir() + "/bin/drivers/trzmon";
        const char* argv[] = {host.c_str(), nullptr};
        // What the host says goes to a file of the test's, which a failing
        // test shows.
        posix_spawn_file_actions_t output;
        posix_spawn_file_actions_init(&output);
        posix_spawn_file_actions_addopen(&output, 2, hostLog().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int spawned = posix_spawn(&pid_, host.c_str(), &output, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&output);
        ASSERT_EQ(spawned, 0);
        ASSERT_TRUE(testing_support::waitFor([&] {
            return std::filesystem::exists(socket()) && std::filesystem::is_symlink(link());
        }));
        // The socket's file appears when it is bound, a moment before it
        // listens.
        ASSERT_TRUE(testing_support::waitFor([&] {
            device_ = Device::Open("TrzMon");
            return device_.valid();
        })) << StatusText(device_.status());
    }

    void TearDown() override
    {
        device_.Close();
        if (program_ >= 0)
            ::close(program_);
        // A host whose stop hangs fails the test in a bounded time and is
        // killed, rather than holding the test program until its limit.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // A host held at a test's gate takes no signal: it fails the
            // test (which has failed already) and is killed.
            if (!exitStatus()) {
                ADD_FAILURE() << "the host did not end within 30 s of SIGTERM";
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
        if (HasFailure())
            std::printf("The host said:\n%s", testing_support::readFile(hostLog()).c_str());
    }

    std::string hostLog() const { return logFolder_.file("trzmon.log"); }
    std::string socket() const { return runtime_.path() + "/trz/TrzMon"; }
    std::string link() const { return runtime_.path() + "/trz/COM1"; }

    std::uint32_t start(std::uint32_t port)
    {
        return device_.DeviceIoControl(IOCTL_MONITOR_START, u32(port).data(), 4, nullptr, 0).status;
    }

    void openProgram()
    {
        program_ = ::open(link().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(program_, 0);
    }

    // The host's exit status, once it has ended within the limit.
    std::optional<int> exitStatus(std::chrono::seconds limit = std::chrono::seconds(30))
    {
        int status = 0;
        if (!testing_support::waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit))
            return std::nullopt;
        pid_ = -1;
        return status;
    }

    testing_support::PtyPair line_;
    testing_support::TempDir runtime_;
    testing_support::RuntimeSweep sweep_{runtime_.path()};
    testing_support::TempDir config_;
    testing_support::TempDir logFolder_;
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env_;
    pid_t pid_ = -1;
    Device device_;
    int program_ = -1;
};

// What the host has done so far: the context switches of its threads (a
// thread that wakes, from a time-out, a signal or anything else, switches
// at least once, and one that makes no switch made no system call either)
// and the processor time of all its threads, in clock ticks.
struct Activity {
    long switches = 0;
    long ticks = 0;
    bool operator==(const Activity&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Activity& a)
{
    return out << a.switches << " context switches, " << a.ticks << " clock ticks";
}

Activity ActivityOf(pid_t pid)
{
    Activity a;
    const std::string process = "/proc/" + std::to_string(pid);
    for (const auto& task : std::filesystem::directory_iterator(process + "/task")) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                a.switches += std::stol(line.substr(line.find(':') + 1));
    }
    // utime and stime, the 14th and 15th fields, counted after the name in
    // brackets, which may hold blanks.
    std::string stat = testing_support::readFile(process + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int n = 3; n <= 13 && fields >> field; ++n) {
    }
    long user = 0;
    long system = 0;
    fields >> user >> system;
    a.ticks = user + system;
    return a;
}

// The host's activity once all its threads wait: one that has just answered
// a request has gone back to its wait, and the switch that took is counted.
Activity SettledActivityOf(pid_t pid)
{
    const auto asleep = [&] {
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
            const std::string stat = testing_support::readFile(task.path() / "stat");
            if (stat.size() < stat.rfind(')') + 3 || stat[stat.rfind(')') + 2] != 'S')
                return false;
        }
        return true;
    };
    Activity last{-1, -1};
    Activity now;
    testing_support::waitFor([&] {
        now = ActivityOf(pid);
        const bool settled = asleep() && now == last;
        last = now;
        return settled;
    });
    return now;
}

// Three published ports, one of them watched, that nobody has open keep the
// host asleep: it wakes for an open, not to look for one, and spends no
// processor time. Then the programs' opens are still noticed, and programs
// that hold the ports and do nothing keep it asleep as well.
TEST(IdleHost, ThreePublishedPortsUnusedOrHeldCostNothingForTenSeconds)
{
    constexpr auto kIdle = std::chrono::seconds(10);
    testing_support::PtyPair lines[3];
    std::map<int, std::string> ports;
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(lines[n - 1].ok());
        ports[n] = lines[n - 1].a();
    }
    testing_support::TempDir runtime;
    testing_support::RuntimeSweep sweep(runtime.path());
    testing_support::TempDir config;
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env;
    env.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime.path()));
    env.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_CONFIG_DIR", config.path()));
    testing_support::MapOnlyPorts(env, ports);
    const std::string host = testing_support::BinaryDir() + "/bin/drivers/trzmon";
    const char* argv[] = {host.c_str(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, host.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    testing_support::ChildProcess hostProcess(pid);
    const auto link = [&](int n) { return runtime.path() + "/trz/COM" + std::to_string(n); };
    Device device;
    ASSERT_TRUE(testing_support::waitFor([&] {
        if (!std::filesystem::is_symlink(link(1)) || !std::filesystem::is_symlink(link(2)) ||
            !std::filesystem::is_symlink(link(3)))
            return false;
        device = Device::Open("TrzMon");
        return device.valid();
    }));
    const auto start = [&](std::uint32_t n) {
        return device.DeviceIoControl(IOCTL_MONITOR_START, u32(n).data(), 4, nullptr, 0).status;
    };
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device);
    records.poll();

    const Activity idle = SettledActivityOf(pid);
    std::this_thread::sleep_for(kIdle);
    EXPECT_EQ(ActivityOf(pid), idle) << "before: " << idle;

    // One port is watched at a time: each program's open and a settings
    // call after it are recorded while its port is the watched one, so that
    // whatever the open set going has settled.
    const auto count = [&](std::int32_t type) {
        const auto& all = records.poll();
        return std::count(all.begin(), all.end(), Record{type, type == MONREC_PORT_OPENED ? "" : kEightNoneOne});
    };
    int programs[3];
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(start(static_cast<std::uint32_t>(n)), 0u) << n;
        programs[n - 1] = ::open(link(n).c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(programs[n - 1], 0) << n;
        EXPECT_TRUE(testing_support::waitFor([&] { return count(MONREC_PORT_OPENED) == n; })) << n;
        termios settings{};
        ASSERT_EQ(::tcgetattr(programs[n - 1], &settings), 0);
        ASSERT_EQ(::tcsetattr(programs[n - 1], TCSANOW, &settings), 0);
        ASSERT_TRUE(testing_support::waitFor([&] { return count(MONREC_PORT_PARAMETERS_SET) == n; })) << n;
    }
    const Activity held = SettledActivityOf(pid);
    std::this_thread::sleep_for(kIdle);
    EXPECT_EQ(ActivityOf(pid), held) << "before: " << held;
    for (int fd : programs)
        ::close(fd);
}

// A second host finds the first before it touches anything: it ends with a
// failure, and the first one's published port and socket go on serving.
TEST_F(TrzmonProcessTest, ASecondHostEndsAndLeavesTheFirstOnesPortsAlone)
{
    const auto target = std::filesystem::read_symlink(link());
    const std::string host = testing_support::BinaryDir() + "/bin/drivers/trzmon";
    const char* argv[] = {host.c_str(), nullptr};
    pid_t second = -1;
    ASSERT_EQ(posix_spawn(&second, host.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    ASSERT_TRUE(testing_support::waitFor([&] { return ::waitpid(second, &status, WNOHANG) == second; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    ASSERT_TRUE(std::filesystem::is_symlink(link()));
    EXPECT_EQ(std::filesystem::read_symlink(link()), target);

    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    openProgram();
    EXPECT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
}

TEST_F(TrzmonProcessTest, ProgramOnThePublishedPortIsRecordedInOrder)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    openProgram();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));

    ASSERT_EQ(::write(program_, "hello", 5), 5);
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_TX_DATA, "hello"}); }));
    const int remote = ::open(line_.b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(remote, 0);
    std::string onTheLine;
    EXPECT_TRUE(testing_support::waitFor([&] { drain(remote, onTheLine); return onTheLine == "hello"; }));

    ASSERT_EQ(::write(remote, "world", 5), 5);
    std::string programRead;
    EXPECT_TRUE(testing_support::waitFor([&] { drain(program_, programRead); return programRead == "world"; }));
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_RX_DATA, "world"}); }));
    ::close(remote);

    termios settings{};
    ASSERT_EQ(::tcgetattr(program_, &settings), 0);
    ::cfsetispeed(&settings, B19200);
    ::cfsetospeed(&settings, B19200);
    ASSERT_EQ(::tcsetattr(program_, TCSANOW, &settings), 0);
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_BAUDRATE_SET, u32(19200)}); }));

    ::close(program_);
    program_ = -1;
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_CLOSED, ""}); }));

    EXPECT_EQ(records.poll(), (std::vector<Record>{{MONREC_PORT_OPENED, ""},
                                                   {MONREC_TX_DATA, "hello"},
                                                   {MONREC_RX_DATA, "world"},
                                                   {MONREC_BAUDRATE_SET, u32(19200)},
                                                   {MONREC_PORT_PARAMETERS_SET, kEightNoneOne},
                                                   {MONREC_PORT_CLOSED, ""}}));
}

// The program changes its settings right after writing, before the host has
// read the bytes: they still went out before the change and are recorded so.
TEST_F(TrzmonProcessTest, BytesWrittenBeforeASettingsChangeAreRecordedBeforeIt)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    openProgram();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
    const auto setBaud = [&](speed_t speed) {
        termios settings{};
        ASSERT_EQ(::tcgetattr(program_, &settings), 0);
        ::cfsetispeed(&settings, speed);
        ::cfsetospeed(&settings, speed);
        ASSERT_EQ(::tcsetattr(program_, TCSANOW, &settings), 0);
    };
    ASSERT_EQ(::write(program_, "ab", 2), 2);
    setBaud(B19200);
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_BAUDRATE_SET, u32(19200)}); }));
    ASSERT_EQ(::write(program_, "cd", 2), 2);
    setBaud(B38400);
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_BAUDRATE_SET, u32(38400)}); }));
    ASSERT_TRUE(testing_support::waitFor([&] { return records.poll().size() == 7; }));
    EXPECT_EQ(records.poll(), (std::vector<Record>{{MONREC_PORT_OPENED, ""},
                                                   {MONREC_TX_DATA, "ab"},
                                                   {MONREC_BAUDRATE_SET, u32(19200)},
                                                   {MONREC_PORT_PARAMETERS_SET, kEightNoneOne},
                                                   {MONREC_TX_DATA, "cd"},
                                                   {MONREC_BAUDRATE_SET, u32(38400)},
                                                   {MONREC_PORT_PARAMETERS_SET, kEightNoneOne}}));
}

// A program that sets its speed round after round, as a modem dialler or a
// boot loader does: 32 bytes, a drain, the new speed (sometimes the same
// again), the next 32 bytes. Each round waits until the host has taken the
// change, as a program does that waits for its peer's answer: none is lost,
// each is recorded whole after the bytes before it, and every byte reaches
// the line.
TEST_F(TrzmonProcessTest, EverySettingsCallOfAProgramIsRecordedAfterTheBytesBeforeIt)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    openProgram();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
    const int remote = ::open(line_.b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(remote, 0);
    const std::pair<speed_t, std::uint32_t> speeds[] = {
        {B19200, 19200}, {B57600, 57600}, {B57600, 57600}, {B9600, 9600}, {B115200, 115200}};
    std::vector<Record> expected{{MONREC_PORT_OPENED, ""}};
    std::string sent;
    constexpr int kRounds = 25;
    for (int round = 0; round < kRounds; ++round) {
        const std::string block(32, static_cast<char>('A' + round));
        ASSERT_EQ(::write(program_, block.data(), block.size()), 32);
        ASSERT_EQ(::tcdrain(program_), 0);
        const auto& [speed, baud] = speeds[round % std::size(speeds)];
        termios settings{};
        ASSERT_EQ(::tcgetattr(program_, &settings), 0);
        ::cfsetispeed(&settings, speed);
        ::cfsetospeed(&settings, speed);
        ASSERT_EQ(::tcsetattr(program_, TCSADRAIN, &settings), 0);
        sent += block;
        expected.push_back({MONREC_TX_DATA, block});
        expected.push_back({MONREC_BAUDRATE_SET, u32(baud)});
        expected.push_back({MONREC_PORT_PARAMETERS_SET, kEightNoneOne});
        ASSERT_TRUE(testing_support::waitFor([&] { return records.poll().size() >= expected.size(); }))
            << "round " << round;
    }
    EXPECT_EQ(records.poll(), expected);
    std::string onTheLine;
    EXPECT_TRUE(testing_support::waitFor([&] {
        drain(remote, onTheLine);
        return onTheLine.size() >= sent.size();
    }));
    EXPECT_EQ(onTheLine, sent);
    ::close(remote);
}

// The device behind the published port goes away while a program uses it
// (its far end killed, as an adapter pulled out), and comes back later.
TEST_F(TrzmonProcessTest, AVanishingDeviceIsToldAndHangsTheProgramUpUntilItReturns)
{
    const std::string noDevice = u32(0xC000000E);
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    openProgram();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
    ASSERT_EQ(::write(program_, "before", 6), 6);
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_TX_DATA, "before"}); }));

    ASSERT_EQ(::kill(line_.pid(), SIGTERM), 0);
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_CLOSED, ""}); }));
    EXPECT_EQ(records.poll(), (std::vector<Record>{{MONREC_PORT_OPENED, ""},
                                                   {MONREC_TX_DATA, "before"},
                                                   {MONREC_PORT_ERROR, noDevice},
                                                   {MONREC_PORT_CLOSED, ""}}));
    // The program's writes fail, as they do on a port whose device went away.
    EXPECT_TRUE(testing_support::waitFor([&] { return ::write(program_, "x", 1) < 0 && errno == EIO; }));
    ::close(program_);
    program_ = -1;

    // A program that opens the port while the device is away: its open and
    // close are recorded, and it is hung up before its first byte.
    ASSERT_TRUE(std::filesystem::is_symlink(link())) << "the port stays published";
    openProgram();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.poll().size() == 7; }));
    EXPECT_EQ(std::vector<Record>(records.poll().begin() + 4, records.poll().end()),
              (std::vector<Record>{{MONREC_PORT_OPENED, ""}, {MONREC_PORT_ERROR, noDevice}, {MONREC_PORT_CLOSED, ""}}));
    EXPECT_TRUE(testing_support::waitFor([&] { return ::write(program_, "y", 1) < 0 && errno == EIO; }));
    ::close(program_);
    program_ = -1;

    // The device returns where the COM map points: the next open takes it up.
    testing_support::PtyPair back;
    ASSERT_TRUE(back.ok());
    ::unlink(line_.a().c_str());
    ASSERT_EQ(::symlink(std::filesystem::read_symlink(back.a()).c_str(), line_.a().c_str()), 0);
    openProgram();
    ASSERT_EQ(::write(program_, "after", 5), 5);
    const int remote = ::open(back.b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(remote, 0);
    std::string onTheLine;
    EXPECT_TRUE(testing_support::waitFor([&] { drain(remote, onTheLine); return onTheLine == "after"; }));
    EXPECT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_TX_DATA, "after"}); }));
    ::close(remote);
}

// More threads spinning than the machine has processors, for as long as the
// object lives: the load under which a record taken late shows.
class BusyLoops {
public:
    BusyLoops()
    {
        for (unsigned n = std::thread::hardware_concurrency() + 2; n > 0; --n)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyLoops()
    {
        stop_ = true;
        for (auto& thread : threads_)
            thread.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// A device on the far end of the cable that answers what it receives, in
// a thread of its own: answer takes what has come and not been taken
// (leaving what it does not take yet) and gives what the device sends back.
class AnsweringDevice {
public:
    using Answer = std::function<std::string(std::string& received)>;

    AnsweringDevice(const std::string& path, Answer answer)
        : fd_(testing_support::OpenRawPeer(path)), answer_(std::move(answer))
    {
        if (fd_ >= 0)
            thread_ = std::thread([this] { run(); });
    }
    ~AnsweringDevice()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

private:
    void run()
    {
        std::string received;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            drain(fd_, received);
            const std::string answer = answer_(received);
            for (std::size_t at = 0; at < answer.size();) {
                const ssize_t w = ::write(fd_, answer.data() + at, answer.size() - at);
                if (w > 0)
                    at += static_cast<std::size_t>(w);
                else
                    ::poll(&p, 0, 1);
            }
        }
    }

    int fd_;
    Answer answer_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A device that answers at once: every byte it receives goes straight back.
AnsweringDevice::Answer Echo()
{
    return [](std::string& received) { return std::exchange(received, {}); };
}

// A program asks and the device answers at once, exchange after exchange,
// on a loaded machine, while the capture is read as the analyzer reads it:
// no reply is ever recorded ahead of its request. (Read as bytes: the echo
// can never have given back more than had been sent.) TRZ_EXCHANGES sets
// the count, for a long run by hand.
TEST_F(TrzmonProcessTest, NoReplyIsRecordedAheadOfItsRequest)
{
    const char* count = std::getenv("TRZ_EXCHANGES");
    const int exchanges = count ? std::atoi(count) : 2000;
    AnsweringDevice echo(line_.b(), Echo());
    ASSERT_TRUE(echo.ok());
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    openProgram();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));

    BusyLoops load;
    std::size_t sent = 0;
    std::size_t received = 0;
    std::size_t checked = 0;
    std::size_t recordedSent = 0;
    std::size_t recordedReceived = 0;
    std::string firstAhead;
    const auto check = [&] {
        const auto& all = records.poll();
        // The reader joins pieces of one direction into one record, so
        // the last record may still grow: it is checked when the next comes.
        for (; checked + 1 < all.size(); ++checked) {
            const Record& r = all[checked];
            if (r.type == MONREC_TX_DATA)
                recordedSent += r.data.size();
            if (r.type == MONREC_RX_DATA)
                recordedReceived += r.data.size();
            if (recordedReceived > recordedSent && firstAhead.empty())
                firstAhead = "record " + std::to_string(checked) + ": " + std::to_string(recordedReceived) +
                             " bytes received, " + std::to_string(recordedSent) + " sent";
        }
    };
    auto lastRead = std::chrono::steady_clock::now();
    for (int exchange = 0; exchange < exchanges; ++exchange) {
        char request[16];
        const int length = std::snprintf(request, sizeof request, "Q%05d;", exchange % 100000);
        ASSERT_EQ(::write(program_, request, static_cast<std::size_t>(length)), length);
        sent += static_cast<std::size_t>(length);
        // The reply is waited for as a program waits for it, woken when it comes.
        while (received < sent) {
            pollfd p{program_, POLLIN, 0};
            ASSERT_EQ(::poll(&p, 1, 30000), 1) << "no reply to exchange " << exchange;
            char reply[64];
            const ssize_t n = ::read(program_, reply, sizeof reply);
            ASSERT_GT(n, 0);
            received += static_cast<std::size_t>(n);
        }
        if (std::chrono::steady_clock::now() - lastRead > std::chrono::milliseconds(370)) {
            check();
            lastRead = std::chrono::steady_clock::now();
        }
    }
    ::close(program_);
    program_ = -1;
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_CLOSED, ""}); }));
    check();
    EXPECT_EQ(firstAhead, "") << "a reply was recorded ahead of its request";
    EXPECT_EQ(recordedSent, sent);
    EXPECT_EQ(recordedReceived, sent);
}

// Waits until the capture shows exactly the records expected, and says so at
// once when it shows something else instead: a record other than the one
// expected at its place (data that is still coming aside), one more than
// expected, or the end of the connection. What is missing then never comes.
::testing::AssertionResult CaptureShows(RecordReader& records, const std::vector<Record>& expected)
{
    const auto goneAstray = [&](const std::vector<Record>& all) {
        if (all.size() > expected.size() || records.ended())
            return true;
        for (std::size_t at = 0; at < all.size(); ++at) {
            const Record& shown = all[at];
            const Record& wanted = expected[at];
            const bool growing = at + 1 == all.size() && shown.type == wanted.type &&
                                 (shown.type == MONREC_TX_DATA || shown.type == MONREC_RX_DATA) &&
                                 wanted.data.compare(0, shown.data.size(), shown.data) == 0;
            if (!(shown == wanted) && !growing)
                return true;
        }
        return false;
    };
    testing_support::waitFor([&] {
        const auto& all = records.poll();
        return all == expected || goneAstray(all);
    });
    const auto& all = records.poll();
    if (all == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the capture shows " << ::testing::PrintToString(all) << "\nexpected "
                                         << ::testing::PrintToString(expected)
                                         << (goneAstray(all) ? "" : "\n(nothing more came within the limit)");
}

// Three programs in a row, as an engineer runs them; the first zeroes its
// local modes as some Modbus pollers do, which clears the settings notice:
// its later calls are found by looking, so only changes show. The next two
// find the notice set again at their open and have every settings call
// recorded, the same speed again included.
TEST_F(TrzmonProcessTest, AProgramThatClearsTheNoticeLeavesItForTheNextOnes)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    std::vector<Record> expected;
    const std::pair<speed_t, std::uint32_t> speeds[] = {{B19200, 19200}, {B19200, 19200}, {B57600, 57600}};
    for (int program = 1; program <= 3; ++program) {
        SCOPED_TRACE(program);
        const bool clears = program == 1;
        openProgram();
        termios settings{};
        ASSERT_EQ(::tcgetattr(program_, &settings), 0);
        EXPECT_NE(settings.c_lflag & EXTPROC, 0u) << "the notice is set at the open";
        expected.push_back({MONREC_PORT_OPENED, ""});
        ASSERT_TRUE(CaptureShows(records, expected));
        std::uint32_t last = 0;
        for (const auto& [speed, baud] : speeds) {
            ASSERT_EQ(::tcgetattr(program_, &settings), 0);
            if (clears)
                settings.c_lflag = 0;
            ::cfsetispeed(&settings, speed);
            ::cfsetospeed(&settings, speed);
            ASSERT_EQ(::tcsetattr(program_, TCSANOW, &settings), 0);
            const bool notified = !clears || last == 0;
            if (notified || baud != last)
                expected.push_back({MONREC_BAUDRATE_SET, u32(baud)});
            if (notified)
                expected.push_back({MONREC_PORT_PARAMETERS_SET, kEightNoneOne});
            last = baud;
            // A program that waits for its peer between calls.
            ASSERT_TRUE(CaptureShows(records, expected)) << baud;
        }
        ::close(program_);
        program_ = -1;
        expected.push_back({MONREC_PORT_CLOSED, ""});
        ASSERT_TRUE(CaptureShows(records, expected));
    }
}

// A program of its own on the published port, as an engineer runs one: it
// opens the port, writes its text, makes one settings call (its speed, its
// local modes zeroed too where it clears them, as some pollers do) and
// closes. It runs without CAP_SYS_ADMIN, as programs do, while the test runs
// as root on CI.
struct Program {
    std::string text;
    speed_t speed;
    std::uint32_t baud;
    bool clearsLocalModes = false;
};

enum ProgramEnd {
    kProgramDone = 0,
    kProgramRefusedAsBusy = 1,
    kProgramFailed = 2,
    kProgramWriteRefused = 3,
};

// Also out of the bounding set, so that a program it runs (stty, a shell,
// mbpoll) does not get it back at its start as a root process would. A
// process that may not change that set does not have the capability to
// begin with unless it runs as root.
void WithoutSystemAdministration()
{
    if (::prctl(PR_CAPBSET_READ, CAP_SYS_ADMIN) == 1 && ::prctl(PR_CAPBSET_DROP, CAP_SYS_ADMIN) != 0 &&
        ::geteuid() == 0)
        ::_exit(kProgramFailed);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        ::_exit(kProgramFailed);
    data[CAP_SYS_ADMIN / 32].effective &= ~(1u << (CAP_SYS_ADMIN % 32));
    data[CAP_SYS_ADMIN / 32].permitted &= ~(1u << (CAP_SYS_ADMIN % 32));
    if (::syscall(SYS_capset, &header, data) != 0)
        ::_exit(kProgramFailed);
}

// Forks a program without CAP_SYS_ADMIN that does what body does and ends
// with what it answers (a ProgramEnd).
pid_t StartProgramDoing(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    WithoutSystemAdministration();
    ::_exit(body());
}

// Forks the program. It waits for a byte on after, where given, before it
// opens the port, for one on hold, where given, before it closes it, and
// writes one to done, where given, once it has closed it. Its exit code is
// a ProgramEnd.
pid_t StartProgram(const std::string& path, const Program& program, int after = -1, int done = -1, int hold = -1)
{
    return StartProgramDoing([&] {
        char byte = 0;
        if (after >= 0 && ::read(after, &byte, 1) != 1)
            return kProgramFailed;
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            return errno == EBUSY ? kProgramRefusedAsBusy : kProgramFailed;
        termios settings{};
        bool ok = ::write(fd, program.text.data(), program.text.size()) ==
                      static_cast<ssize_t>(program.text.size()) &&
                  ::tcgetattr(fd, &settings) == 0;
        ::cfsetispeed(&settings, program.speed);
        ::cfsetospeed(&settings, program.speed);
        if (program.clearsLocalModes)
            settings.c_lflag = 0;
        ok = ok && ::tcsetattr(fd, TCSANOW, &settings) == 0;
        if (hold >= 0 && ::read(hold, &byte, 1) != 1)
            ok = false;
        ok = ::close(fd) == 0 && ok;
        if (done >= 0 && ::write(done, "", 1) != 1)
            ok = false;
        return ok ? kProgramDone : kProgramFailed;
    });
}

// What the capture shows of a program that had the port.
void ExpectProgram(std::vector<Record>& expected, const Program& program)
{
    expected.push_back({MONREC_PORT_OPENED, ""});
    expected.push_back({MONREC_TX_DATA, program.text});
    expected.push_back({MONREC_BAUDRATE_SET, u32(program.baud)});
    expected.push_back({MONREC_PORT_PARAMETERS_SET, kEightNoneOne});
    expected.push_back({MONREC_PORT_CLOSED, ""});
}

// The capture cut into the programs it shows, each from its open to its
// close (one still open is left out); empty when it shows something outside
// them or an open inside one.
std::optional<std::vector<std::vector<Record>>> ProgramsShown(const std::vector<Record>& all)
{
    std::vector<std::vector<Record>> programs;
    bool in = false;
    for (const Record& r : all) {
        if (r.type == MONREC_PORT_OPENED) {
            if (in)
                return std::nullopt;
            programs.emplace_back();
            in = true;
        } else if (!in) {
            return std::nullopt;
        }
        programs.back().push_back(r);
        if (r.type == MONREC_PORT_CLOSED)
            in = false;
    }
    if (in)
        programs.pop_back();
    return programs;
}

// The bytes the capture shows as sent, all programs together.
std::string SentShown(const std::vector<Record>& all)
{
    std::string sent;
    for (const Record& r : all)
        if (r.type == MONREC_TX_DATA)
            sent += r.data;
    return sent;
}

// How often the host said that a program opened the port before what the
// last one left had been taken, so that the capture may show the one's
// first bytes or settings call with the other.
int TimesTheHostCouldNotTell(const std::string& log)
{
    int times = 0;
    const std::string said = "opened the port in the moment the host took what the last one left";
    for (auto at = log.find(said); at != std::string::npos; at = log.find(said, at + 1))
        ++times;
    return times;
}

// Pairs of programs, the second opening the port the moment the first has
// closed it, as a script runs one tool after the other; the first of each
// pair zeroes its local modes in its settings call every other time. None is
// refused or fails; the capture shows every program's open and close, in
// order, and every byte in order; each program shows with exactly its own
// bytes and settings call, but where the next program came in the moment
// the host took what the last one left, which the host says.
void RunProgramPairs(const std::string& path, const std::string& hostLog, RecordReader& records, int pairs)
{
    const std::pair<speed_t, std::uint32_t> speeds[] = {{B9600, 9600}, {B19200, 19200}, {B38400, 38400},
                                                        {B57600, 57600}, {B115200, 115200}};
    std::vector<std::vector<Record>> expected;
    std::string sent;
    for (int pair = 0; pair < pairs; ++pair) {
        SCOPED_TRACE(pair);
        Program programs[2];
        for (int n = 0; n < 2; ++n) {
            const auto& [speed, baud] = speeds[(2 * pair + n) % std::size(speeds)];
            programs[n] = {std::to_string(2 * pair + n) + (n ? ";two;" : ";one;"), speed, baud,
                           n == 0 && pair % 2 == 0};
        }
        int handOver[2];
        ASSERT_EQ(::pipe2(handOver, O_CLOEXEC), 0);
        testing_support::ChildProcess first(StartProgram(path, programs[0], -1, handOver[1]));
        testing_support::ChildProcess second(StartProgram(path, programs[1], handOver[0]));
        ::close(handOver[0]);
        ::close(handOver[1]);
        for (const auto& [child, program] : {std::pair{&first, &programs[0]}, std::pair{&second, &programs[1]}}) {
            const auto status = child->Wait(std::chrono::seconds(30));
            ASSERT_TRUE(status && WIFEXITED(*status)) << "a program did not end";
            ASSERT_EQ(WEXITSTATUS(*status), kProgramDone) << program->text;
            expected.emplace_back();
            ExpectProgram(expected.back(), *program);
            sent += program->text;
        }
        // A capture that shows something else than programs one after the
        // other, or more of them, fails at once.
        std::optional<std::vector<std::vector<Record>>> shown;
        testing_support::waitFor([&] {
            shown = ProgramsShown(records.poll());
            return !shown || shown->size() >= expected.size();
        });
        ASSERT_TRUE(shown && shown->size() == expected.size())
            << "the capture shows " << ::testing::PrintToString(records.poll());
    }
    const auto shown = ProgramsShown(records.poll());
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(SentShown(records.poll()), sent) << "every byte, in order";
    int notAlone = 0;
    for (std::size_t at = 0; at < expected.size(); ++at) {
        if ((*shown)[at] == expected[at])
            continue;
        if (++notAlone <= 10)
            std::printf("program %zu shows as %s\n", at, ::testing::PrintToString((*shown)[at]).c_str());
    }
    const int told = TimesTheHostCouldNotTell(testing_support::readFile(hostLog));
    // Each such moment touches the program before it and the one after.
    EXPECT_LE(notAlone, 2 * told) << "programs shown with another's bytes or settings call without a word";
    std::printf("%d of %d programs showed with another's first bytes or settings call; the host said so %d "
                "times\n",
                notAlone, 2 * pairs, told);
}

TEST_F(TrzmonProcessTest, ProgramsOneRightAfterTheOtherShowEachTheirOpenSettingsAndClose)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    RunProgramPairs(link(), hostLog(), records, 20);
}

// Trials run by hand (--gtest_also_run_disabled_tests): a thousand pairs in
// a row; and a thousand pairs of programs let go at the same instant, which
// both get the port, one after the other or at once (how often the capture
// shows them apart is said).
TEST_F(TrzmonProcessTest, DISABLED_AThousandProgramPairsOneRightAfterTheOther)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    RunProgramPairs(link(), hostLog(), records, 1000);
}

TEST_F(TrzmonProcessTest, DISABLED_AThousandProgramPairsLetGoAtTheSameInstant)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    int apart = 0;
    int asOne = 0;
    constexpr int kPairs = 1000;
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE(pair);
        const std::size_t before = records.poll().size();
        const Program programs[2] = {{"a" + std::to_string(pair) + ";", B19200, 19200},
                                     {"b" + std::to_string(pair) + ";", B38400, 38400}};
        int go[2];
        ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
        testing_support::ChildProcess first(StartProgram(link(), programs[0], go[0]));
        testing_support::ChildProcess second(StartProgram(link(), programs[1], go[0]));
        ASSERT_EQ(::write(go[1], "gg", 2), 2);
        ::close(go[0]);
        ::close(go[1]);
        for (const auto& [child, program] : {std::pair{&first, &programs[0]}, std::pair{&second, &programs[1]}}) {
            const auto status = child->Wait(std::chrono::seconds(30));
            ASSERT_TRUE(status && WIFEXITED(*status)) << "a program did not end";
            ASSERT_EQ(WEXITSTATUS(*status), kProgramDone) << program->text;
        }
        // Both have closed: once the capture shows both programs' bytes and
        // no program open, it shows all of them.
        std::vector<Record> shown;
        ASSERT_TRUE(testing_support::waitFor([&] {
            const auto& all = records.poll();
            shown.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
            const std::string sent = SentShown(shown);
            const auto programsShown = ProgramsShown(shown);
            return sent.find(programs[0].text) != std::string::npos &&
                   sent.find(programs[1].text) != std::string::npos && programsShown &&
                   std::count_if(shown.begin(), shown.end(),
                                 [](const Record& r) { return r.type == MONREC_PORT_CLOSED; }) ==
                       static_cast<std::ptrdiff_t>(programsShown->size()) &&
                   !shown.empty() && shown.back().type == MONREC_PORT_CLOSED;
        })) << ::testing::PrintToString(shown);
        std::vector<Record> inOrder;
        std::vector<Record> reversed;
        ExpectProgram(inOrder, programs[0]);
        ExpectProgram(inOrder, programs[1]);
        ExpectProgram(reversed, programs[1]);
        ExpectProgram(reversed, programs[0]);
        if (shown == inOrder || shown == reversed) {
            ++apart;
        } else {
            ++asOne;
            if (asOne <= 5)
                std::printf("pair %d: %s\n", pair, ::testing::PrintToString(shown).c_str());
        }
    }
    std::printf("of %d pairs: %d were shown apart, %d not\n", kPairs, apart, asOne);
}

// A program of its own on the published port (without CAP_SYS_ADMIN, as
// StartProgram's) that takes its steps one at a time, each when the test
// says so, so that a step can fall where the test holds the host. A step
// gets the port's descriptor (-1 until a step opens it) and says whether it
// went as it should.
class SteppedProgram {
public:
    using Step = std::function<bool(int& port)>;

    explicit SteppedProgram(const std::vector<Step>& steps)
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ends[0]);
            WithoutSystemAdministration();
            int port = -1;
            for (const Step& step : steps) {
                char byte = 0;
                if (::read(ends[1], &byte, 1) != 1)
                    ::_exit(kProgramFailed);
                byte = step(port) ? 1 : 0;
                if (::write(ends[1], &byte, 1) != 1)
                    ::_exit(kProgramFailed);
            }
            ::_exit(kProgramDone);
        }
        ::close(ends[1]);
        control_ = ends[0];
        process_ = pid;
    }
    ~SteppedProgram()
    {
        if (control_ >= 0)
            ::close(control_);
    }

    // Lets the program take its next step and waits until it has taken it:
    // whether it went as it should. A program that has ended says so at once.
    ::testing::AssertionResult step()
    {
        if (!process_.running())
            return ::testing::AssertionFailure() << "the program did not start";
        if (::send(control_, "", 1, MSG_NOSIGNAL) != 1)
            return ::testing::AssertionFailure() << "the program has ended";
        pollfd answer{control_, POLLIN, 0};
        if (::poll(&answer, 1, 30000) != 1)
            return ::testing::AssertionFailure() << "the program's step did not end within 30 s";
        char byte = 0;
        if (::read(control_, &byte, 1) != 1)
            return ::testing::AssertionFailure() << "the program ended in its step";
        if (byte != 1)
            return ::testing::AssertionFailure() << "the program's step failed";
        return ::testing::AssertionSuccess();
    }

private:
    int control_ = -1;
    testing_support::ChildProcess process_;
};

// The host waits, at each program's open, at the step where it has woken
// for the open and has yet to look at the settings, until the test lets it
// go on (gate()).
class GatedOpenTest : public TrzmonProcessTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::mkfifo(gatePath().c_str(), 0600), 0);
        env_.push_back(std::make_unique<testing_support::ScopedEnv>(std::string("TRZMON_TEST_GATE_") + gatePoint(),
                                                                    gatePath()));
        TrzmonProcessTest::SetUp();
    }

    // Waits until the host is at the gate, does what is given there, and
    // lets the host go on.
    void gate(const std::function<void()>& there)
    {
        int gate = -1;
        ASSERT_TRUE(testing_support::waitFor([&] {
            gate = ::open(gatePath().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return gate >= 0;
        })) << "the host did not come to the gate";
        there();
        EXPECT_EQ(::write(gate, "", 1), 1);
        ::close(gate);
    }

    // A host that waits at the gate (for a program it was not told of, or
    // after a failure) is let go, so that it can end.
    void TearDown() override
    {
        const int gate = ::open(gatePath().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (gate >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(gate, "", 1);
            ::close(gate);
        }
        TrzmonProcessTest::TearDown();
    }

    std::string gatePath() const { return gateFolder_.path() + "/gate"; }
    // Where the host waits: at a program's open, or (LOOK) before each look
    // at the settings of a program that switched their notice off.
    virtual const char* gatePoint() const { return "OPEN"; }

    testing_support::TempDir gateFolder_;
};

class GatedLookTest : public GatedOpenTest {
protected:
    const char* gatePoint() const override { return "LOOK"; }
};

// (BESIDE) at a close that leaves another program counted, before it looks
// whether any program still holds the port.
class GatedBesideTest : public GatedOpenTest {
protected:
    const char* gatePoint() const override { return "BESIDE"; }
};

// A program that switched the settings notice off has its settings looked
// at while it has the port. A look that falls after its close, while the
// next program has opened the port and made its settings call, takes
// nothing of that program's: each shows with exactly its own settings.
TEST_F(GatedLookTest, ALookAtSettingsAfterAProgramsCloseTakesNothingOfTheNext)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    const Program first{"1;one;", B19200, 19200, true};
    const Program second{"2;two;", B57600, 57600};
    int hold[2];
    ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
    testing_support::ChildProcess a(StartProgram(link(), first, -1, -1, hold[0]));
    ::close(hold[0]);
    // The host comes to its first look once the first program has written
    // and switched the notice off.
    gate([&] {
        EXPECT_EQ(::write(hold[1], "", 1), 1);
        auto status = a.Wait(std::chrono::seconds(30));
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == kProgramDone) << "the first program failed";
        testing_support::ChildProcess b(StartProgram(link(), second));
        status = b.Wait(std::chrono::seconds(30));
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == kProgramDone) << "the second program failed";
    });
    ::close(hold[1]);
    std::vector<std::vector<Record>> expected(2);
    ExpectProgram(expected[0], first);
    ExpectProgram(expected[1], second);
    std::optional<std::vector<std::vector<Record>>> shown;
    testing_support::waitFor([&] {
        shown = ProgramsShown(records.poll());
        return !shown || shown->size() >= 2;
    });
    ASSERT_TRUE(shown.has_value()) << ::testing::PrintToString(records.poll());
    EXPECT_EQ(*shown, expected);
}

// A program sets its speed the moment it has opened the port, on a loaded
// machine, so that the host often wakes for the open after the call, or
// while the host, woken for the open, is about to look at the settings:
// the call is recorded once, open after open.
TEST_F(GatedOpenTest, ASettingsCallRightAtTheOpenIsRecordedOnce)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    BusyLoops load;
    std::vector<Record> expected;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const bool atTheGate = round % 4 >= 2;
        openProgram();
        termios settings{};
        ASSERT_EQ(::tcgetattr(program_, &settings), 0);
        const auto [speed, baud] = round % 2 ? std::pair{B9600, 9600u} : std::pair{B38400, 38400u};
        ::cfsetispeed(&settings, speed);
        ::cfsetospeed(&settings, speed);
        const auto set = [&] { ASSERT_EQ(::tcsetattr(program_, TCSANOW, &settings), 0); };
        if (!atTheGate)
            set();
        gate(atTheGate ? std::function<void()>(set) : [] {});
        expected.push_back({MONREC_PORT_OPENED, ""});
        expected.push_back({MONREC_BAUDRATE_SET, u32(baud)});
        expected.push_back({MONREC_PORT_PARAMETERS_SET, kEightNoneOne});
        ASSERT_TRUE(CaptureShows(records, expected));
        ::close(program_);
        program_ = -1;
        expected.push_back({MONREC_PORT_CLOSED, ""});
        ASSERT_TRUE(CaptureShows(records, expected));
    }
}

// Two programs open the port in the same moment: the second gets in however
// far the host has got with the first one's open (held here at the step
// before it looks at the settings), as on a real port; the capture shows
// the two as one program, and the host says so.
TEST_F(GatedOpenTest, AProgramOpeningWhileTheHostTakesUpAnotherGetsInAndTheHostSaysSo)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    const std::string path = link();
    const auto program = [path](const std::string& text) {
        return std::vector<SteppedProgram::Step>{[path](int& port) {
                                                     port = ::open(path.c_str(), O_RDWR | O_NOCTTY);
                                                     return port >= 0;
                                                 },
                                                 [text](int& port) {
                                                     return ::write(port, text.data(), text.size()) ==
                                                                static_cast<ssize_t>(text.size()) &&
                                                            ::close(port) == 0;
                                                 }};
    };
    SteppedProgram first(program("first;"));
    SteppedProgram second(program("second;"));
    ASSERT_TRUE(first.step());
    gate([&] { ASSERT_TRUE(second.step()) << "the second program is let in"; });
    ASSERT_TRUE(first.step());
    ASSERT_TRUE(second.step());
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_CLOSED, ""}); }))
        << ::testing::PrintToString(records.poll());
    const auto shown = ProgramsShown(records.poll());
    ASSERT_TRUE(shown && shown->size() == 1u) << ::testing::PrintToString(records.poll());
    EXPECT_EQ(SentShown(records.poll()), "first;second;");
    EXPECT_NE(testing_support::readFile(hostLog()).find("a second program opened the port while one had it"),
              std::string::npos);
}

// However far the host has got with a program's open, once the capture
// shows the program in, its output is its own: no longer held by the host,
// and a stop of it made then is captured.
TEST_F(GatedOpenTest, AProgramShownOpenHasItsOutputAndItsStopIsCaptured)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    openProgram();
    bool stopped = false;
    const auto stopOnceShownOpen = [&] {
        if (stopped || !records.has({MONREC_PORT_OPENED, ""}))
            return;
        pollfd output{program_, POLLOUT, 0};
        EXPECT_EQ(::poll(&output, 1, 0), 1) << "the output of a program shown open is still held";
        ASSERT_EQ(::tcflow(program_, TCOOFF), 0);
        stopped = true;
    };
    gate(stopOnceShownOpen);
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
    stopOnceShownOpen();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_XOFF_SET, ""}); }))
        << ::testing::PrintToString(records.poll());
    ASSERT_EQ(::tcflow(program_, TCOON), 0);
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_XON_SET, ""}); }))
        << ::testing::PrintToString(records.poll());
    const std::vector<Record> expected{{MONREC_PORT_OPENED, ""}, {MONREC_XOFF_SET, ""}, {MONREC_XON_SET, ""}};
    EXPECT_EQ(records.poll(), expected);
}

// Program after program starts, or starts and stops, its output in the
// moment the host has woken for its open and has yet to look: what it did
// is captured as its own (a start of an output that was not stopped changes
// nothing and shows nothing; a start and a stop the kernel joined show as
// the stop), the output stays as the program left it, and each later stop
// and start is captured once.
TEST_F(GatedOpenTest, OutputStartedOrStoppedWhileTheHostTakesUpTheOpenStaysTheProgramsOwn)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    const auto flowRecord = [](int action) { return Record{action == TCOOFF ? MONREC_XOFF_SET : MONREC_XON_SET, ""}; };
    const struct {
        const char* name;
        std::vector<int> atTheGate;
        std::vector<int> recordedAtTheGate;
        std::vector<int> then;
    } cases[] = {
        {"nothing at the open", {}, {}, {TCOOFF, TCOON}},
        {"started at the open", {TCOON}, {}, {TCOOFF, TCOON}},
        {"stopped and started at the open", {TCOOFF, TCOON}, {TCOON}, {TCOOFF, TCOON}},
        {"started and stopped at the open", {TCOON, TCOOFF}, {TCOOFF}, {TCOON, TCOOFF, TCOON}},
        {"nothing at the open, after the others", {}, {}, {TCOOFF, TCOON}},
    };
    std::vector<Record> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openProgram();
        gate([&] {
            for (const int action : c.atTheGate)
                ASSERT_EQ(::tcflow(program_, action), 0);
        });
        expected.push_back({MONREC_PORT_OPENED, ""});
        for (const int action : c.recordedAtTheGate)
            expected.push_back(flowRecord(action));
        ASSERT_TRUE(testing_support::waitFor([&] { return records.poll().size() >= expected.size(); }));
        for (const int action : c.then) {
            ASSERT_EQ(::tcflow(program_, action), 0);
            expected.push_back(flowRecord(action));
            ASSERT_TRUE(testing_support::waitFor([&] { return records.poll().size() >= expected.size(); }))
                << ::testing::PrintToString(records.poll());
        }
        ::close(program_);
        program_ = -1;
        expected.push_back({MONREC_PORT_CLOSED, ""});
        ASSERT_TRUE(testing_support::waitFor([&] { return records.poll().size() >= expected.size(); }));
        ASSERT_EQ(records.poll(), expected);
    }
}


// A settings call of a program: its speed, its local modes zeroed where it
// clears them (which clears the settings notice).
bool SetSpeed(int port, speed_t speed, bool clearsLocalModes)
{
    termios settings{};
    if (::tcgetattr(port, &settings) != 0)
        return false;
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);
    if (clearsLocalModes)
        settings.c_lflag = 0;
    return ::tcsetattr(port, TCSANOW, &settings) == 0;
}

// A program clears the settings notice in a settings call made before the
// host has looked at its open (held here at the step before it looks): the
// host finds the notice off there, so it looks at the program's settings
// from then on. The call is recorded whole; later changes show as changes
// (the same speed again does not), the last one, made right before the
// close, too; and the next program finds the notice set again at its open
// and has its call of the same speed recorded.
TEST_F(GatedOpenTest, AProgramThatClearsTheNoticeBeforeTheHostLooksHasItsChangesCaptured)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    const std::string path = link();
    const auto opens = [path](int& port) {
        port = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        return port >= 0;
    };
    SteppedProgram first({opens, [](int& port) { return SetSpeed(port, B19200, true); },
                          [](int& port) { return ::write(port, "one;", 4) == 4; },
                          [](int& port) {
                              return SetSpeed(port, B19200, true) && SetSpeed(port, B57600, true) &&
                                     ::close(port) == 0;
                          }});
    ASSERT_TRUE(first.step());
    gate([&] { ASSERT_TRUE(first.step()); });
    std::vector<Record> expected{
        {MONREC_PORT_OPENED, ""}, {MONREC_BAUDRATE_SET, u32(19200)}, {MONREC_PORT_PARAMETERS_SET, kEightNoneOne}};
    ASSERT_TRUE(CaptureShows(records, expected));
    ASSERT_TRUE(first.step());
    expected.push_back({MONREC_TX_DATA, "one;"});
    ASSERT_TRUE(CaptureShows(records, expected));
    ASSERT_TRUE(first.step());
    expected.push_back({MONREC_BAUDRATE_SET, u32(57600)});
    expected.push_back({MONREC_PORT_CLOSED, ""});
    ASSERT_TRUE(CaptureShows(records, expected));

    SteppedProgram next({[path](int& port) {
                             port = ::open(path.c_str(), O_RDWR | O_NOCTTY);
                             termios settings{};
                             return port >= 0 && ::tcgetattr(port, &settings) == 0 &&
                                    (settings.c_lflag & EXTPROC) != 0;
                         },
                         [](int& port) { return SetSpeed(port, B57600, false) && ::close(port) == 0; }});
    ASSERT_TRUE(next.step()) << "the next program opens the port and finds the notice set";
    gate([] {});
    expected.push_back({MONREC_PORT_OPENED, ""});
    ASSERT_TRUE(CaptureShows(records, expected));
    ASSERT_TRUE(next.step());
    expected.push_back({MONREC_BAUDRATE_SET, u32(57600)});
    expected.push_back({MONREC_PORT_PARAMETERS_SET, kEightNoneOne});
    expected.push_back({MONREC_PORT_CLOSED, ""});
    ASSERT_TRUE(CaptureShows(records, expected));
}

TEST_F(TrzmonProcessTest, OnlyThisUserReachesThePublishedPortAndTheControlSocket)
{
    struct stat st {};
    ASSERT_EQ(::stat(link().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(socket().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((runtime_.path() + "/trz").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TrzmonProcessTest, StopBitsBecomeLineControl)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    openProgram();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
    termios settings{};
    ASSERT_EQ(::tcgetattr(program_, &settings), 0);
    settings.c_cflag |= CSTOPB;
    ASSERT_EQ(::tcsetattr(program_, TCSANOW, &settings), 0);
    // Two stop bits, no parity, eight data bits: a pseudo-terminal keeps no other word.
    EXPECT_TRUE(testing_support::waitFor(
        [&] { return records.has({MONREC_PORT_PARAMETERS_SET, std::string("\x02\x00\x08", 3)}); }));
}

// XON and XOFF included: the published line holds no output on them, and
// no byte is translated, echoed or taken for a signal on either side.
TEST_F(TrzmonProcessTest, EveryByteValueCrossesUnchangedBothWays)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    openProgram();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
    const int remote = ::open(line_.b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(remote, 0);
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.push_back(static_cast<char>(b));

    const struct {
        const char* direction;
        int from;
        int to;
    } cases[] = {{"line to program", remote, program_}, {"program to line", program_, remote}};
    for (const auto& c : cases) {
        ASSERT_EQ(::write(c.from, everyByte.data(), everyByte.size()), static_cast<ssize_t>(everyByte.size()))
            << c.direction;
        std::string received;
        EXPECT_TRUE(testing_support::waitFor([&] {
            drain(c.to, received);
            return received.size() >= everyByte.size();
        })) << c.direction;
        EXPECT_EQ(received, everyByte) << c.direction;
    }
    ::close(remote);
}

TEST_F(TrzmonProcessTest, OutputStopAndStartBecomeXoffAndXon)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    openProgram();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
    ASSERT_EQ(::tcflow(program_, TCOOFF), 0);
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_XOFF_SET, ""}); }));
    ASSERT_EQ(::tcflow(program_, TCOON), 0);
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_XON_SET, ""}); }));
}

// Program after program on a loaded machine, each stopping its output as
// soon as the capture shows it open; most start it again, some close with it
// stopped, which their close ends. Each stop and start is captured once.
TEST_F(TrzmonProcessTest, EachProgramsOutputStopAndStartRightAfterItsOpenAreCaptured)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    BusyLoops load;
    std::vector<Record> expected;
    const auto recordedSoFar = [&](std::int32_t type) {
        expected.push_back({type, ""});
        return testing_support::waitFor([&] { return records.poll().size() >= expected.size(); });
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const bool startsAgain = round % 3 != 2;
        openProgram();
        ASSERT_TRUE(recordedSoFar(MONREC_PORT_OPENED));
        ASSERT_EQ(::tcflow(program_, TCOOFF), 0);
        ASSERT_TRUE(recordedSoFar(MONREC_XOFF_SET)) << ::testing::PrintToString(records.poll());
        if (startsAgain) {
            ASSERT_EQ(::tcflow(program_, TCOON), 0);
            ASSERT_TRUE(recordedSoFar(MONREC_XON_SET)) << ::testing::PrintToString(records.poll());
        } else {
            // Its close ends the stop, and the capture shows the start.
            expected.push_back({MONREC_XON_SET, ""});
        }
        ::close(program_);
        program_ = -1;
        ASSERT_TRUE(recordedSoFar(MONREC_PORT_CLOSED)) << ::testing::PrintToString(records.poll());
        ASSERT_EQ(records.poll(), expected);
    }
}

// A program still holds the port when the host is asked to end: it is
// hung up, as by a port whose device went away, and the host ends at once
// instead of forwarding its traffic with nobody watching.
TEST_F(TrzmonProcessTest, TermHangsUpTheProgramOnThePortAndEndsTheHost)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    openProgram();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
    device_.Close();

    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    const auto status = exitStatus();
    ASSERT_TRUE(status.has_value()) << "the host waits for the program";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_FALSE(std::filesystem::exists(link()));
    EXPECT_FALSE(std::filesystem::exists(socket()));
    EXPECT_TRUE(::write(program_, "x", 1) < 0 && errno == EIO) << "the program is hung up";
}


// The host is asked to end while its readers neither take what is left for
// them nor hang up: one that went silent with records left to it, and one
// that goes on asking but reads no answer. Each is given the request limit
// (5 s) to take its answers, not waited for without end: the host ends.
TEST_F(TrzmonProcessTest, TermEndsTheHostWhileItsReadersNeitherReadNorHangUp)
{
    ASSERT_EQ(start(1), 0u);
    // The far end's bytes are recorded before they reach the program.
    const int peer = testing_support::OpenRawPeer(line_.b());
    ASSERT_GE(peer, 0);
    openProgram();
    ASSERT_EQ(::write(peer, "z", 1), 1);
    std::string heard;
    ASSERT_TRUE(testing_support::waitFor([&] {
        drain(program_, heard);
        return heard == "z";
    })) << "the program heard " << ::testing::PrintToString(heard);
    // device_, with that record left to it, says nothing more from now on.

    const int asking = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(asking, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(asking, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request =
        platform::devices::EncodeRequestHeader({platform::devices::kMajorDeviceControl, IOCTL_MONITOR_START, 4, 0}) +
        u32(1);
    // Its first answer, read, says the host serves it; the next ones, a few
    // bytes each asked every second, would take minutes to fill what the
    // connection buffers.
    ASSERT_EQ(::send(asking, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    unsigned char answer[platform::devices::kReplyHeaderSize];
    ASSERT_TRUE(platform::devices::ReadFullyBefore(asking, answer, sizeof answer,
                                                   platform::SystemClock::Instance().Now() + std::chrono::seconds(10)))
        << "no answer within 10 s";
    ASSERT_EQ(platform::devices::DecodeReplyHeader(answer).status, 0u);
    std::atomic<bool> done{false};
    std::thread asker([&] {
        while (!done && ::send(asking, request.data(), request.size(), MSG_NOSIGNAL) > 0)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });

    EXPECT_EQ(::kill(pid_, SIGTERM), 0);
    const auto status = exitStatus(std::chrono::seconds(20));
    done = true;
    asker.join();
    ::close(asking);
    ::close(peer);
    ASSERT_TRUE(status.has_value()) << "the host still waits for its readers 20 s after SIGTERM";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

// A program streams into the port, or has written and closed it, while the
// device behind it takes nothing more (its output stopped): the host is
// asked to end while its write waits for the line. It ends at once, and the
// streaming program is hung up.
class LineTakesNothingTest : public TrzmonProcessTest {
protected:
    void termWhileTheHostsWriteWaits(bool streams)
    {
        ASSERT_EQ(start(1), 0u);
        RecordReader records(device_);
        // Opened before the host opens it, which then keeps others out.
        const int line = ::open(line_.a().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(line, 0);
        openProgram();
        ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
        ASSERT_EQ(::tcflow(line, TCOOFF), 0);
        std::atomic<int> endedWith{0};
        std::thread program;
        if (streams) {
            program = std::thread([&] {
                const std::string chunk(1024, 'x');
                while (::write(program_, chunk.data(), chunk.size()) > 0) {
                }
                endedWith = errno;
            });
        } else {
            ASSERT_EQ(::write(program_, "x", 1), 1);
        }
        // The host's write of the first bytes has gone down to the line.
        EXPECT_TRUE(testing_support::waitFor([&] {
            const auto& all = records.poll();
            return std::any_of(all.begin(), all.end(), [](const Record& r) { return r.type == MONREC_TX_DATA; });
        }));
        if (!streams) {
            ::close(program_);
            program_ = -1;
        }
        device_.Close();

        ASSERT_EQ(::kill(pid_, SIGTERM), 0);
        const auto status = exitStatus();
        if (!status)
            ::kill(pid_, SIGKILL);  // reaped by TearDown; the program's write ends with it
        EXPECT_TRUE(status.has_value()) << "the host waits for the line";
        if (status) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        }
        if (program.joinable()) {
            program.join();
            EXPECT_EQ(endedWith, EIO) << "the program is hung up";
        }
        ::close(line);
    }
};

TEST_F(LineTakesNothingTest, TermEndsTheHostWhileAStreamingProgramIsForwarded)
{
    termWhileTheHostsWriteWaits(true);
}

TEST_F(LineTakesNothingTest, TermEndsTheHostWhileAClosedProgramsBytesAreForwarded)
{
    termWhileTheHostsWriteWaits(false);
}

// The host is stopped while a program streams into the port and the line
// takes nothing more: its output stopped, or its far end reading nothing.
// The reader stays connected through the stop and gets every record up to
// it, the close included and what the waiting write did not send, before
// its connection ends; what the records show as sent, less what they tell
// as unsent, is exactly what reaches the far end once it reads. A reader
// started while the write waits never recorded it and is not told of it.
class StopWhileAWriteWaitsTest : public TrzmonProcessTest {
protected:
    void stopWhileTheWriteWaits(bool outputStopped)
    {
        ASSERT_EQ(start(1), 0u);
        RecordReader records(device_);
        // Held open so that the cable stays up once the host has closed its
        // end; opened before the host opens it, which then keeps others out.
        const int line = ::open(line_.a().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(line, 0);
        const int far = testing_support::OpenRawPeer(line_.b());
        ASSERT_GE(far, 0);
        if (outputStopped)
            ASSERT_EQ(::tcflow(line, TCOOFF), 0);
        openProgram();
        ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
        // Far more than the pseudo-terminals and the cable hold.
        std::string pattern(1024 * 1024, '\0');
        for (std::size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = static_cast<char>(i % 251);
        std::thread program([&] {
            for (std::size_t at = 0; at < pattern.size();) {
                const ssize_t n = ::write(program_, pattern.data() + at, std::min<std::size_t>(1024, pattern.size() - at));
                if (n <= 0)
                    return;
                at += static_cast<std::size_t>(n);
            }
        });
        // The bytes recorded as sent so far.
        const auto sent = [&] {
            const auto& all = records.poll();
            return all.size() > 1 && all[1].type == MONREC_TX_DATA ? all[1].data.size() : 0;
        };
        // A stopped line takes nothing: once the host's first write is
        // recorded, it waits. A line whose far end reads nothing fills up:
        // the host has taken nothing more for a while. (The line's room
        // cannot tell: a pseudo-terminal may show a little room that a write
        // still waits for.) Stopping the host earlier would not make the test
        // pass wrongly, only test less.
        std::size_t taken = 0;
        auto since = std::chrono::steady_clock::now();
        const auto full = [&] {
            if (outputStopped)
                return true;
            const std::size_t now = sent();
            if (now != taken) {
                taken = now;
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(500);
        };
        EXPECT_TRUE(testing_support::waitFor([&] { return sent() > 0 && full(); }, std::chrono::seconds(60)));
        Device lateDevice = Device::Open("TrzMon");
        EXPECT_TRUE(lateDevice.valid());
        RecordReader late(lateDevice);
        if (outputStopped)
            EXPECT_EQ(lateDevice.DeviceIoControl(IOCTL_MONITOR_START, u32(1).data(), 4, nullptr, 0).status, 0u);

        EXPECT_EQ(::kill(pid_, SIGTERM), 0);
        EXPECT_TRUE(testing_support::waitFor([&] {
            records.poll();
            late.poll();
            return records.ended() && late.ended();
        }, std::chrono::seconds(60)));
        const auto status = exitStatus();
        if (!status)
            ::kill(pid_, SIGKILL);  // reaped by TearDown; the program's write ends with it
        program.join();
        ASSERT_TRUE(status.has_value()) << "the host ends";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;

        std::vector<Record> all = records.poll();
        ASSERT_GE(all.size(), 3u);
        EXPECT_EQ(all.front(), (Record{MONREC_PORT_OPENED, ""}));
        EXPECT_EQ(all.back(), (Record{MONREC_PORT_CLOSED, ""}));
        ASSERT_EQ(all[1].type, MONREC_TX_DATA);
        const std::string shown = all[1].data;
        EXPECT_EQ(shown, pattern.substr(0, shown.size())) << "the program's bytes, in order";
        std::size_t unsent = 0;
        if (all.size() == 4 && all[2].type == MONREC_TX_UNSENT) {
            EXPECT_EQ(all[2].data.substr(0, 4), u32(0xC0000120)) << "STATUS_CANCELLED";
            std::memcpy(&unsent, all[2].data.data() + 4, 4);
        } else {
            EXPECT_FALSE(outputStopped) << "the waiting write is told as unsent";
            EXPECT_EQ(all.size(), 3u) << testing::PrintToString(all);
        }
        ASSERT_LE(unsent, shown.size());
        if (outputStopped) {
            EXPECT_EQ(unsent, shown.size()) << "nothing went out";
            EXPECT_EQ(late.poll(), (std::vector<Record>{{MONREC_PORT_CLOSED, ""}}))
                << "a reader that started while the write waited";
        }

        // The far end now reads what reached it: all that the records do
        // not tell as unsent, and nothing more.
        ASSERT_EQ(::tcflow(line, TCOON), 0);
        std::string received;
        const auto take = [&] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(far, buffer, sizeof buffer)) > 0;)
                received.append(buffer, static_cast<std::size_t>(n));
        };
        EXPECT_TRUE(testing_support::waitFor(
            [&] {
                take();
                return received.size() >= shown.size() - unsent;
            },
            std::chrono::seconds(60)));
        take();
        ::close(line);
        ::close(far);
        EXPECT_EQ(received.size(), shown.size() - unsent) << "shown as sent " << shown.size() << ", told unsent "
                                                          << unsent;
        EXPECT_EQ(received, shown.substr(0, received.size()));
    }
};

TEST_F(StopWhileAWriteWaitsTest, OutputStopped)
{
    stopWhileTheWriteWaits(true);
}

TEST_F(StopWhileAWriteWaitsTest, FarEndReadsNothing)
{
    stopWhileTheWriteWaits(false);
}

// Its output and errors going to one log, as when the service starts it:
// each line is there as soon as it is said, in the order said. COM2 cannot
// be published (a folder stands where its link would go), which the host
// says on its error output after it said that COM1 was published.
TEST(HostLog, LinesComeAsTheyAreSaidInOrderWithTheErrors)
{
    testing_support::PtyPair one;
    testing_support::PtyPair two;
    ASSERT_TRUE(one.ok() && two.ok());
    testing_support::TempDir runtime;
    testing_support::RuntimeSweep sweep(runtime.path());
    testing_support::TempDir config;
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env;
    env.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime.path()));
    env.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_CONFIG_DIR", config.path()));
    testing_support::MapOnlyPorts(env, {{1, one.a()}, {2, two.a()}});
    const std::string folder = runtime.path() + "/trz";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((folder + "/COM2").c_str(), 0700), 0);
    const std::string log = folder + "/trzmon.log";

    const std::string host = testing_support::BinaryDir() + "/bin/drivers/trzmon";
    const char* argv[] = {host.c_str(), nullptr};
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&output, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, host.c_str(), &output, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&output);
    ASSERT_EQ(spawned, 0);
    testing_support::ChildProcess hostProcess(pid);

    const std::string published = "trzmon: COM1 published as " + folder + "/COM1\n";
    const std::string refused = "trzmon: COM2: " + folder + "/COM2";
    EXPECT_TRUE(testing_support::waitFor([&] {
        const std::string text = testing_support::readFile(log);
        return text.find(published) != std::string::npos && text.find(refused) != std::string::npos;
    })) << testing_support::readFile(log);
    const std::string text = testing_support::readFile(log);
    EXPECT_LT(text.find(published), text.find(refused)) << text;
    EXPECT_TRUE(hostProcess.Stop().has_value());
}

// The host and what it loads from the build tree (its libraries, the leak
// suppressions), copied to a folder every user can reach: the checkout may
// lie where only its owner can enter. The environment points the host at
// the copies. Empty when something could not be copied.
std::string HostReachableByAnyone(const testing_support::TempDir& folder,
                                  std::vector<std::unique_ptr<testing_support::ScopedEnv>>& env)
{
    namespace fs = std::filesystem;
    const std::string built = testing_support::BinaryDir() + "/bin/drivers/trzmon";
    std::error_code error;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec, error);
    const std::string host = folder.file("trzmon");
    if (error || !fs::copy_file(built, host, error))
        return {};
    std::istringstream libraries(testing_support::CommandOutput("ldd '" + built + "'"));
    for (std::string line; std::getline(libraries, line);) {
        const auto at = line.find(testing_support::BinaryDir());
        if (at == std::string::npos)
            continue;
        const fs::path library = line.substr(at, line.find(' ', at) - at);
        if (!fs::copy_file(library, folder.file(library.filename().string()), error))
            return {};
    }
    env.push_back(std::make_unique<testing_support::ScopedEnv>("LD_LIBRARY_PATH", folder.path()));
    if (const char* lsan = std::getenv("LSAN_OPTIONS")) {
        std::string options = lsan;
        const std::string key = "suppressions=";
        if (const auto at = options.find(key); at != std::string::npos) {
            const auto from = at + key.size();
            const auto to = std::min(options.find(':', from), options.size());
            if (!fs::copy_file(options.substr(from, to - from), folder.file("lsan.supp"), error))
                return {};
            options.replace(from, to - from, folder.file("lsan.supp"));
        }
        env.push_back(std::make_unique<testing_support::ScopedEnv>("LSAN_OPTIONS", options));
    }
    return host;
}

// A published port is opened as the real port is, whoever runs the host and
// the programs: a second program gets in while one has it, and a program
// that opens it the moment another has closed it is never refused. The
// kernel lets the superuser open any terminal, so a test run as root runs
// the host and the programs as an unprivileged user.
TEST(PublishedPortSharing, AProgramIsNeverRefusedWhoeverRunsTheHost)
{
    const bool root = ::geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    testing_support::PtyPair line;
    ASSERT_TRUE(line.ok());
    testing_support::TempDir runtime;
    testing_support::RuntimeSweep sweep(runtime.path());
    testing_support::TempDir config;
    const std::string device = std::filesystem::canonical(line.a()).string();
    if (root) {
        ASSERT_EQ(::chmod(device.c_str(), 0666), 0);
        ASSERT_EQ(::chown(runtime.path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(config.path().c_str(), kNobody, kNobody), 0);
    }
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env;
    env.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime.path()));
    env.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_CONFIG_DIR", config.path()));
    testing_support::MapOnlyPorts(env, {{1, device}});
    const std::string link = runtime.path() + "/trz/COM1";

    // Everything the children need is made before they are forked.
    testing_support::TempDir copies;
    const std::string host =
        root ? HostReachableByAnyone(copies, env) : testing_support::BinaryDir() + "/bin/drivers/trzmon";
    ASSERT_FALSE(host.empty()) << "the host could not be copied where the unprivileged user reaches it";
    const auto asUser = [root] {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(120);
    };
    testing_support::ChildProcess hostProcess(::fork());
    const pid_t hostPid = hostProcess.pid();
    ASSERT_GE(hostPid, 0);
    if (hostPid == 0) {
        asUser();
        const char* argv[] = {host.c_str(), nullptr};
        ::execve(host.c_str(), const_cast<char**>(argv), environ);
        ::_exit(121);
    }
    ASSERT_TRUE(testing_support::waitFor([&] { return std::filesystem::is_symlink(link); }))
        << "the port was not published";

    // The programs, in a child of their own: 0 when the first and a second
    // open worked, and after they closed, program after program opened the
    // port at once, a hundred times.
    const char* path = link.c_str();
    testing_support::ChildProcess programsProcess(::fork());
    const pid_t programs = programsProcess.pid();
    ASSERT_GE(programs, 0);
    if (programs == 0) {
        asUser();
        const int first = ::open(path, O_RDWR | O_NOCTTY);
        if (first < 0)
            ::_exit(1);
        const int second = ::open(path, O_RDWR | O_NOCTTY);
        if (second < 0)
            ::_exit(2);
        if (::write(first, "one", 3) != 3 || ::write(second, "two", 3) != 3)
            ::_exit(3);
        ::close(second);
        ::close(first);
        for (int round = 0; round < 100; ++round) {
            const int again = ::open(path, O_RDWR | O_NOCTTY);
            if (again < 0)
                ::_exit(4);
            ::close(again);
        }
        ::_exit(0);
    }
    const auto status = programsProcess.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "the programs did not end";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0) << "1: first open, 2: second open refused, 3: write, 4: an open right after "
                                         "a close refused";
}

// The device at the far end of the real port's cable: what it receives, and
// what it sends.
class FarEnd {
public:
    explicit FarEnd(const std::string& path) : fd_(testing_support::OpenRawPeer(path)) {}
    ~FarEnd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    bool send(const std::string& bytes)
    {
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Waits until it has received as many bytes as wanted: whether they are
    // those (and no more came meanwhile), with what came when not.
    ::testing::AssertionResult receives(const std::string& wanted)
    {
        testing_support::waitFor([&] {
            drain(fd_, received_);
            return received_.size() >= wanted.size();
        });
        if (received_ == wanted)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the device received " << ::testing::PrintToString(received_)
                                             << ", not " << ::testing::PrintToString(wanted);
    }
    // What it received by the end of the given time: for a check that
    // nothing comes, given the time by which it would have come.
    const std::string& receivedAfter(std::chrono::milliseconds time)
    {
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 10);
            drain(fd_, received_);
        }
        return received_;
    }

private:
    int fd_;
    std::string received_;
};

// A program's end, as its wait status says it, for a failure message.
std::string EndOf(const std::optional<int>& status)
{
    if (!status)
        return "still running";
    if (WIFSIGNALED(*status))
        return "killed by signal " + std::to_string(WTERMSIG(*status));
    return "exit " + std::to_string(WEXITSTATUS(*status));
}

// A program that opens the port without blocking, as libmodbus (and so
// mbpoll) does, writes its text at once and closes; kProgramWriteRefused
// when the write got EAGAIN.
pid_t StartNonBlockingWriter(const std::string& path, const std::string& text)
{
    return StartProgramDoing([&] {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return kProgramFailed;
        const ssize_t n = ::write(fd, text.data(), text.size());
        const bool refused = n < 0 && errno == EAGAIN;
        ::close(fd);
        return n == static_cast<ssize_t>(text.size()) ? kProgramDone
               : refused                              ? kProgramWriteRefused
                                                      : kProgramFailed;
    });
}

// A program opens the port without blocking, as libmodbus (and so mbpoll)
// does, and writes its request at once, program after program: the port
// takes the bytes at once, as a real port's empty output queue does, and
// the device gets them. (The row of an open of a closed port: nothing of
// the program is held until the host has woken for it.)
TEST_F(TrzmonProcessTest, AWriteRightAfterANonBlockingOpenIsTaken)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    FarEnd device(line_.b());
    ASSERT_TRUE(device.ok());
    const std::string path = link();
    std::vector<Record> expected;
    std::string sent;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        char request[8];
        std::snprintf(request, sizeof request, "Q%04d;", round);
        const std::string text = request;
        testing_support::ChildProcess program(StartNonBlockingWriter(path, text));
        const auto status = program.Wait(std::chrono::seconds(30));
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == kProgramDone)
            << EndOf(status) << " (3: the write was refused with EAGAIN)";
        sent += text;
        expected.push_back({MONREC_PORT_OPENED, ""});
        expected.push_back({MONREC_TX_DATA, text});
        expected.push_back({MONREC_PORT_CLOSED, ""});
        ASSERT_TRUE(CaptureShows(records, expected));
        ASSERT_TRUE(device.receives(sent));
    }
}

std::uint16_t ModbusCrc(const std::uint8_t* bytes, std::size_t length)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t at = 0; at < length; ++at) {
        crc ^= bytes[at];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

// A Modbus RTU slave at address 1 on the far end of the cable: it answers a
// read of holding registers (function 3) with each register's address plus
// one, twice in its two bytes (register 1: 0x0101 = 257).
AnsweringDevice::Answer ModbusSlave()
{
    return [](std::string& frame) {
        std::string answers;
        while (frame.size() >= 8) {
            const auto* request = reinterpret_cast<const std::uint8_t*>(frame.data());
            const std::uint16_t crc = ModbusCrc(request, 6);
            if (request[0] == 1 && request[1] == 3 && request[6] == (crc & 0xFF) && request[7] == (crc >> 8)) {
                const int start = (request[2] << 8) | request[3];
                const int count = request[5];
                std::vector<std::uint8_t> answer{1, 3, static_cast<std::uint8_t>(2 * count)};
                for (int n = 0; n < count; ++n) {
                    answer.push_back(static_cast<std::uint8_t>(start + n + 1));
                    answer.push_back(static_cast<std::uint8_t>(start + n + 1));
                }
                const std::uint16_t sum = ModbusCrc(answer.data(), answer.size());
                answer.push_back(static_cast<std::uint8_t>(sum & 0xFF));
                answer.push_back(static_cast<std::uint8_t>(sum >> 8));
                answers.append(answer.begin(), answer.end());
            }
            frame.erase(0, 8);
        }
        return answers;
    };
}

// Runs a command without CAP_SYS_ADMIN, its output and errors into output:
// its wait status, none when it did not end within the limit (it is then
// killed).
std::optional<int> RunCommand(const std::vector<std::string>& argv, std::string& output,
                              std::chrono::seconds limit = std::chrono::seconds(60))
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return std::nullopt;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    testing_support::ChildProcess command(StartProgramDoing([&] {
        ::dup2(pipe[1], 1);
        ::dup2(pipe[1], 2);
        ::execvp(args[0], args.data());
        return 127;
    }));
    ::close(pipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        pollfd p{pipe[0], POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            output.append(buffer, static_cast<std::size_t>(n));
        }
        if (std::chrono::steady_clock::now() > deadline)
            break;
    }
    ::close(pipe[0]);
    return command.Wait(std::chrono::seconds(1));
}

// mbpoll (a libmodbus master: it opens the port without blocking and writes
// its request right after its settings call) polls a Modbus slave through
// the watched port, poll after poll, each a program of its own, on a
// loaded machine: every poll is answered, as on the real port.
TEST_F(TrzmonProcessTest, MbpollReadsTheSlavesRegistersThroughTheWatchedPortEveryTime)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    AnsweringDevice slave(line_.b(), ModbusSlave());
    ASSERT_TRUE(slave.ok());
    BusyLoops load;
    for (int poll = 0; poll < 100; ++poll) {
        SCOPED_TRACE(poll);
        std::string output;
        const auto status = RunCommand(
            {"mbpoll", "-m", "rtu", "-a", "1", "-b", "9600", "-P", "none", "-t", "4", "-r", "1", "-c", "2", "-1",
             "-o", "5", link()},
            output);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << EndOf(status) << "\n" << output;
        ASSERT_NE(output.find("[1]: \t257"), std::string::npos) << output;
        records.poll();
    }
}

// The commonest way to talk to a port from a shell, round after round on a
// loaded machine, without CAP_SYS_ADMIN: stty sets the port, then printf's
// line goes out through it, the one opening the port the moment the other
// has closed it. Every round works and every line reaches the device; the
// capture shows every open and close in order. (The row of a close: from
// the moment the program's close returns, the port is free, as a real
// port's.)
TEST_F(TrzmonProcessTest, SttyThenPrintfInAShellLoopNeverFails)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    FarEnd device(line_.b());
    ASSERT_TRUE(device.ok());
    BusyLoops load;
    constexpr int kRounds = 100;
    std::string output;
    const auto status = RunCommand({"sh", "-c",
                                    "i=0; while [ $i -lt " + std::to_string(kRounds) +
                                        " ]; do stty -F \"$1\" 9600 raw -echo || exit 1; printf 'x\\r' > \"$1\" || "
                                        "exit 2; i=$((i+1)); done",
                                    "sh", link()},
                                   output, std::chrono::seconds(120));
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << EndOf(status) << " (1: stty failed, 2: printf failed)\n" << output;
    std::string lines;
    for (int round = 0; round < kRounds; ++round)
        lines += "x\r";
    EXPECT_TRUE(device.receives(lines));
    std::optional<std::vector<std::vector<Record>>> shown;
    testing_support::waitFor([&] {
        shown = ProgramsShown(records.poll());
        return !shown || shown->size() >= 2 * kRounds;
    });
    ASSERT_TRUE(shown && shown->size() == 2 * kRounds) << ::testing::PrintToString(records.poll());
    EXPECT_EQ(SentShown(records.poll()), lines);
}

// A program sets software flow control on its output (IXON): the device's
// XOFF holds the program's next bytes on the line until its XON, and
// neither reaches the program, as on the real port. The flow control a
// program sets (IXON, IXOFF, CRTSCTS) is the real port's, and stays it for
// the next program, as a real port keeps its settings.
TEST_F(TrzmonProcessTest, TheProgramsFlowControlActsOnTheRealPort)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    // The line's own settings, read beside the host.
    const int line = ::open(line_.a().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(line, 0);
    FarEnd device(line_.b());
    ASSERT_TRUE(device.ok());
    const std::string path = link();
    const auto setFlow = [](int port, tcflag_t input, tcflag_t control) {
        termios settings{};
        if (::tcgetattr(port, &settings) != 0)
            return false;
        ::cfmakeraw(&settings);
        settings.c_iflag = (settings.c_iflag & ~(IXON | IXOFF)) | input;
        settings.c_cflag = (settings.c_cflag & ~CRTSCTS) | control;
        return ::tcsetattr(port, TCSANOW, &settings) == 0;
    };
    SteppedProgram program({[path, setFlow](int& port) {
                                port = ::open(path.c_str(), O_RDWR | O_NOCTTY);
                                return port >= 0 && setFlow(port, IXON, 0) && ::write(port, "a", 1) == 1;
                            },
                            [](int& port) {
                                // It reads what the device sent after its XOFF, and not the XOFF.
                                std::string read;
                                testing_support::waitFor([&] {
                                    drain(port, read);
                                    return !read.empty();
                                });
                                return read == "M";
                            },
                            [](int& port) { return ::write(port, "b", 1) == 1; },
                            [setFlow](int& port) { return setFlow(port, IXOFF, CRTSCTS) && ::close(port) == 0; }});
    ASSERT_TRUE(program.step());
    ASSERT_TRUE(device.receives("a"));
    // Sent once the line has taken the program's settings call.
    termios onTheLine{};
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return ::tcgetattr(line, &onTheLine) == 0 && (onTheLine.c_iflag & IXON) != 0; }))
        << "the program's IXON is not the line's";
    ASSERT_TRUE(device.send("\x13M"));
    ASSERT_TRUE(program.step()) << "the program read the device's XOFF, or not what came after it";
    ASSERT_TRUE(program.step());
    // Handed to the line: it would reach the device within the time its
    // far end takes to pass it on.
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_TX_DATA, "b"}); }))
        << ::testing::PrintToString(records.poll());
    EXPECT_EQ(device.receivedAfter(std::chrono::seconds(1)), "a") << "the device's XOFF did not hold the output";
    ASSERT_TRUE(device.send("\x11"));
    EXPECT_TRUE(device.receives("ab"));
    // The other flow controls, set by the program before its close, are the
    // line's, and still the line's once it has closed.
    ASSERT_TRUE(program.step());
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_CLOSED, ""}); }));
    EXPECT_TRUE(testing_support::waitFor([&] {
        return ::tcgetattr(line, &onTheLine) == 0 && (onTheLine.c_iflag & (IXON | IXOFF)) == IXOFF &&
               (onTheLine.c_cflag & CRTSCTS) != 0;
    })) << "the line's input flags " << std::hex << onTheLine.c_iflag << ", control flags " << onTheLine.c_cflag;
    ::close(line);
}

// A program leaves the port in a state a real port's last close ends; the
// next program, without blocking, writes at once and its bytes reach the
// device, round after round.
class PortLeftByAClose : public TrzmonProcessTest {
protected:
    // leave is the first program's body (a ProgramEnd); shows, what the
    // capture shows of it between its open and its close.
    void nextProgramFindsItEnded(const std::function<int(const std::string&)>& leave,
                                 const std::vector<Record>& shows, const char* stillLeft)
    {
        ASSERT_EQ(start(1), 0u);
        RecordReader records(device_);
        FarEnd device(line_.b());
        ASSERT_TRUE(device.ok());
        const std::string path = link();
        std::vector<Record> expected;
        std::string sent;
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            testing_support::ChildProcess leaver(StartProgramDoing([&] { return leave(path); }));
            auto status = leaver.Wait(std::chrono::seconds(30));
            ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == kProgramDone) << EndOf(status);
            expected.push_back({MONREC_PORT_OPENED, ""});
            expected.insert(expected.end(), shows.begin(), shows.end());
            expected.push_back({MONREC_PORT_CLOSED, ""});
            ASSERT_TRUE(CaptureShows(records, expected));
            const std::string text = "after" + std::to_string(round) + ";";
            testing_support::ChildProcess writer(StartNonBlockingWriter(path, text));
            status = writer.Wait(std::chrono::seconds(30));
            ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == kProgramDone)
                << EndOf(status) << " (" << stillLeft << ")";
            sent += text;
            ASSERT_TRUE(device.receives(sent)) << stillLeft;
            expected.push_back({MONREC_PORT_OPENED, ""});
            expected.push_back({MONREC_TX_DATA, text});
            expected.push_back({MONREC_PORT_CLOSED, ""});
            ASSERT_TRUE(CaptureShows(records, expected));
        }
    }
};

// A program stops its output (tcflow TCOOFF) and closes while it is
// stopped: its close ends the stop, on the published port and on the line
// (the capture shows the start before the close), as a real port's last
// close does; the next program writes at once (without blocking: a stopped
// port would refuse it) and its bytes reach the device. (The row of a close:
// stops ended.)
TEST_F(PortLeftByAClose, AProgramsOutputStopEndsWithItsClose)
{
    nextProgramFindsItEnded(
        [](const std::string& path) {
            const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
            return fd >= 0 && ::tcflow(fd, TCOOFF) == 0 && ::close(fd) == 0 ? kProgramDone : kProgramFailed;
        },
        {{MONREC_XOFF_SET, ""}, {MONREC_XON_SET, ""}},
        "3: the write was refused with EAGAIN, or never reached the line: the port is still stopped");
}

// A program takes the port for itself (TIOCEXCL): while it holds it, a
// second program is refused as busy, as on a real port; its close ends the
// mark, as a real port's last close does, so the next program gets the port
// (a pseudo-terminal's mark would outlast it). (The row of a close: the
// exclusive use ended.)
TEST_F(PortLeftByAClose, AProgramsExclusiveUseEndsWithItsClose)
{
    nextProgramFindsItEnded(
        [](const std::string& path) {
            const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
            if (fd < 0 || ::ioctl(fd, TIOCEXCL) != 0)
                return kProgramFailed;
            const int other = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            const bool refused = other < 0 && errno == EBUSY;
            if (other >= 0)
                ::close(other);
            // 1: a second program got the port beside the one that took it.
            return refused && ::close(fd) == 0 ? kProgramDone : kProgramRefusedAsBusy;
        },
        {}, "2: the open was refused as busy: the last program's exclusive use outlived it");
}

// The device sends a program bytes it never reads before it closes: the
// next program reads only what the line sends it, as after a real port's
// last close. (The row of a close: what the program did not read is
// dropped.)
TEST_F(TrzmonProcessTest, BytesTheLastProgramDidNotReadAreNotTheNextOnes)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    FarEnd device(line_.b());
    ASSERT_TRUE(device.ok());
    openProgram();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
    ASSERT_TRUE(device.send("old;"));
    // Handed to the program once the capture shows it.
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_RX_DATA, "old;"}); }))
        << ::testing::PrintToString(records.poll());
    ::close(program_);
    program_ = -1;
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_CLOSED, ""}); }));
    openProgram();
    ASSERT_TRUE(testing_support::waitFor([&] { return records.poll().size() >= 4; }));
    ASSERT_TRUE(device.send("new;"));
    std::string read;
    ASSERT_TRUE(testing_support::waitFor([&] {
        drain(program_, read);
        return read.size() >= 4;
    }));
    EXPECT_EQ(read, "new;");
}

// What a program wrote before its close is its own, however long the host
// takes to go on (held here at the close, before it forwards what the
// program left) while the next program opens the port and writes: each shows
// with its own bytes. (The row of a close: what the program left is taken
// the moment the kernel tells of the close, before any later open.)
TEST_F(TrzmonProcessTest, WhatAProgramLeftIsItsOwnWhileTheHostIsHeldAtItsClose)
{
    // The fixture's host is not gated; this one is.
    testing_support::TempDir gates;
    const std::string gate = gates.file("close");
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    device_.Close();
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZMON_TEST_GATE_CLOSE", gate));
    SetUp();
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    const auto letGo = [&] {
        int fd = -1;
        EXPECT_TRUE(testing_support::waitFor([&] {
            fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return fd >= 0;
        })) << "the host did not come to the close";
        EXPECT_EQ(::write(fd, "", 1), 1);
        ::close(fd);
    };
    const std::string path = link();
    const auto program = [&](const std::string& text) {
        testing_support::ChildProcess child(StartProgramDoing([&] {
            const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
            return fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                           ::close(fd) == 0
                       ? kProgramDone
                       : kProgramFailed;
        }));
        const auto status = child.Wait(std::chrono::seconds(30));
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == kProgramDone;
    };
    // A test that fails lets the host go on from a close it may still wait
    // at, so that it can end.
    struct LetGoAtTheEnd {
        std::string gate;
        ~LetGoAtTheEnd()
        {
            const int fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t n = ::write(fd, "", 1);
                ::close(fd);
            }
        }
    } atTheEnd{gate};
    ASSERT_TRUE(program("one;"));
    // The host is at the first one's close, or about to be.
    ASSERT_TRUE(program("two;"));
    letGo();
    // Past the first close (its pipe closed) before the second is let go.
    std::vector<Record> expected{{MONREC_PORT_OPENED, ""}, {MONREC_TX_DATA, "one;"}, {MONREC_PORT_CLOSED, ""},
                                 {MONREC_PORT_OPENED, ""}};
    ASSERT_TRUE(CaptureShows(records, expected));
    letGo();
    expected.push_back({MONREC_TX_DATA, "two;"});
    expected.push_back({MONREC_PORT_CLOSED, ""});
    EXPECT_TRUE(CaptureShows(records, expected));
}

// Once the capture shows the test's program open, a second program opens
// the port beside it, writes and closes.
void SecondProgramWritesAndClosesBeside(RecordReader& records, const std::string& path, const std::string& text)
{
    ASSERT_TRUE(testing_support::waitFor([&] { return records.has({MONREC_PORT_OPENED, ""}); }));
    testing_support::ChildProcess second(StartProgramDoing([&] {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        return fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::close(fd) == 0
                   ? kProgramDone
                   : kProgramFailed;
    }));
    const auto status = second.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == kProgramDone) << EndOf(status);
}

// A second program opens the port while one has it, and closes before it:
// the port stays open for the first, whose later bytes go out and are
// captured, and the host says that the capture shows the two as one. (The
// rows of an open and a close beside another.)
TEST_F(TrzmonProcessTest, ASecondProgramsCloseLeavesThePortOpenForTheFirst)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    FarEnd device(line_.b());
    ASSERT_TRUE(device.ok());
    openProgram();
    ASSERT_NO_FATAL_FAILURE(SecondProgramWritesAndClosesBeside(records, link(), "two;"));
    ASSERT_TRUE(device.receives("two;"));
    ASSERT_EQ(::write(program_, "one;", 4), 4);
    ::close(program_);
    program_ = -1;
    ASSERT_TRUE(CaptureShows(records, {{MONREC_PORT_OPENED, ""}, {MONREC_TX_DATA, "two;one;"}, {MONREC_PORT_CLOSED, ""}}));
    EXPECT_TRUE(device.receives("two;one;"));
    EXPECT_NE(testing_support::readFile(hostLog()).find("a second program opened the port while one had it"),
              std::string::npos);
}

// The same two programs, the first closing while the host, told of the
// second one's close, has yet to look whether the first still holds the
// port: it finds nobody, and the first one's close, told after, is the
// same end, not a further program.
TEST_F(GatedBesideTest, AFirstProgramClosingJustAfterTheSecondIsShownOnce)
{
    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    FarEnd device(line_.b());
    ASSERT_TRUE(device.ok());
    openProgram();
    ASSERT_NO_FATAL_FAILURE(SecondProgramWritesAndClosesBeside(records, link(), "two;"));
    gate([&] {
        EXPECT_EQ(::write(program_, "one;", 4), 4);
        ::close(program_);
        program_ = -1;
    });
    std::vector<Record> expected{{MONREC_PORT_OPENED, ""}, {MONREC_TX_DATA, "two;one;"}, {MONREC_PORT_CLOSED, ""}};
    ASSERT_TRUE(CaptureShows(records, expected));
    // A third program after them: anything the host took the first one's
    // close for shows before it.
    testing_support::ChildProcess third(StartNonBlockingWriter(link(), "three;"));
    const auto thirdStatus = third.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(thirdStatus && WIFEXITED(*thirdStatus) && WEXITSTATUS(*thirdStatus) == kProgramDone)
        << EndOf(thirdStatus);
    expected.insert(expected.end(), {{MONREC_PORT_OPENED, ""}, {MONREC_TX_DATA, "three;"}, {MONREC_PORT_CLOSED, ""}});
    EXPECT_TRUE(CaptureShows(records, expected));
    EXPECT_TRUE(device.receives("two;one;three;"));
}

// Random programs, one after the other: each opens the port (blocking or
// not), then makes calls in random order and timing (settings calls, output
// stops and starts, tcdrain, writes) and closes it.
struct RandomCall {
    enum Kind { kSpeed, kStopBits, kStop, kStart, kDrain, kWrite } kind;
    std::string bytes;  // kWrite
    speed_t speed = B9600;
    bool twoStopBits = false;
    unsigned pauseMicroseconds = 0;  // before the call
};

struct RandomProgram {
    bool nonBlocking = false;
    unsigned pauseMicroseconds = 0;  // before the open
    std::vector<RandomCall> calls;
};

std::vector<RandomProgram> MakeRandomPrograms(std::uint32_t seed, int count)
{
    std::mt19937 random(seed);
    const auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    const auto pause = [&] { return pick(4) == 0 ? pick(3000) : 0u; };
    const speed_t speeds[] = {B9600, B19200, B38400, B115200};
    std::vector<RandomProgram> programs(static_cast<std::size_t>(count));
    int piece = 0;
    for (RandomProgram& program : programs) {
        program.nonBlocking = pick(2) == 0;
        program.pauseMicroseconds = pause();
        bool stopped = false;
        for (unsigned n = pick(10); n > 0; --n) {
            RandomCall call;
            call.kind = pick(8) < 3 ? RandomCall::kWrite : static_cast<RandomCall::Kind>(pick(5));
            // A blocking write to a stopped port would wait for ever, there
            // as on any terminal.
            if (call.kind == RandomCall::kWrite && stopped && !program.nonBlocking)
                call.kind = RandomCall::kStart;
            if (call.kind == RandomCall::kWrite)
                call.bytes = std::to_string(piece++) + ",";
            call.speed = speeds[pick(std::size(speeds))];
            call.twoStopBits = pick(2) == 0;
            call.pauseMicroseconds = pause();
            if (call.kind == RandomCall::kStop)
                stopped = true;
            if (call.kind == RandomCall::kStart)
                stopped = false;
            program.calls.push_back(call);
        }
    }
    return programs;
}

// Runs the program on the port at path, without CAP_SYS_ADMIN: what each
// call answered, the open first and the close last (0, or its errno; -1
// for a write that took only part).
std::vector<int> RunRandomProgram(const std::string& path, const RandomProgram& program)
{
    int answers[2];
    if (::pipe2(answers, O_CLOEXEC) != 0)
        return {};
    testing_support::ChildProcess child(StartProgramDoing([&] {
        std::vector<int> said;
        const auto answer = [&](bool ok) { said.push_back(ok ? 0 : errno); };
        ::usleep(program.pauseMicroseconds);
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | (program.nonBlocking ? O_NONBLOCK : 0));
        answer(fd >= 0);
        if (fd >= 0) {
            for (const RandomCall& call : program.calls) {
                ::usleep(call.pauseMicroseconds);
                termios settings{};
                switch (call.kind) {
                case RandomCall::kSpeed:
                case RandomCall::kStopBits:
                    if (::tcgetattr(fd, &settings) != 0) {
                        answer(false);
                        break;
                    }
                    if (call.kind == RandomCall::kSpeed) {
                        ::cfsetispeed(&settings, call.speed);
                        ::cfsetospeed(&settings, call.speed);
                    } else {
                        settings.c_cflag = call.twoStopBits ? settings.c_cflag | CSTOPB : settings.c_cflag & ~CSTOPB;
                    }
                    answer(::tcsetattr(fd, TCSANOW, &settings) == 0);
                    break;
                case RandomCall::kStop:
                    answer(::tcflow(fd, TCOOFF) == 0);
                    break;
                case RandomCall::kStart:
                    answer(::tcflow(fd, TCOON) == 0);
                    break;
                case RandomCall::kDrain:
                    answer(::tcdrain(fd) == 0);
                    break;
                case RandomCall::kWrite: {
                    const ssize_t n = ::write(fd, call.bytes.data(), call.bytes.size());
                    if (n > 0 && n < static_cast<ssize_t>(call.bytes.size()))
                        said.push_back(-1);
                    else
                        answer(n == static_cast<ssize_t>(call.bytes.size()));
                    break;
                }
                }
            }
            answer(::close(fd) == 0);
        }
        const auto size = static_cast<ssize_t>(said.size() * sizeof(int));
        return ::write(answers[1], said.data(), static_cast<std::size_t>(size)) == size ? kProgramDone
                                                                                       : kProgramFailed;
    }));
    ::close(answers[1]);
    std::vector<int> said;
    const auto status = child.Wait(std::chrono::seconds(30));
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == kProgramDone) {
        int buffer[256];
        for (ssize_t n; (n = ::read(answers[0], buffer, sizeof buffer)) > 0;)
            said.insert(said.end(), buffer, buffer + n / static_cast<ssize_t>(sizeof(int)));
    }
    ::close(answers[0]);
    return said;
}

// The bytes that the answers say went out: the writes that were taken.
std::string WrittenBy(const RandomProgram& program, const std::vector<int>& said)
{
    std::string written;
    for (std::size_t at = 0; at < program.calls.size() && at + 1 < said.size(); ++at)
        if (program.calls[at].kind == RandomCall::kWrite && said[at + 1] == 0)
            written += program.calls[at].bytes;
    return written;
}

// Random programs on the watched port, each answered as the same program
// is on a plain pseudo-terminal, which stands for the real port (its last
// close made to end an output stop, as a real port's does): every call
// answers the same, every byte written reaches the device in order, and the
// capture shows every program's open and close and every byte.
// TRZ_RANDOM_SEED replays a run; TRZ_RANDOM_PROGRAMS sets the count.
TEST_F(TrzmonProcessTest, RandomProgramsAreAnsweredAsOnThePlainPort)
{
    const char* seedText = std::getenv("TRZ_RANDOM_SEED");
    const char* countText = std::getenv("TRZ_RANDOM_PROGRAMS");
    const auto seed = seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10))
                               : static_cast<std::uint32_t>(std::random_device{}());
    const int count = countText ? std::atoi(countText) : 40;
    SCOPED_TRACE("TRZ_RANDOM_SEED=" + std::to_string(seed));
    const std::vector<RandomProgram> programs = MakeRandomPrograms(seed, count);

    // The reference: the same programs on a plain pseudo-terminal.
    testing_support::PtyPair plain;
    ASSERT_TRUE(plain.ok());
    const int plainPort = ::open(plain.a().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(plainPort, 0);
    FarEnd plainDevice(plain.b());
    ASSERT_TRUE(plainDevice.ok());
    std::vector<std::vector<int>> expected;
    std::string expectedBytes;
    for (const RandomProgram& program : programs) {
        expected.push_back(RunRandomProgram(plain.a(), program));
        ASSERT_FALSE(expected.back().empty()) << "a program on the plain port did not end";
        ::tcflow(plainPort, TCOON);
        expectedBytes += WrittenBy(program, expected.back());
    }
    ASSERT_TRUE(plainDevice.receives(expectedBytes));
    ::close(plainPort);

    ASSERT_EQ(start(1), 0u);
    RecordReader records(device_);
    FarEnd device(line_.b());
    ASSERT_TRUE(device.ok());
    std::mt19937 pace(seed);
    std::string written;
    int answeredOtherwise = 0;
    for (std::size_t at = 0; at < programs.size(); ++at) {
        SCOPED_TRACE("program " + std::to_string(at));
        // Half of them open the port the moment the last one has closed it,
        // the others once the capture shows that close.
        if (pace() % 2 == 0)
            ASSERT_TRUE(testing_support::waitFor([&] {
                const auto shown = ProgramsShown(records.poll());
                return shown && shown->size() >= at;
            })) << ::testing::PrintToString(records.poll());
        const std::vector<int> said = RunRandomProgram(link(), programs[at]);
        ASSERT_EQ(said.size(), expected[at].size()) << "the program did not end";
        if (said != expected[at] && ++answeredOtherwise <= 5)
            std::printf("program %zu answered %s, not %s\n", at, ::testing::PrintToString(said).c_str(),
                        ::testing::PrintToString(expected[at]).c_str());
        written += WrittenBy(programs[at], said);
    }
    // A program that comes in the moment the host takes what the last one
    // left may find the port as that one left it for that moment (its
    // output stopped), which the host says.
    EXPECT_LE(answeredOtherwise, TimesTheHostCouldNotTell(testing_support::readFile(hostLog())))
        << "programs answered otherwise than on the plain port without a word";
    expectedBytes = written;
    EXPECT_TRUE(device.receives(expectedBytes));
    std::optional<std::vector<std::vector<Record>>> shown;
    testing_support::waitFor([&] {
        shown = ProgramsShown(records.poll());
        return !shown || shown->size() >= programs.size();
    });
    ASSERT_TRUE(shown && shown->size() == programs.size()) << ::testing::PrintToString(records.poll());
    EXPECT_EQ(SentShown(records.poll()), expectedBytes);
}

}  // namespace
