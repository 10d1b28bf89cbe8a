#include <benchmark/benchmark.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "monitor_buffer.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

extern char** environ;

namespace {

// Appends records of the given data length and reads them out in blocks,
// as the completion routines and the analyzer's poll do.
void RecordsThroughTheBuffer(benchmark::State& state)
{
    const auto length = static_cast<nt::ULONG>(state.range(0));
    const std::string data(length, 'x');
    std::vector<char> output(trzmon::MONITOR_READ_BUFFER_SIZE);
    trzmon::MonAllocateFirstBlock();
    trzmon::MonStartMonitoring(1);
    std::int64_t records = 0;
    for (auto _ : state) {
        trzmon::MonAppendRecord(trzmon::MONREC_RX_DATA, length, data.data());
        if (++records % 256 == 0) {
            nt::ULONG bytes = 0;
            do
                trzmon::MonReadRecords(output.data(), trzmon::MONITOR_READ_BUFFER_SIZE, &bytes);
            while (bytes > 0);
        }
    }
    trzmon::MonFreeAllBlocks();
    state.SetItemsProcessed(records);
    state.SetBytesProcessed(records * (length + trzmon::MONITOR_RECORD_HEADER_SIZE));
}
BENCHMARK(RecordsThroughTheBuffer)->Arg(1)->Arg(64)->Arg(4096);

int openLine(const std::string& path)
{
    return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
}

// Writes a chunk on one end and reads it back on the other.
bool relayChunk(int from, int to, const std::string& chunk, std::vector<char>& buffer)
{
    std::size_t written = 0, received = 0;
    while (received < chunk.size()) {
        pollfd fds[2] = {{to, POLLIN, 0}, {from, static_cast<short>(written < chunk.size() ? POLLOUT : 0), 0}};
        if (::poll(fds, 2, 5000) <= 0)
            return false;
        if (fds[1].revents & POLLOUT) {
            const ssize_t n = ::write(from, chunk.data() + written, chunk.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(to, buffer.data(), buffer.size());
            if (n > 0)
                received += static_cast<std::size_t>(n);
        }
    }
    return true;
}

void relay(benchmark::State& state, int from, int to)
{
    const std::string chunk(static_cast<std::size_t>(state.range(0)), 'x');
    std::vector<char> buffer(65536);
    for (auto _ : state)
        if (!relayChunk(from, to, chunk, buffer)) {
            state.SkipWithError("bytes lost on the way");
            break;
        }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The reference: socat alone between two pseudo-terminals.
void SocatBetweenTwoPseudoTerminals(benchmark::State& state)
{
    testing_support::PtyPair pair;
    const int a = openLine(pair.a()), b = openLine(pair.b());
    relay(state, a, b);
    ::close(a);
    ::close(b);
}
BENCHMARK(SocatBetweenTwoPseudoTerminals)->Arg(64)->Arg(4096)->UseRealTime();

// A program's writes on trzmon's published port, through the driver and a
// socat pair that stands for the real port and its cable.
void ThroughTheMonitorsPublishedPort(benchmark::State& state)
{
    testing_support::PtyPair line;
    testing_support::TempDir runtime, config;
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env;
    env.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime.path()));
    env.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_CONFIG_DIR", config.path()));
    env.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_COM1", line.a()));
    for (int n = 2; n <= 32; ++n)
        env.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_COM" + std::to_string(n), "/nonexistent"));
    pid_t host = -1;
    const char* argv[] = {TRZMON_PATH, nullptr};
    if (posix_spawn(&host, TRZMON_PATH, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        state.SkipWithError("trzmon did not start");
        return;
    }
    const std::string link = runtime.path() + "/trz/COM1";
    if (!testing_support::waitFor([&] { return std::filesystem::exists(link); })) {
        state.SkipWithError("trzmon published no port");
    } else {
        const int program = openLine(link), remote = openLine(line.b());
        relay(state, program, remote);
        ::close(program);
        ::close(remote);
    }
    ::kill(host, SIGTERM);
    ::waitpid(host, nullptr, 0);
}
BENCHMARK(ThroughTheMonitorsPublishedPort)->Arg(64)->Arg(4096)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
