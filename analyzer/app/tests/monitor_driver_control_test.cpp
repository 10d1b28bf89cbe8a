// Installing and removing the monitor drivers against a machine hive in a
// temporary folder; the monitor driver's service starts the real host.
#include "analyzer/app/monitor_driver_control.h"

#include "analyzer/app/device_drivers_model.h"

#include "platform/clock/clock.h"
#include "platform/devices/device.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace analyzer {
namespace {

using platform::devices::ServiceState;
using platform::settings::Hive;

class DriverControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime_.path()));
        testing_support::MapOnlyPorts(env_, {});
    }

    void TearDown() override
    {
        // A host a failed test left running.
        services_.Stop("trzmon");
    }

    std::string Drivers() const { return testing_support::BinaryDir() + "/bin/drivers"; }

    testing_support::TempDir hive_;
    testing_support::TempDir runtime_;
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env_;
    platform::settings::Store store_{hive_.path()};
    platform::devices::ServiceManager services_{store_, Drivers(), runtime_.path() + "/trz",
                                                platform::SystemClock::Instance()};
    MonitorDriverControl control_{store_, services_, Drivers()};
};

TEST_F(DriverControl, InstallStartsTheHostAndRemoveEndsItAndForgetsTheService)
{
    ASSERT_EQ(control_.InstallMonitorDriver(), 0);
    const auto key = store_.Open(Hive::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\trzmon");
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(key->QueryString("DisplayName").value_or(""), "trzmon");
    EXPECT_EQ(key->QueryDword("Type").value_or(0), 1u);
    EXPECT_EQ(key->QueryDword("Start").value_or(0), 2u);
    EXPECT_EQ(key->QueryDword("ErrorControl").value_or(0), 1u);
    EXPECT_EQ(key->QueryString("ImagePath").value_or(""), Drivers() + "/trzmon");
    EXPECT_EQ(services_.Query("trzmon").value_or(ServiceState::Stopped), ServiceState::Running);
    EXPECT_TRUE(platform::devices::Device::Open("TrzMon").valid());

    EXPECT_EQ(control_.InstallMonitorDriver(), kStrServiceNotInstalled) << "installed already";

    EXPECT_EQ(control_.RemoveMonitorDriver(), 0);
    EXPECT_FALSE(services_.Query("trzmon").ok());
    EXPECT_FALSE(platform::devices::Device::Open("TrzMon").valid());
    EXPECT_EQ(control_.RemoveMonitorDriver(), kStrServiceNotOpened);
}

// The host started by hand, as the README says, then the install: the
// running host keeps its published port and becomes the service's, so that
// removing the driver ends it.
TEST_F(DriverControl, InstallingBesideAHostStartedByHandKeepsItsPortsAndTakesItOver)
{
    testing_support::PtyPair line;
    ASSERT_TRUE(line.ok());
    testing_support::MapOnlyPorts(env_, {{1, line.a()}});
    const std::string host = Drivers() + "/trzmon";
    const char* argv[] = {host.c_str(), nullptr};
    pid_t byHand = -1;
    ASSERT_EQ(posix_spawn(&byHand, host.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    const std::string link = runtime_.path() + "/trz/COM1";
    ASSERT_TRUE(testing_support::waitFor([&] {
        return std::filesystem::is_symlink(link) && platform::devices::Device::Open("TrzMon").valid();
    }));
    const auto target = std::filesystem::read_symlink(link);

    EXPECT_EQ(control_.InstallMonitorDriver(), 0);
    EXPECT_EQ(::waitpid(byHand, nullptr, WNOHANG), 0) << "the host started by hand still runs";
    ASSERT_TRUE(std::filesystem::is_symlink(link)) << "its published port is still there";
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
    long recorded = 0;
    std::ifstream(runtime_.path() + "/trz/trzmon.pid") >> recorded;
    EXPECT_EQ(recorded, byHand) << "the service names the running host";

    EXPECT_EQ(control_.RemoveMonitorDriver(), 0);
    int status = 0;
    EXPECT_TRUE(testing_support::waitFor([&] { return ::waitpid(byHand, &status, WNOHANG) == byHand; }))
        << "the removal ended it";
}

// Installed but stopped (as the Device Drivers tab shows it): installing again
// starts it.
TEST_F(DriverControl, InstallingAnInstalledServiceThatDoesNotRunStartsIt)
{
    ASSERT_EQ(control_.InstallMonitorDriver(), 0);
    ASSERT_TRUE(services_.Stop("trzmon").ok());
    ASSERT_EQ(control_.MonitorDriverRunning(), std::optional<bool>(false));
    EXPECT_EQ(control_.InstallMonitorDriver(), 0);
    EXPECT_EQ(control_.MonitorDriverRunning(), std::optional<bool>(true));
    EXPECT_TRUE(platform::devices::Device::Open("TrzMon").valid());
    EXPECT_EQ(control_.RemoveMonitorDriver(), 0);
}

TEST_F(DriverControl, AServiceThatDoesNotRunIsStillRemoved)
{
    platform::devices::ServiceConfig config;
    config.name = "trzmon";
    config.displayName = "trzmon";
    ASSERT_TRUE(services_.Create(config).ok());
    EXPECT_EQ(services_.Query("trzmon").value_or(ServiceState::Running), ServiceState::Stopped);
    EXPECT_EQ(control_.RemoveMonitorDriver(), 0);
    EXPECT_FALSE(services_.Query("trzmon").ok());
}

// The recorded id may belong to another program by now: it is never
// signalled.
TEST_F(DriverControl, ARecordedIdThatIsNotTheHostIsLeftAlone)
{
    platform::devices::ServiceConfig config;
    config.name = "trzmon";
    ASSERT_TRUE(services_.Create(config).ok());
    pid_t other = -1;
    const char* argv[] = {"/bin/sleep", "60", nullptr};
    ASSERT_EQ(posix_spawn(&other, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    std::filesystem::create_directories(runtime_.path() + "/trz");
    {
        std::ofstream file(runtime_.path() + "/trz/trzmon.pid");
        file << other << '\n';
    }
    EXPECT_EQ(services_.Query("trzmon").value_or(ServiceState::Running), ServiceState::Stopped);
    EXPECT_EQ(services_.Stop("trzmon").code(), platform::StatusCode::NotOpen);
    EXPECT_EQ(::waitpid(other, nullptr, WNOHANG), 0) << "still running";
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
}

TEST_F(DriverControl, ReplacementDriverSwapsTheSerialImagePathAndPutsBackTheSavedOne)
{
    struct Case {
        const char* before;  // nullptr: no Serial key
        int install;
        const char* after;
        int remove;
        const char* restored;
    };
    const Case cases[] = {
        {"System32\\drivers\\serial.sys", kStrRestartMachine, kReplacementImagePath, kStrRestartMachine,
         "System32\\drivers\\serial.sys"},
        {"\\SystemRoot\\System32\\DRIVERS\\Serial.SYS", kStrRestartMachine, kReplacementImagePath,
         kStrRestartMachine, "\\SystemRoot\\System32\\DRIVERS\\Serial.SYS"},
        {kReplacementImagePath, kStrServiceNotInstalled, kReplacementImagePath, kStrRestartMachine,
         kStandardImagePath},
        {"System32\\drivers\\other.sys", kStrServiceNotInstalled, "System32\\drivers\\other.sys",
         kStrRestartMachine, kStandardImagePath},
        {nullptr, kStrServiceNotInstalled, nullptr, kStrServiceNotInstalled, nullptr},
    };
    for (const auto& c : cases) {
        store_.Root(Hive::LocalMachine).DeleteKey(kSerialServiceKey);
        if (c.before) {
            ASSERT_TRUE(store_.Create(Hive::LocalMachine, kSerialServiceKey)->SetString("ImagePath", c.before).ok());
        }
        const auto image = [&] {
            const auto key = store_.Open(Hive::LocalMachine, kSerialServiceKey);
            return key.ok() ? key->QueryString("ImagePath").value_or("") : std::string("(no key)");
        };
        const std::string label = c.before ? c.before : "(no key)";
        EXPECT_EQ(control_.InstallSerialReplacementDriver(), c.install) << label;
        EXPECT_EQ(image(), c.after ? c.after : "(no key)") << label;
        EXPECT_EQ(control_.RemoveSerialReplacementDriver(), c.remove) << label;
        EXPECT_EQ(image(), c.restored ? c.restored : "(no key)") << label;
        if (c.before) {
            EXPECT_FALSE(store_.Open(Hive::LocalMachine, kSerialServiceKey)->QueryString("ImagePathOriginal").ok());
        }
    }
}

TEST_F(DriverControl, TheDriversTabSeesEachDriversStateAsItChanges)
{
    bool replacementOpen = false;
    AppDeviceDriversModel::Hooks hooks;
    hooks.replacementPlatform = true;
    hooks.replacementRunning = [&] { return replacementOpen; };
    AppDeviceDriversModel model(control_, hooks);

    EXPECT_EQ(model.MonitorDriverStatus(), DriverStatus::NotInstalled);
    platform::devices::ServiceConfig config;
    config.name = "trzmon";
    config.displayName = "trzmon";
    ASSERT_TRUE(services_.Create(config).ok());
    EXPECT_EQ(model.MonitorDriverStatus(), DriverStatus::InstalledNotRunning) << "installed, standing still";
    ASSERT_TRUE(services_.Delete("trzmon").ok());
    ASSERT_EQ(model.InstallMonitorDriver(), 0);
    EXPECT_EQ(model.MonitorDriverStatus(), DriverStatus::InstalledAndRunning);
    ASSERT_EQ(model.RemoveMonitorDriver(), 0);
    EXPECT_EQ(model.MonitorDriverStatus(), DriverStatus::NotInstalled);

    struct Case {
        const char* image;  // nullptr: no Serial key
        bool open;
        DriverStatus status;
    } cases[] = {
        {nullptr, false, DriverStatus::NotInstalled},
        {"System32\\drivers\\serial.sys", false, DriverStatus::NotInstalled},
        {"System32\\drivers\\serial.sys", true, DriverStatus::UninstalledStillRunning},
        {"System32\\drivers\\TRQMON.SYS", false, DriverStatus::InstalledRestartNeeded},
        {kReplacementImagePath, true, DriverStatus::InstalledAndRunning},
    };
    for (const Case& c : cases) {
        store_.Root(Hive::LocalMachine).DeleteKey(kSerialServiceKey);
        if (c.image) {
            ASSERT_TRUE(store_.Create(Hive::LocalMachine, kSerialServiceKey)->SetString("ImagePath", c.image).ok());
        }
        replacementOpen = c.open;
        EXPECT_EQ(model.ReplacementDriverStatus(), c.status) << (c.image ? c.image : "no key") << ", open " << c.open;
    }
}

TEST_F(DriverControl, PortMapComesFromTheSerialDeviceMap)
{
    EXPECT_EQ(control_.BuildComPortMap()[0], kNoPort) << "no map: every port unknown";
    const auto key = store_.Create(Hive::LocalMachine, kSerialDeviceMapKey);
    ASSERT_TRUE(key.ok());
    key->SetString("\\Device\\Serial0", "COM1");
    key->SetString("\\Device\\Serial3", "COM12");
    key->SetString("\\Device\\Serial4", "COM300");  // low 8 bits
    key->SetString("\\Device\\Serial5", "LPT1");
    key->SetString("\\Device\\Serial6", "COMx");
    key->SetDword("\\Device\\Serial7", 3);
    key->SetString("\\Device\\Serial254", "COM9");
    key->SetString("\\Device\\Serial255", "COM8");  // outside the map
    const ComPortMap map = control_.BuildComPortMap();
    struct Case {
        int index;
        std::uint8_t com;
    };
    const Case cases[] = {{0, 1}, {1, kNoPort}, {3, 12}, {4, 300 & 0xFF}, {5, kNoPort},
                          {6, kNoPort}, {7, kNoPort}, {254, 9}, {255, kNoPort}, {-1, kNoPort}};
    for (const auto& c : cases)
        EXPECT_EQ(IndexToComNumber(map, c.index), c.com) << c.index;
    EXPECT_EQ(ComNumberToIndex(map, 12), 3);
    EXPECT_EQ(ComNumberToIndex(map, 9), 254);
    EXPECT_EQ(ComNumberToIndex(map, 8), kNoPort);
}

// TRZ run as a program with one driver word, its output and errors in a
// pipe, as a script or a terminal takes them.
struct TrzRun {
    int exitCode = -1;
    std::string output;
    // Nothing holds the pipe once TRZ has ended: the host it started has
    // a place of its own for its words.
    bool outputClosed = false;
};

TrzRun RunTrz(const char* word)
{
    TrzRun run;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
    const std::string program = std::string(TRZ_PROGRAM_DIR) + "/TRZ";
    const char* argv[] = {program.c_str(), word, nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned == 0) {
        int status = 0;
        if (testing_support::waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                                     std::chrono::seconds(90)))
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        else
            ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
        run.outputClosed = testing_support::waitFor([&] {
            char buffer[512];
            pollfd p{pipe[0], POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                return false;
            const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
            if (n > 0)
                run.output.append(buffer, static_cast<std::size_t>(n));
            return n == 0;
        });
    }
    ::close(pipe[0]);
    return run;
}

// The words as an engineer uses them, with a program on the published port:
// the install leaves the terminal to TRZ alone; the uninstall hangs the
// program up (as a port whose device went away) instead of leaving the host
// forwarding its traffic unwatched, says so in the host's log, and succeeds;
// the next install publishes the port again.
TEST_F(DriverControl, UninstallingWhileAProgramHoldsAPortHangsItUpAndTheNextInstallWorks)
{
    testing_support::TempDir config;
    env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_CONFIG_DIR", config.path()));
    testing_support::PtyPair line;
    ASSERT_TRUE(line.ok());
    testing_support::MapOnlyPorts(env_, {{1, line.a()}});
    const std::string link = runtime_.path() + "/trz/COM1";
    const std::string log = runtime_.path() + "/trz/trzmon.log";
    // Whatever the test's end, no host it started stays behind (and nothing
    // else is signalled, should its id have been given to another program).
    struct EndHost {
        std::string pidFile;
        std::string host;
        ~EndHost()
        {
            long pid = 0;
            std::ifstream(pidFile) >> pid;
            std::error_code error;
            const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
            if (pid > 0 && !error && exe == std::filesystem::canonical(host, error) &&
                ::kill(static_cast<pid_t>(pid), SIGKILL) == 0)
                testing_support::waitFor([&] { return ::kill(static_cast<pid_t>(pid), 0) != 0; });
        }
    } endHost{runtime_.path() + "/trz/trzmon.pid", Drivers() + "/trzmon"};

    const TrzRun install = RunTrz("installdrivertrzmon");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    EXPECT_TRUE(install.outputClosed) << "the host keeps TRZ's output open";
    EXPECT_EQ(install.output.find("trzmon:"), std::string::npos) << install.output;
    EXPECT_TRUE(testing_support::waitFor(
        [&] { return testing_support::readFile(log).find("trzmon: COM1 published as " + link) != std::string::npos; }))
        << testing_support::readFile(log);

    ASSERT_TRUE(std::filesystem::is_symlink(link));
    const int program = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(program, 0);
    ASSERT_EQ(::write(program, "x", 1), 1);

    const TrzRun uninstall = RunTrz("uninstalldrivers");
    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output;
    EXPECT_TRUE(testing_support::waitFor([&] { return ::write(program, "y", 1) < 0 && errno == EIO; }))
        << "the program is hung up";
    ::close(program);
    EXPECT_FALSE(std::filesystem::exists(link));
    EXPECT_FALSE(platform::devices::Device::Open("TrzMon").valid());
    EXPECT_NE(testing_support::readFile(log).find("trzmon: the host stops; the program on COM1 is hung up"),
              std::string::npos)
        << testing_support::readFile(log);

    const TrzRun again = RunTrz("installdrivertrzmon");
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_TRUE(testing_support::waitFor([&] { return std::filesystem::is_symlink(link); }));
    EXPECT_EQ(RunTrz("uninstalldrivers").exitCode, 0);
}

}  // namespace
}  // namespace analyzer
