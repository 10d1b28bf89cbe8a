// The Modbus RTU slave plug-in, bound by the analyzer's inline filter host,
// on one end of a pseudo-terminal pair; on the other end two independent
// masters, mbpoll and pymodbus's client, take turns (two_masters.py).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "analyzer/plugins/inline_filter_host.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

// posix_spawn takes the environment explicitly; the child inherits the test's.
extern char** environ;

namespace {

using namespace trz::plugins;

// The line as the engine would drive it: what the plug-in sends goes out on
// the port, and the document is not needed here.
struct PortTarget : InlineFilterTarget {
    int fd = -1;
    // Loops over short writes. Any failure, including EAGAIN on the non-blocking port, gives
    // false.
    bool QueueTransmitData(const uint8_t* data, uint32_t length) override
    {
        while (length > 0) {
            const ssize_t n = write(fd, data, length);
            if (n <= 0)
                return false;
            data += n;
            length -= uint32_t(n);
        }
        return true;
    }
    // Accepts and discards the plug-in's display output.
    bool AddInlineFilterData(const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t) override { return true; }
};

TEST(ModbusSlaveMasters, WhatOneMasterWritesTheOtherReadsBack)
{
    testing_support::PtyPair pair;
    ASSERT_TRUE(pair.ok());
    testing_support::TempDir settings;
    platform::settings::Store store(settings.path());
    const auto program = store.Create(platform::settings::Hive::CurrentUser, "Software\\TRZ\\TRZ");
    ASSERT_TRUE(program.ok());
    // Station 17 matches the "17" passed to the masters' script.
    ASSERT_TRUE(program->Create("InlineFilters\\Modbus RTU Slave")->SetString("Station ID", "17").ok());

    PortTarget port;
    // Non-blocking, so a read in the poll loop never stalls.
    port.fd = open(pair.a().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(port.fd, 0);
    termios raw{};
    tcgetattr(port.fd, &raw);
    // Raw mode, so every byte value passes through without translation or echo.
    cfmakeraw(&raw);
    tcsetattr(port.fd, TCSANOW, &raw);
    // The target is set before the plug-in loads, so its replies go out on the port.
    InlineFilterHost::SetTarget(&port);
    const FilterCatalog catalog = ScanFilterPlugins(TRZ_PROGRAM_DIR);
    auto host = std::make_unique<InlineFilterHost>(catalog, TRZ_PROGRAM_DIR, [&] { return program; });
    ASSERT_TRUE(host->LoadInlineFilter("Modbus RTU Slave"));

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child keeps only the write end as its stdout.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = TWO_MASTERS_SCRIPT, device = pair.b();
    char* argv[] = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                    const_cast<char*>(device.c_str()), const_cast<char*>("17"), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that reading gives end-of-file once the child exits.
    close(out[1]);

    // Serve the line until the masters are done, within a generous limit.
    std::string report;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    bool outputOpen = true;
    while (outputOpen && std::chrono::steady_clock::now() < limit) {
        pollfd fds[2] = {{port.fd, POLLIN, 0}, {out[0], POLLIN, 0}};
        // The 100 ms timeout lets the time limit be checked even when the line is quiet.
        if (poll(fds, 2, 100) <= 0)
            continue;
        uint8_t buffer[4096];
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(port.fd, buffer, sizeof buffer);
            if (n > 0)
                host->TrzToDllReciveData(buffer, uint32_t(n));
        }
        // POLLHUP is watched as well, so the child's exit ends the loop through a read that
        // returns 0.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0)
                report.append(reinterpret_cast<char*>(buffer), size_t(n));
            else
                outputOpen = false;
        }
    }
    // Kills the masters only when they did not finish in time.
    if (outputOpen)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    // Teardown runs in reverse of setup: host, then target, then port.
    host.reset();
    InlineFilterHost::SetTarget(nullptr);
    close(port.fd);

    EXPECT_FALSE(outputOpen) << "the masters did not finish in time";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
    EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
    EXPECT_NE(report.find("ok a broadcast write is executed"), std::string::npos) << report;
}

}  // namespace
