/*
 * Forks a child that exits at once and reaps it, returning an ended process's id, or -1 when fork
 * fails.
 */
#include "testing/ended_process.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

pid_t EndedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return child;
}

}  // namespace testing_support
