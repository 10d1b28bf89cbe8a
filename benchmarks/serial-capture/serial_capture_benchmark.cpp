// The capture engine reading a pseudo-terminal pair into a capture document,
// and socat copying a pseudo-terminal into a file, with the same bytes in the
// same run. Both report bytes per second.
#include "engine_fixture.h"
#include "platform/serial/termios_port.h"
#include "testing/scoped_env.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace analyzer;

constexpr std::size_t kBlock = 4096;

std::vector<std::uint8_t> Payload(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return bytes;
}

// Writes the bytes from the peer's end, pumping `step` between blocks so that
// the reader side keeps up with the pseudo-terminal's small buffer.
template <class Step>
bool Feed(platform::serial::TermiosPort& peer, const std::vector<std::uint8_t>& bytes, Step step)
{
    platform::serial::Timeouts t;
    t.writeTotalConstant = std::chrono::milliseconds(10);
    peer.setTimeouts(t);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const std::size_t n = std::min(kBlock, bytes.size() - sent);
        const auto result = peer.write(std::span(bytes.data() + sent, n));
        if (!result.status.ok())
            return false;
        sent += result.count;
        step();
    }
    return true;
}

void BM_CaptureIntoDocument(benchmark::State& state)
{
    const auto bytes = Payload(static_cast<std::size_t>(state.range(0)));
    testing_support::TempDir config;
    testing_support::ScopedEnv configDir("TRZ_CONFIG_DIR", config.path());
    testing_support::PtyPair pair;
    testing_support::ScopedEnv com5("TRZ_COM5", pair.a());
    for (auto _ : state) {
        state.PauseTiming();
        testing::EngineFixture f([] { return std::make_shared<platform::serial::TermiosPort>(); });
        f.storeOptions.maxDocumentSize = static_cast<std::int32_t>(bytes.size());
        platform::serial::TermiosPort peer;
        if (!pair.ok() || !peer.open(pair.b()).ok()) {
            state.SkipWithError("no pseudo-terminal pair");
            return;
        }
        f.engine.OnConnect();
        CTrzDoc& doc = *f.frame.docs.at(0);
        state.ResumeTiming();

        const auto size = static_cast<std::int32_t>(bytes.size());
        Feed(peer, bytes, [&] { f.messages.Pump(); });
        if (!f.pumpUntil([&] { return doc.GetData().GetCount() >= size; })) {
            state.SkipWithError("not every byte arrived");
            return;
        }
        state.PauseTiming();
        f.engine.OnConnect();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_SocatIntoFile(benchmark::State& state)
{
    const auto bytes = Payload(static_cast<std::size_t>(state.range(0)));
    testing_support::TempDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string link = dir.file("pty");
        const std::string out = dir.file("out");
        std::filesystem::remove(out);
        const std::string from = "pty,raw,echo=0,link=" + link;
        const std::string to = "open:" + out + ",creat,trunc";
        const char* argv[] = {"socat", "-u", from.c_str(), to.c_str(), nullptr};
        pid_t pid = -1;
        if (posix_spawnp(&pid, "socat", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("socat did not start");
            return;
        }
        platform::serial::TermiosPort peer;
        testing_support::waitFor([&] { return std::filesystem::exists(link) && peer.open(link).ok(); });
        state.ResumeTiming();

        Feed(peer, bytes, [] {});
        const bool done = testing_support::waitFor([&] {
            std::error_code ec;
            return std::filesystem::file_size(out, ec) >= bytes.size();
        });

        state.PauseTiming();
        peer.close();
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!done) {
            state.SkipWithError("socat did not write every byte");
            return;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_CaptureIntoDocument)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SocatIntoFile)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
