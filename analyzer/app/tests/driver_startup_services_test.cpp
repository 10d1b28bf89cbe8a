// The command-line words' work and the control devices at start-up, with a
// machine hive in a temporary folder and the replacement driver's stand-in
// as a real process.
#include "analyzer/app/driver_startup_services.h"
#include "analyzer/app/device_drivers_model.h"
#include "analyzer/app/driver_port_probe.h"

#include "platform/clock/clock.h"
#include "testing/child_process.h"
#include "testing/pty_pair.h"
#include "testing/runtime_sweep.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace analyzer {
namespace {

using platform::settings::Hive;

class StartupDrivers : public ::testing::Test {
protected:
    // env_ reads runtime_.path(). That works only because runtime_ is declared before env_, and
    // the members declared after env_ are built with the variable already set.
    StartupDrivers() : env_("XDG_RUNTIME_DIR", runtime_.path()) {}

    std::string Drivers() const { return testing_support::BinaryDir() + "/bin/drivers"; }
    void AddStoppedMonitorService()
    {
        platform::devices::ServiceConfig config;
        config.name = "trzmon";
        config.displayName = "trzmon";
        // Creates the monitor service without starting it, as the uninstall and refused-start
        // tests need.
        ASSERT_TRUE(probe_.Create(config).ok());
    }
    std::string SerialImagePath()
    {
        const auto key = store_.Open(Hive::LocalMachine, kSerialServiceKey);
        // Answers "(no key)" when the serial service key is missing, so a test can tell a missing
        // key from an empty ImagePath.
        return key.ok() ? key->QueryString("ImagePath").value_or("") : std::string("(no key)");
    }

    testing_support::TempDir hive_;
    testing_support::TempDir runtime_;
    testing_support::RuntimeSweep sweep_{runtime_.path()};
    testing_support::ScopedEnv env_;
    platform::settings::Store store_{hive_.path()};
    // A second manager over the same store and runtime folder. The tests use it to create, query,
    // start and stop the trzmon service directly.
    platform::devices::ServiceManager probe_{store_, Drivers(), runtime_.path() + "/trz",
                                             platform::SystemClock::Instance()};
    DriverStartupServices services_{store_, Drivers(), runtime_.path() + "/trz"};
};

TEST_F(StartupDrivers, ThisSystemTakesTheReplacementDriver)
{
    EXPECT_TRUE(services_.TakesReplacementDriver({true, 10, 0}));
}

TEST_F(StartupDrivers, InstallReplacementSucceedsOnlyOverTheStandardDriver)
{
    struct Case {
        const char* before;  // nullptr: no serial service
        bool done;
        const char* after;
    } cases[] = {
        {kStandardImagePath, true, kReplacementImagePath},
        {kReplacementImagePath, false, kReplacementImagePath},
        {nullptr, false, "(no key)"},
    };
    // Each row gets a hive of its own, so one row's writes cannot change another row's starting
    // state.
    for (const auto& c : cases) {
        testing_support::TempDir hive;
        platform::settings::Store store(hive.path());
        if (c.before != nullptr) {
            ASSERT_TRUE(store.Create(Hive::LocalMachine, kSerialServiceKey)->SetString("ImagePath", c.before).ok());
        }
        DriverStartupServices services(store, Drivers(), runtime_.path() + "/trz");
        // Only the standard image path is swapped. An already replaced path and a missing key both
        // answer false and leave the key as it was.
        EXPECT_EQ(services.InstallReplacementDriver(), c.done) << (c.before ? c.before : "no key");
        const auto key = store.Open(Hive::LocalMachine, kSerialServiceKey);
        EXPECT_EQ(key.ok() ? key->QueryString("ImagePath").value_or("") : std::string("(no key)"), c.after);
    }
}

// "uninstalldrivers" takes both away; it worked only when both went.
TEST_F(StartupDrivers, UninstallRemovesTheMonitorServiceAndRestoresTheSerialDriver)
{
    AddStoppedMonitorService();
    ASSERT_TRUE(store_.Create(Hive::LocalMachine, kSerialServiceKey)->SetString("ImagePath", kStandardImagePath).ok());
    // The replacement is installed first, so the uninstall must also put the standard image path
    // back for the test to pass.
    ASSERT_TRUE(services_.InstallReplacementDriver());
    EXPECT_TRUE(services_.UninstallDrivers());
    EXPECT_FALSE(probe_.Query("trzmon").ok());
    EXPECT_EQ(SerialImagePath(), kStandardImagePath);
}

TEST_F(StartupDrivers, UninstallWithoutSerialServiceNeedsOnlyTheMonitorRemoved)
{
    AddStoppedMonitorService();
    EXPECT_TRUE(services_.UninstallDrivers());
    // The second uninstall finds no monitor service to remove, so it fails.
    EXPECT_FALSE(services_.UninstallDrivers());
}

TEST_F(StartupDrivers, UninstallWithoutMonitorServiceFailsButStillRestoresTheSerialDriver)
{
    // The serial key holds the replacement path while no monitor service exists at all.
    ASSERT_TRUE(store_.Create(Hive::LocalMachine, kSerialServiceKey)->SetString("ImagePath", kReplacementImagePath).ok());
    EXPECT_FALSE(services_.UninstallDrivers());
    EXPECT_EQ(SerialImagePath(), kStandardImagePath);
}

TEST_F(StartupDrivers, OpensTheReplacementDriversDeviceWhenItsStandInRuns)
{
    EXPECT_FALSE(services_.OpenMonitorDevices().trqmon);
    const std::string program = Drivers() + "/trqmon";
    const char* argv[] = {program.c_str(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    testing_support::ChildProcess standIn(pid);
    MonitorDevices devices;
    EXPECT_TRUE(testing_support::waitFor([&] {
        devices = services_.OpenMonitorDevices();
        return devices.trqmon;
    }));
    // Only the replacement driver's device opens, because no monitor host was started.
    EXPECT_FALSE(devices.trzmon);
    services_.CloseMonitorDevices();
    EXPECT_TRUE(standIn.Stop());
}

// A pipe placed where the host's log goes neither holds the start in its
// open nor takes what the host says: the host is not started, and why is
// said; whether or not something reads the pipe.
TEST_F(StartupDrivers, TheMonitorIsNotStartedWithAPipeInPlaceOfItsLog)
{
    AddStoppedMonitorService();
    const std::string log = runtime_.path() + "/trz/trzmon.log";
    ASSERT_EQ(::mkdir((runtime_.path() + "/trz").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "read" : "not read");
        // The reader opens without blocking, because a plain read-only open of a FIFO waits until
        // a writer appears.
        const int reader = read ? ::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        const platform::Status started = probe_.Start("trzmon", "TrzMon");
        // If the start succeeds anyway, the host is stopped so the next round and later tests do
        // not find it running.
        if (started.ok())
            probe_.Stop("trzmon");
        EXPECT_FALSE(started.ok());
        EXPECT_NE(platform::StatusText(started).find(log + " is a pipe (FIFO), not a plain file of this user"),
                  std::string::npos)
            << platform::StatusText(started);
        if (reader >= 0)
            ::close(reader);
    }
}

// Installed from the Device Drivers tab while the program runs: the control
// devices are closed around it and opened again, so the monitor's ports are
// offered at once; removed, they are no longer.
TEST_F(StartupDrivers, TheTabsInstallOffersTheMonitorsPortsWithoutARestart)
{
    testing_support::PtyPair line;
    ASSERT_TRUE(line.ok());
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> ports;
    testing_support::MapOnlyPorts(ports, {{1, line.a()}});
    MonitorDevices devices = services_.OpenMonitorDevices();
    // No host runs yet, so the probe starts with trzmon closed.
    ASSERT_FALSE(devices.trzmon) << "no host at start";
    // The port map comes from the services, because the probe uses it to name indexes.
    auto probe = DriverPortProbe::Open(devices, PortMapOf(services_));
    EXPECT_FALSE(probe->IsTrzmonOpen());

    AppDeviceDriversModel::Hooks hooks;
    hooks.closeDevices = [&] { services_.CloseMonitorDevices(); };
    // The new devices are handed to the existing probe rather than a new one, so the probe held by
    // the test sees the change.
    hooks.reopenDevices = [&] {
        devices = services_.OpenMonitorDevices();
        probe->Reopen(devices);
    };
    // The model runs closeDevices before the install and reopenDevices after it, which is why the
    // probe sees the host at once.
    AppDeviceDriversModel model(*services_.DriverControl(), hooks);
    ASSERT_EQ(model.InstallMonitorDriver(), 0);
    EXPECT_TRUE(probe->IsTrzmonOpen()) << "\"Serial monitor\" is offered";
    // Port 1 is the one mapped to the pseudo-terminal, so the new host accepts it.
    EXPECT_TRUE(probe->ProbeTrzmonPort(1));
    EXPECT_EQ(model.RemoveMonitorDriver(), 0);
    // The removal goes through the same hooks, so the probe sees trzmon closed again.
    EXPECT_FALSE(probe->IsTrzmonOpen());
}

}  // namespace
}  // namespace analyzer
