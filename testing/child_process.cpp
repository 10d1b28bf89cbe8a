/*
 * Holds a test's child process id and ends it. Wait polls waitpid without blocking up to a limit.
 * Stop sends SIGTERM and falls back to Kill, and Kill sends SIGKILL and reaps with a blocking
 * waitpid. Once the process has ended, the id becomes -1, so later calls do nothing. ProcessEnded
 * checks any process, child or not, through kill and /proc.
 */
#include "testing/child_process.h"

#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/wait.h>

namespace testing_support {

bool ProcessEnded(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    // The state follows the name in brackets, which may hold blanks.
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto name = stat.rfind(')');
    // The state letter sits two characters after the last ')', past one blank; a file that is
    // missing or too short counts as ended.
    return name == std::string::npos || stat.size() < name + 3 || stat[name + 2] == 'Z';
}

ChildProcess& ChildProcess::operator=(pid_t pid)
{
    // A new id first kills and reaps the one held.
    Kill();
    pid_ = pid;
    return *this;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit)
{
    if (pid_ <= 0)
        return std::nullopt;
    int status = 0;
    const bool ended = waitFor(
        [&] {
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            // Reaped elsewhere already: nothing is left to wait for.
            return r == pid_ || (r < 0 && errno == ECHILD);
        },
        limit);
    if (!ended)
        return std::nullopt;
    pid_ = -1;
    return status;
}

std::optional<int> ChildProcess::Stop(std::chrono::milliseconds limit)
{
    if (pid_ <= 0)
        return std::nullopt;
    ::kill(pid_, SIGTERM);
    if (const auto status = Wait(limit))
        return status;
    Kill();
    return std::nullopt;
}

void ChildProcess::Kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    // Retries only when a signal interrupts the wait.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace testing_support
