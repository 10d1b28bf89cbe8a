// Installing and removing the monitor drivers against a machine hive in a
// temporary folder; the monitor driver's service starts the real host.
#include "analyzer/app/monitor_driver_control.h"

#include "analyzer/app/device_drivers_model.h"

#include "platform/clock/clock.h"
#include "platform/devices/device.h"
#include "platform/mfc/scripted_dialogs.h"
#include "testing/child_process.h"
#include "testing/pty_pair.h"
#include "testing/runtime_sweep.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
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
    testing_support::RuntimeSweep sweep_{runtime_.path()};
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

// Takes what comes on fd until every writer has closed it, within the
// limit; whether they all did.
bool ReadUntilClosed(int fd, std::string& text, std::chrono::seconds limit)
{
    return testing_support::waitFor(
        [&] {
            char buffer[512];
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                return false;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, static_cast<std::size_t>(n));
            return n == 0;
        },
        limit);
}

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
        run.outputClosed = ReadUntilClosed(pipe[0], run.output, std::chrono::seconds(10));
    }
    ::close(pipe[0]);
    return run;
}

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
};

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
    EndHost endHost{runtime_.path() + "/trz/trzmon.pid", Drivers() + "/trzmon"};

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


// The host's log, its pid file or its folder is not what it must be: the
// start is refused, no host runs, what stands there is left as it was, and
// TRZ says which file and why on its standard error.
TEST_F(DriverControl, ARefusedStartSaysWhichFileAndWhy)
{
    testing_support::TempDir config;
    env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_CONFIG_DIR", config.path()));
    struct Case {
        const char* name;
        // Puts what stands in the way into the runtime folder; answers the
        // file that is refused and why.
        std::function<std::string(const std::string& trz, const std::string& elsewhere)> plant;
        const char* why;
    };
    const auto makeFolder = [](const std::string& trz) { ASSERT_EQ(::mkdir(trz.c_str(), 0700), 0); };
    const Case cases[] = {
        {"log is a link to a file",
         [&](const std::string& trz, const std::string& elsewhere) {
             makeFolder(trz);
             std::ofstream(elsewhere + "/target") << "kept";
             std::filesystem::create_symlink(elsewhere + "/target", trz + "/trzmon.log");
             return trz + "/trzmon.log";
         },
         " is a symbolic link, not a plain file of this user"},
        {"log is a link to nothing",
         [&](const std::string& trz, const std::string& elsewhere) {
             makeFolder(trz);
             std::filesystem::create_symlink(elsewhere + "/nothing", trz + "/trzmon.log");
             return trz + "/trzmon.log";
         },
         " is a symbolic link, not a plain file of this user"},
        {"log is a pipe",
         [&](const std::string& trz, const std::string&) {
             makeFolder(trz);
             EXPECT_EQ(::mkfifo((trz + "/trzmon.log").c_str(), 0600), 0);
             return trz + "/trzmon.log";
         },
         " is a pipe (FIFO), not a plain file of this user"},
        {"log is a folder",
         [&](const std::string& trz, const std::string&) {
             makeFolder(trz);
             makeFolder(trz + "/trzmon.log");
             return trz + "/trzmon.log";
         },
         " is a folder, not a plain file of this user"},
        {"pid file is a link to a file",
         [&](const std::string& trz, const std::string& elsewhere) {
             makeFolder(trz);
             std::ofstream(elsewhere + "/target") << "kept";
             std::filesystem::create_symlink(elsewhere + "/target", trz + "/trzmon.pid");
             return trz + "/trzmon.pid";
         },
         " is a symbolic link, not a plain file of this user"},
        {"pid file is a folder",
         [&](const std::string& trz, const std::string&) {
             makeFolder(trz);
             makeFolder(trz + "/trzmon.pid");
             return trz + "/trzmon.pid";
         },
         " is a folder, not a plain file of this user"},
        {"folder is a link",
         [&](const std::string& trz, const std::string& elsewhere) {
             std::filesystem::create_symlink(elsewhere, trz);
             return trz;
         },
         " is a symbolic link, not a folder of this user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir runtime;
        testing_support::RuntimeSweep sweep(runtime.path());
        testing_support::TempDir elsewhere;
        testing_support::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
        EndHost endHost{runtime.path() + "/trz/trzmon.pid", Drivers() + "/trzmon"};
        const std::string refused = c.plant(runtime.path() + "/trz", elsewhere.path());

        const TrzRun install = RunTrz("installdrivertrzmon");
        EXPECT_EQ(install.exitCode, 1) << install.output;
        EXPECT_NE(install.output.find("TRZ: Service could not be started. " + refused + c.why), std::string::npos)
            << install.output;
        EXPECT_FALSE(platform::devices::Device::Open("TrzMon").valid()) << "no host was started";
        // Nothing was written through a link: what it leads to is as it was.
        const bool target = std::filesystem::exists(elsewhere.path() + "/target");
        if (target)
            EXPECT_EQ(testing_support::readFile(elsewhere.path() + "/target"), "kept");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.path()),
                                std::filesystem::directory_iterator()),
                  target ? 1 : 0);
    }
}

// The same from the Options dialog's Device Drivers tab: its message says
// which file and why under "Service could not be started.".
TEST_F(DriverControl, TheTabsRefusedStartSaysWhichFileAndWhy)
{
    const std::string log = runtime_.path() + "/trz/trzmon.log";
    ASSERT_EQ(::mkdir((runtime_.path() + "/trz").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    platform::mfc::ScriptedDialogs dialogs;
    AppDeviceDriversModel model(control_, {});
    platform::mfc::ManualTimers timers;
    CDeviceDriversPropertyPage page(model, timers);
    page.OnInitDialog();
    page.OnInstallMonitor();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Service could not be started.\n" + log +
                                                           " is a pipe (FIFO), not a plain file of this user"});
    page.OnCancel();
}

// A script starts the service in a pipeline and hands TRZ a further
// descriptor of the pipe: `TRZ installdrivertrzmon 9>&1 | cat`. The pipeline
// ends as soon as TRZ has: the host it started keeps none of its caller's
// descriptors (its input is /dev/null, not the caller's), only its log (as
// its output and errors) and what it opens itself, and works in the root
// folder, not in the one TRZ was started from.
TEST_F(DriverControl, TheInstallWordInAPipelineEndsForTheHostKeepsNoneOfItsCallersDescriptorsNorItsFolder)
{
    testing_support::TempDir config;
    env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_CONFIG_DIR", config.path()));
    env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ", std::string(TRZ_PROGRAM_DIR) + "/TRZ"));
    EndHost endHost{runtime_.path() + "/trz/trzmon.pid", Drivers() + "/trzmon"};
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    struct stat pipeStat {};
    ASSERT_EQ(::fstat(pipe[0], &pipeStat), 0);
    const std::string callersPipe = "pipe:[" + std::to_string(pipeStat.st_ino) + "]";
    // Its input a pipe that the test keeps open, its working folder one of
    // the test's: the host keeps neither.
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    struct stat inputStat {};
    ASSERT_EQ(::fstat(input[0], &inputStat), 0);
    const std::string callersInput = "pipe:[" + std::to_string(inputStat.st_ino) + "]";
    testing_support::TempDir callersFolder;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    posix_spawn_file_actions_addchdir_np(&actions, callersFolder.path().c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own group, so that whatever is left of it can be ended at once.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const char* argv[] = {"/bin/sh", "-c", "\"$TRZ\" installdrivertrzmon 9>&1 | cat; echo \"ended $?\"", nullptr};
    pid_t shell = -1;
    const int spawned = posix_spawn(&shell, argv[0], &actions, &attributes, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipe[1]);
    ::close(input[0]);
    ASSERT_EQ(spawned, 0);

    std::string output;
    const bool ended = ReadUntilClosed(pipe[0], output, std::chrono::seconds(90));
    if (!ended)
        ::kill(-shell, SIGKILL);
    ::waitpid(shell, nullptr, 0);
    ::close(pipe[0]);
    ::close(input[1]);
    EXPECT_TRUE(ended) << "the pipeline does not end: " << output;
    EXPECT_EQ(output, "ended 0\n");

    long host = 0;
    std::ifstream(endHost.pidFile) >> host;
    ASSERT_GT(host, 0);
    std::error_code error;
    ASSERT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(host) + "/exe", error),
              std::filesystem::canonical(endHost.host));
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(host) + "/cwd", error), "/")
        << "the host keeps the folder TRZ was started from busy";
    const std::string log = std::filesystem::canonical(runtime_.path() + "/trz/trzmon.log").string();
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(host) + "/fd", error)) {
        const int fd = std::stoi(entry.path().filename().string());
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        SCOPED_TRACE("descriptor " + std::to_string(fd) + ": " + target);
        if (fd == 0)
            EXPECT_EQ(target, "/dev/null");
        else if (fd <= 2)
            EXPECT_EQ(target, log);
        else
            EXPECT_TRUE(target != callersPipe && target != callersInput &&
                        (target.starts_with("socket:") || target.starts_with("pipe:") ||
                         target.starts_with("anon_inode:") || target.starts_with("/dev/pt")))
                << "a descriptor the host did not open itself";
    }
    EXPECT_EQ(RunTrz("uninstalldrivers").exitCode, 0);
}

// The host's process id as its pid file names it; 0 when it names none.
pid_t RecordedHost(const std::string& pidFile)
{
    long pid = 0;
    std::ifstream(pidFile) >> pid;
    return static_cast<pid_t>(pid);
}

// An uninstall that could not end the host says why and fails, and the host
// it could not end is still there to be seen. The pid file is taken as
// strictly as the log: never a folder, never through a link.
TEST_F(DriverControl, AnUninstallThatCannotEndTheHostSaysWhyAndFails)
{
    testing_support::TempDir config;
    env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_CONFIG_DIR", config.path()));
    const std::string pidFile = runtime_.path() + "/trz/trzmon.pid";
    struct Case {
        const char* name;
        // Puts what stands in the way where the pid file was.
        std::function<void(pid_t host, const std::string& elsewhere)> plant;
        const char* why;
    };
    const Case cases[] = {
        {"pid file replaced by a folder",
         [&](pid_t, const std::string&) {
             ASSERT_EQ(::unlink(pidFile.c_str()), 0);
             ASSERT_EQ(::mkdir(pidFile.c_str(), 0700), 0);
         },
         " is a folder, not a plain file of this user"},
        {"pid file replaced by a link to a file that names the host",
         [&](pid_t host, const std::string& elsewhere) {
             std::ofstream(elsewhere + "/id") << host << '\n';
             ASSERT_EQ(::unlink(pidFile.c_str()), 0);
             std::filesystem::create_symlink(elsewhere + "/id", pidFile);
         },
         " is a symbolic link, not a plain file of this user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir elsewhere;
        const TrzRun install = RunTrz("installdrivertrzmon");
        ASSERT_EQ(install.exitCode, 0) << install.output;
        const pid_t host = RecordedHost(pidFile);
        ASSERT_GT(host, 0);
        c.plant(host, elsewhere.path());

        const TrzRun uninstall = RunTrz("uninstalldrivers");
        EXPECT_EQ(uninstall.exitCode, 1) << uninstall.output;
        EXPECT_NE(uninstall.output.find("TRZ: Service could not be stopped. " + pidFile + c.why), std::string::npos)
            << uninstall.output;
        EXPECT_FALSE(testing_support::ProcessEnded(host)) << "the host is said to be still running";

        ASSERT_EQ(::kill(host, SIGTERM), 0);
        EXPECT_TRUE(testing_support::waitFor([&] { return !platform::devices::Device::Open("TrzMon").valid(); }));
        std::filesystem::remove_all(pidFile);
        EXPECT_TRUE(testing_support::waitFor([&] { return testing_support::ProcessEnded(host); }));
    }
}

// After the host was killed (SIGKILL, a crash), its published ports lead
// nowhere, also once a later terminal session has been given the number of
// a port's pseudo-terminal: a program that opens one finds nothing instead
// of writing into that session. The next stop, or start, removes those
// links; the ports a started host publishes are its own.
TEST_F(DriverControl, AKilledHostsPortsLeadNowhereAndTheNextStopOrStartRemovesThem)
{
    testing_support::TempDir config;
    env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_CONFIG_DIR", config.path()));
    testing_support::PtyPair lines[3];
    for (const auto& line : lines)
        ASSERT_TRUE(line.ok());
    const auto link = [&](int n) { return runtime_.path() + "/trz/COM" + std::to_string(n); };
    const auto there = [&](int n) {
        std::error_code error;
        return std::filesystem::is_symlink(std::filesystem::symlink_status(link(n), error));
    };
    for (const char* word : {"uninstalldrivers", "installdrivertrzmon"}) {
        SCOPED_TRACE(word);
        testing_support::MapOnlyPorts(env_, {{1, lines[0].a()}, {2, lines[1].a()}, {3, lines[2].a()}});
        const TrzRun install = RunTrz("installdrivertrzmon");
        ASSERT_EQ(install.exitCode, 0) << install.output;
        ASSERT_TRUE(testing_support::waitFor([&] { return there(1) && there(2) && there(3); }));
        const pid_t host = RecordedHost(runtime_.path() + "/trz/trzmon.pid");
        ASSERT_GT(host, 0);
        const int program = ::open(link(1).c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(program, 0) << std::strerror(errno);
        char name[64] = {};
        ASSERT_EQ(::ttyname_r(program, name, sizeof name), 0);
        const std::string terminal = name;
        ::close(program);

        ASSERT_EQ(::kill(host, SIGKILL), 0);
        // The terminal's number is free once the host's end has closed it.
        ASSERT_TRUE(testing_support::waitFor([&] { return !std::filesystem::exists(terminal); }));
        // A later terminal session: the system gives the lowest free number,
        // the port's own unless another process has taken it meanwhile.
        const int number = std::stoi(terminal.substr(terminal.rfind('/') + 1));
        std::vector<int> session;
        int given = -1;
        while (given < number) {
            const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(master, 0);
            session.push_back(master);
            ASSERT_EQ(::grantpt(master), 0);
            ASSERT_EQ(::unlockpt(master), 0);
            ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
            given = std::stoi(std::string(name).substr(std::string(name).rfind('/') + 1));
        }
        const bool taken = given == number;
        const int reached = ::open(link(1).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_LT(reached, 0) << "a program that opens COM1 reaches " << terminal
                              << (taken ? ", the later session's terminal" : ", another process's terminal");
        if (reached >= 0)
            ::close(reached);
        for (int master : session)
            ::close(master);

        // The next start publishes only COM1.
        if (std::string_view(word) == "installdrivertrzmon")
            testing_support::MapOnlyPorts(env_, {{1, lines[0].a()}});
        const TrzRun next = RunTrz(word);
        EXPECT_EQ(next.exitCode, 0) << next.output;
        if (std::string_view(word) == "installdrivertrzmon") {
            EXPECT_TRUE(testing_support::waitFor([&] { return std::filesystem::exists(link(1)); }))
                << "the started host's own port";
            const int opened = ::open(link(1).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            EXPECT_GE(opened, 0) << std::strerror(errno);
            if (opened >= 0)
                ::close(opened);
            EXPECT_EQ(RunTrz("uninstalldrivers").exitCode, 0);
        } else {
            EXPECT_FALSE(there(1));
        }
        EXPECT_FALSE(there(2));
        EXPECT_FALSE(there(3));
    }
}

}  // namespace
}  // namespace analyzer
