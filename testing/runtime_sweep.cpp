#include "testing/runtime_sweep.h"

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support {

namespace {

// The watcher: waits until its input ends, then kills every process whose
// environment holds the entry given as $1, until none is left. It runs
// without that entry itself, so neither it nor what it starts is found.
constexpr const char* kWatcher =
    "cat >/dev/null\n"
    "for round in 1 2 3 4 5 6 7 8 9 10; do\n"
    "  found=\n"
    "  for file in $(grep -lzxF -e \"$1\" /proc/[0-9]*/environ 2>/dev/null); do\n"
    "    pid=${file#/proc/}; pid=${pid%/environ}\n"
    "    kill -9 \"$pid\" 2>/dev/null && found=1\n"
    "  done\n"
    "  [ -z \"$found\" ] && break\n"
    "  sleep 0.1\n"
    "done\n";

}  // namespace

RuntimeSweep::RuntimeSweep(const std::string& folder)
{
    const std::string entry = "XDG_RUNTIME_DIR=" + folder;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
            env.push_back(*e);
    env.push_back(nullptr);
    const char* argv[] = {"/bin/sh", "-c", kWatcher, "runtime-sweep", entry.c_str(), nullptr};
    int end[2];
    int swept[2];
    if (::pipe2(end, O_CLOEXEC) != 0)
        return;
    if (::pipe2(swept, O_CLOEXEC) != 0) {
        ::close(end[0]);
        ::close(end[1]);
        return;
    }
    // Started by a child that ends at once, in a session of its own: the
    // watcher is nobody's child here and in no group of the test's.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::fork() == 0) {
            ::dup2(end[0], 0);
            ::dup2(swept[1], 1);
            // Nothing of the test's output stays open in it.
            const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (null >= 0)
                ::dup2(null, 2);
            ::execve(argv[0], const_cast<char**>(argv), env.data());
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(end[0]);
    ::close(swept[1]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    end_ = end[1];
    swept_ = swept[0];
}

RuntimeSweep::~RuntimeSweep()
{
    if (end_ >= 0)
        ::close(end_);
    if (swept_ < 0)
        return;
    // The watcher ends within a few rounds; a bound all the same.
    pollfd closed{swept_, POLLIN, 0};
    char byte;
    while (::poll(&closed, 1, 30000) > 0 && ::read(swept_, &byte, 1) > 0) {
    }
    ::close(swept_);
}

}  // namespace testing_support
