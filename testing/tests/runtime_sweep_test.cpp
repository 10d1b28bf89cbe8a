// A test program killed as a runner kills it at its time-out leaves none of
// the processes it started under its runtime folder behind, not even one
// started the way the service starts a host: in a session of its own,
// nobody's child.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/child_process.h"
#include "testing/pty_pair.h"
#include "testing/runtime_sweep.h"
#include "testing/scoped_env.h"

namespace {

TEST(RuntimeSweep, ATestProgramKilledLeavesNoProcessOfItsRuntimeFolder)
{
    testing_support::TempDir runtime;
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    // The test program: a sweep, then a detached process under the folder,
    // whose id it tells before it waits to be killed.
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        testing_support::RuntimeSweep sweep(runtime.path());
        const char* argv[] = {"/bin/sleep", "600", nullptr};
        if (::fork() == 0) {
            ::setsid();
            const pid_t detached = ::fork();
            if (detached == 0) {
                ::execv(argv[0], const_cast<char**>(argv));
                ::_exit(127);
            }
            [[maybe_unused]] const ssize_t n = ::write(told[1], &detached, sizeof detached);
            ::_exit(0);
        }
        ::close(told[1]);
        ::pause();
        ::_exit(0);
    }
    ::close(told[1]);
    pid_t detached = -1;
    const ssize_t n = ::read(told[0], &detached, sizeof detached);
    ::close(told[0]);
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof detached));
    const bool ended = testing_support::waitFor([&] { return testing_support::ProcessEnded(detached); });
    if (!ended)
        ::kill(detached, SIGKILL);
    EXPECT_TRUE(ended) << "process " << detached << " outlived the killed test program";
}

}  // namespace
