// The TCP/UDP link taking a TCP peer's bytes into a capture document, and
// socat taking the same bytes from the same kind of peer into a file, in the
// same run. The peer connects on loopback and writes from a thread of its
// own as a line's traffic comes: frames of 1 to 64 bytes, one write each,
// at a steady pace or flat out, or 4 KiB pieces flat out. The link runs as
// the analyzer runs it, as a TCP server: its sockets are watched on the
// benchmark's main thread, which stands for the user-interface thread, waits
// in poll like an event loop, takes the engine's data message and gives it
// its 370 ms tick. Both report bytes per second and the processor time the
// capturing side used per byte; every byte is counted and compared.
#include "engine_fixture.h"
#include "loopback_peer.h"
#include "polling_socket_watcher.h"
#include "support/capture_measure.h"
#include "support/pseudo_terminal.h"
#include "testing/scoped_env.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>

extern char** environ;

namespace {

using namespace analyzer;
using namespace std::chrono_literals;
using benchmark_support::CpuNanoseconds;
using benchmark_support::Payload;
using benchmark_support::SetCaptureRates;
using benchmark_support::WaitUntil;

// How the peer writes.
enum Pace : std::int64_t {
    kSteadyFrames = 0,  // a frame of 1 to 64 bytes every kFrameGap
    kFlatOutFrames = 1, // the same frames, as fast as the link takes them
    kFlatOutPieces = 2, // 4 KiB pieces, as fast as the link takes them
};
constexpr auto kFrameGap = 20us;
constexpr std::size_t kPiece = 4096;

std::size_t WriteSize(Pace pace, std::size_t index)
{
    // Frame lengths in a fixed mixed order over 1..64.
    return pace == kFlatOutPieces ? kPiece : 1 + (index * 37) % 64;
}

std::uint16_t FreePort()
{
    const loopback::Fd probe = loopback::boundSocket(SOCK_STREAM, -1);
    return loopback::portOf(probe.get());
}

// Someone listens on 127.0.0.1:port, as the system's socket table shows,
// so that a peer tool is ready before it is timed without a connection of
// its own being spent on asking.
bool ListeningOn(std::uint16_t port)
{
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    while (std::getline(table, line)) {
        // sl local_address rem_address st ...; st 0A is LISTEN.
        std::istringstream fields(line);
        std::string slot, local, remote, st;
        if (fields >> slot >> local >> remote >> st && local == wanted && st == "0A")
            return true;
    }
    return false;
}

// The peer: connects to the port on loopback, waiting generously for the
// listener to come up, and writes every byte as the pace says. The
// connection stays open, so that the capturing side is measured before it
// sees the end.
struct Peer {
    loopback::Fd fd;
    bool written = false;
    std::uint64_t cpu = 0;

    void feed(std::uint16_t port, const std::vector<std::uint8_t>& bytes, Pace pace)
    {
        WaitUntil([&] {
            fd = loopback::connectTo(port);
            return fd.get() >= 0;
        });
        if (fd.get() < 0)
            return;
        const int on = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto next = std::chrono::steady_clock::now();
        std::size_t at = 0;
        for (std::size_t i = 0; at < bytes.size(); ++i) {
            const std::size_t n = std::min(WriteSize(pace, i), bytes.size() - at);
            if (pace == kSteadyFrames) {
                next += kFrameGap;
                std::this_thread::sleep_until(next);
            }
            for (std::size_t sent = 0; sent < n;) {
                const ssize_t w = ::send(fd.get(), bytes.data() + at + sent, n - sent, MSG_NOSIGNAL);
                if (w <= 0)
                    return;
                sent += static_cast<std::size_t>(w);
            }
            at += n;
        }
        written = true;
        cpu = CpuNanoseconds(CLOCK_THREAD_CPUTIME_ID);
    }
};

void BM_LinkIntoDocument(benchmark::State& state)
{
    const auto bytes = Payload(static_cast<std::size_t>(state.range(0)));
    const auto pace = static_cast<Pace>(state.range(1));
    const auto size = static_cast<std::int32_t>(bytes.size());
    testing_support::TempDir config;
    testing_support::ScopedEnv configDir("TRZ_CONFIG_DIR", config.path());
    std::uint64_t cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testing::PollingSocketWatcher watcher;
        testing::EngineFixture f([] { return nullptr; }, 5000ms, &watcher);
        f.options.type = TYPE_ETHERNET;
        f.options.ethernet.serverClient = "Server";
        f.options.ethernet.localPort = FreePort();
        f.frame.active = nullptr;
        f.storeOptions.maxDocumentSize = size;
        f.engine.OnConnect();
        if (f.frame.docs.empty() || !f.engine.IsConnected()) {
            state.SkipWithError("the link did not listen");
            return;
        }
        CTrzDoc& doc = *f.frame.docs.at(0);
        state.ResumeTiming();

        Peer peer;
        const std::uint64_t cpuBefore = CpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
        std::thread feeder([&] { peer.feed(f.options.ethernet.localPort, bytes, pace); });
        // The user-interface thread: waits for the sockets until the next
        // tick is due, takes the data message, ticks every 370 ms.
        const auto end = std::chrono::steady_clock::now() + 20s;
        auto tick = std::chrono::steady_clock::now() + kPollPeriod;
        while (doc.GetData().GetCount() < size && std::chrono::steady_clock::now() < end) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(tick - std::chrono::steady_clock::now());
            watcher.Turn(static_cast<int>(std::max<std::int64_t>(0, wait.count())));
            f.messages.Pump();
            if (std::chrono::steady_clock::now() >= tick) {
                f.engine.OnTimer(TIMER_POLL);
                tick += kPollPeriod;
            }
        }
        feeder.join();
        cpu += CpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore - peer.cpu;

        state.PauseTiming();
        const std::vector<std::uint8_t> captured = testing::DocumentBytes(doc);
        f.engine.OnConnect();
        if (!peer.written || captured != bytes) {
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
    const auto pace = static_cast<Pace>(state.range(1));
    testing_support::TempDir dir;
    std::uint64_t cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = dir.file("out");
        std::filesystem::remove(out);
        const std::uint16_t port = FreePort();
        const std::string from = "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr";
        const std::string to = "OPEN:" + out + ",creat,trunc";
        const char* argv[] = {"socat", "-u", from.c_str(), to.c_str(), nullptr};
        pid_t pid = -1;
        if (posix_spawnp(&pid, "socat", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("socat did not start");
            return;
        }
        if (!WaitUntil([&] { return ListeningOn(port); })) {
            state.SkipWithError("socat did not listen");
            return;
        }
        state.ResumeTiming();

        Peer peer;
        std::uint64_t cpuBefore = 0;
        std::thread feeder([&] { peer.feed(port, bytes, pace); });
        // socat's time from its listening on: read once the peer is in.
        WaitUntil([&] { return peer.fd.get() >= 0 || peer.written; });
        cpuBefore = benchmark_support::ProcessCpuNanoseconds(pid);
        const bool done = WaitUntil([&] {
            std::error_code ec;
            const auto written = std::filesystem::file_size(out, ec);
            return !ec && written >= bytes.size();
        });
        feeder.join();
        cpu += benchmark_support::ProcessCpuNanoseconds(pid) - cpuBefore;

        state.PauseTiming();
        peer.fd.close();
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        std::ifstream file(out, std::ios::binary);
        const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(file)),
                                                std::istreambuf_iterator<char>());
        if (!peer.written || !done || written != bytes) {
            state.SkipWithError("socat did not write every byte as it was sent");
            return;
        }
        state.ResumeTiming();
    }
    SetCaptureRates(state, cpu);
}

void Runs(benchmark::internal::Benchmark* b)
{
    b->Args({256 << 10, kSteadyFrames})
        ->Args({1 << 20, kFlatOutFrames})
        ->Args({4 << 20, kFlatOutPieces})
        ->ArgNames({"bytes", "pace"})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

BENCHMARK(BM_LinkIntoDocument)->Apply(Runs);
BENCHMARK(BM_SocatIntoFile)->Apply(Runs);

}  // namespace

BENCHMARK_MAIN();
