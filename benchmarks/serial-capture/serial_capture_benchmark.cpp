// The capture engine reading a pseudo-terminal into a capture document, and
// socat copying the same pseudo-terminal into a file, with the same bytes in
// the same run. The benchmark writes the master from a thread of its own, as
// a line would; the engine or socat opens the slave as its port. The
// engine's messages are taken on the benchmark's main thread, which stands
// for the user-interface thread. Both report bytes per second.
#include "engine_fixture.h"
#include "platform/serial/termios_port.h"
#include "support/capture_measure.h"
#include "support/pseudo_terminal.h"
#include "testing/scoped_env.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>

extern char** environ;

namespace {

using namespace analyzer;
using benchmark_support::PseudoTerminal;
using benchmark_support::CpuNanoseconds;
using benchmark_support::Payload;
using benchmark_support::SetCaptureRates;
using benchmark_support::WaitUntil;

// What a program writing a line hands over at a time.
constexpr std::size_t kPiece = 4096;

void BM_CaptureIntoDocument(benchmark::State& state)
{
    const auto bytes = Payload(static_cast<std::size_t>(state.range(0)));
    const auto size = static_cast<std::int32_t>(bytes.size());
    testing_support::TempDir config;
    testing_support::ScopedEnv configDir("TRZ_CONFIG_DIR", config.path());
    // The engine's threads: this process's time without the feeder's.
    std::uint64_t cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PseudoTerminal line;
        testing_support::ScopedEnv com5("TRZ_COM5", line.slavePath());
        testing::EngineFixture f([] { return std::make_shared<platform::serial::TermiosPort>(); });
        f.storeOptions.maxDocumentSize = size;
        f.engine.OnConnect();
        if (!line.ok() || f.frame.docs.empty() || !f.engine.IsConnected()) {
            state.SkipWithError("the engine did not connect to a pseudo-terminal");
            return;
        }
        CTrzDoc& doc = *f.frame.docs.at(0);
        state.ResumeTiming();

        bool written = false;
        std::uint64_t feederCpu = 0;
        const std::uint64_t cpuBefore = CpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
        std::thread feeder([&] {
            written = line.writeAll(bytes, kPiece);
            feederCpu = CpuNanoseconds(CLOCK_THREAD_CPUTIME_ID);
        });
        const bool arrived = WaitUntil([&] {
            f.messages.Pump();
            return doc.GetData().GetCount() >= size;
        });
        feeder.join();
        cpu += CpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore - feederCpu;

        state.PauseTiming();
        const std::vector<std::uint8_t> captured = testing::DocumentBytes(doc);
        f.engine.OnConnect();
        if (!written || !arrived || captured != bytes) {
            state.SkipWithError("not every byte arrived as it was sent");
            return;
        }
        state.ResumeTiming();
    }
    SetCaptureRates(state, cpu);
}

void BM_SocatIntoFile(benchmark::State& state)
{
    const auto bytes = Payload(static_cast<std::size_t>(state.range(0)));
    testing_support::TempDir dir;
    std::uint64_t cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PseudoTerminal line;
        const std::string out = dir.file("out");
        std::filesystem::remove(out);
        const std::string from = "open:" + line.slavePath() + ",raw,echo=0";
        const std::string to = "open:" + out + ",creat,trunc";
        const char* argv[] = {"socat", "-u", from.c_str(), to.c_str(), nullptr};
        pid_t pid = -1;
        if (!line.ok() || posix_spawnp(&pid, "socat", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("socat did not start");
            return;
        }
        // socat has the port when it has made its output file.
        WaitUntil([&] { return std::filesystem::exists(out); });
        state.ResumeTiming();

        bool written = false;
        const std::uint64_t cpuBefore = benchmark_support::ProcessCpuNanoseconds(pid);
        std::thread feeder([&] { written = line.writeAll(bytes, kPiece); });
        const bool done = WaitUntil([&] {
            std::error_code ec;
            return std::filesystem::file_size(out, ec) >= bytes.size();
        });
        feeder.join();
        cpu += benchmark_support::ProcessCpuNanoseconds(pid) - cpuBefore;

        state.PauseTiming();
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!written || !done) {
            state.SkipWithError("socat did not write every byte");
            return;
        }
        state.ResumeTiming();
    }
    SetCaptureRates(state, cpu);
}

BENCHMARK(BM_CaptureIntoDocument)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SocatIntoFile)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
