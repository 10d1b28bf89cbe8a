// Starting a service's host that never answers on its control socket, with
// the waits on a clock of the test's.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "platform/clock/clock.h"
#include "platform/devices/services.h"
#include "platform/settings/store.h"
#include "testing/child_process.h"
#include "testing/pty_pair.h"
#include "testing/runtime_sweep.h"
#include "testing/scoped_env.h"

using namespace platform::devices;

namespace {

// The start gives up once its limit has passed without an answer, and ends
// the host it started: a start that failed leaves nothing running, and
// nothing recorded.
TEST(ServiceStart, AHostThatDoesNotAnswerInTimeIsEndedAndTheStartFails)
{
    testing_support::TempDir hive;
    testing_support::TempDir drivers;
    testing_support::TempDir runtime;
    testing_support::RuntimeSweep sweep(runtime.path());
    testing_support::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
    const std::string started = runtime.file("started");
    // A host that says who it is and then only sleeps.
    testing_support::writeFile(drivers.file("silent"),
                               "#!/bin/sh\necho $$ > '" + started + ".new'\nmv '" + started + ".new' '" + started +
                                   "'\nexec sleep 600\n");
    ASSERT_EQ(::chmod(drivers.file("silent").c_str(), 0755), 0);
    platform::settings::Store store(hive.path());
    platform::ManualClock clock;
    ServiceManager services(store, drivers.path(), runtime.path() + "/trz", clock);
    ServiceConfig config;
    config.name = "silent";
    ASSERT_TRUE(services.Create(config).ok());

    const platform::Status status = services.Start("silent", "Silent");
    EXPECT_EQ(status.code(), platform::StatusCode::TimedOut) << platform::StatusText(status);
    long host = 0;
    ASSERT_TRUE(testing_support::waitFor([&] {
        std::ifstream(started) >> host;
        return host > 0;
    })) << "the host never ran";
    EXPECT_TRUE(testing_support::waitFor([&] { return testing_support::ProcessEnded(static_cast<pid_t>(host)); }))
        << "the host the failed start began still runs";
    EXPECT_FALSE(std::filesystem::exists(runtime.path() + "/trz/silent.pid"));
}

}  // namespace
