// The monitor's record buffer on its own, read as the analyzer reads it and
// full; and bytes per second through trzmon's published pseudo-terminal,
// with monitoring off and on, beside socat relaying the same bytes between
// two pseudo-terminals in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "analyzer/capture/monitor_decoders.h"
#include "analyzer/document/comm_data.h"
#include "monitor_buffer.h"
#include "platform/devices/device.h"
#include "support/pseudo_terminal.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The analyzer reads the driver every 370 ms, until a read returns nothing
// or 500 ms have passed.
constexpr auto kPollPeriod = 370ms;
constexpr auto kReadBudget = 500ms;
// The fastest a serial line carries.
constexpr std::size_t kLineBytesPerSecond = 400'000;

// One poll period's records of a line at full speed, then the analyzer's
// reads until nothing is left: the path a steady stream takes. Records so
// small that a period's worth would not fit the buffer come as many as fit.
void RecordsReadAsTheAnalyzerDoes(benchmark::State& state)
{
    const auto length = static_cast<nt::ULONG>(state.range(0));
    const std::string data(length, 'x');
    const std::size_t fit = (trzmon::MONITOR_MAX_BLOCKS - 1) * (trzmon::MONITOR_BLOCK_RECORD_LIMIT
                                                                 / (length + trzmon::MONITOR_RECORD_HEADER_SIZE));
    const std::size_t perPeriod = std::min<std::size_t>(kLineBytesPerSecond * kPollPeriod / 1s / length + 1, fit);
    std::vector<char> output(trzmon::MONITOR_READ_BUFFER_SIZE);
    trzmon::MonAllocateFirstBlock();
    trzmon::MonitorReader* reader = trzmon::MonOpenReader();
    trzmon::MonStartMonitoring(reader, 1);
    std::int64_t records = 0;
    std::int64_t recordBytes = 0;
    // A period's records take at most one read per block and one for a loss
    // record: reads beyond that would never end.
    bool readsEnded = true;
    for (auto _ : state) {
        for (std::size_t i = 0; i < perPeriod; ++i)
            trzmon::MonAppendRecord(1, trzmon::MONREC_RX_DATA, length, data.data());
        records += static_cast<std::int64_t>(perPeriod);
        nt::ULONG bytes = 0;
        std::uint32_t reads = 0;
        do {
            trzmon::MonReadRecords(reader, output.data(), trzmon::MONITOR_READ_BUFFER_SIZE, &bytes);
            recordBytes += bytes;
        } while (bytes > 0 && ++reads <= trzmon::MONITOR_MAX_BLOCKS + 1);
        readsEnded = bytes == 0;
        if (!readsEnded) {
            state.SkipWithError("the reads did not end: more came than the buffer held");
            break;
        }
    }
    trzmon::MonCloseReader(reader);
    trzmon::MonFreeAllBlocks();
    state.SetItemsProcessed(records);
    state.SetBytesProcessed(recordBytes);
    if (readsEnded && recordBytes != records * (length + trzmon::MONITOR_RECORD_HEADER_SIZE))
        state.SkipWithError("records were lost");
}
BENCHMARK(RecordsReadAsTheAnalyzerDoes)->Arg(1)->Arg(64)->Arg(4096);

// Records arriving while every block waits for a reader that does not come:
// each one is dropped and counted.
void RecordsIntoAFullBuffer(benchmark::State& state)
{
    const auto length = static_cast<nt::ULONG>(state.range(0));
    const std::string data(length, 'x');
    const nt::DebugPrintSink previous = nt::SetDebugPrintSink([](const std::string&) {});
    trzmon::MonAllocateFirstBlock();
    trzmon::MonitorReader* reader = trzmon::MonOpenReader();
    trzmon::MonStartMonitoring(reader, 1);
    const std::string full(trzmon::MONITOR_MAX_RECORD_DATA, 'f');
    for (std::uint32_t i = 0; i < trzmon::MONITOR_MAX_BLOCKS; ++i)
        trzmon::MonAppendRecord(1, trzmon::MONREC_RX_DATA, trzmon::MONITOR_MAX_RECORD_DATA, full.data());
    std::int64_t records = 0;
    for (auto _ : state) {
        trzmon::MonAppendRecord(1, trzmon::MONREC_RX_DATA, length, data.data());
        ++records;
    }
    trzmon::MonCloseReader(reader);
    trzmon::MonFreeAllBlocks();
    nt::SetDebugPrintSink(previous);
    state.SetItemsProcessed(records);
    state.SetBytesProcessed(records * (length + trzmon::MONITOR_RECORD_HEADER_SIZE));
}
BENCHMARK(RecordsIntoAFullBuffer)->Arg(1)->Arg(64)->Arg(4096);

int openLine(const std::string& path)
{
    return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Bytes of one benchmark iteration through a relay.
constexpr std::size_t kStreamBytes = 1 << 20;

// Writes `total` bytes on `from` in pieces of `piece` bytes, from a thread of
// its own and at most `bytesPerSecond` when given, while this thread reads
// them at `to`. False when bytes go missing or the relay stalls.
bool stream(int from, int to, std::size_t total, std::size_t piece, std::size_t bytesPerSecond = 0)
{
    const std::string chunk(piece, 'x');
    std::atomic<bool> failed{false};
    std::thread writer([&] {
        const auto start = Steady::now();
        std::size_t sent = 0;
        while (sent < total && !failed) {
            if (bytesPerSecond)
                std::this_thread::sleep_until(start + std::chrono::microseconds(sent * 1'000'000 / bytesPerSecond));
            const ssize_t n = ::write(from, chunk.data(), std::min(piece, total - sent));
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                failed = true;
            } else {
                pollfd p{from, POLLOUT, 0};
                if (::poll(&p, 1, 5000) == 0)
                    failed = true;
            }
        }
    });
    std::vector<char> buffer(65536);
    std::size_t received = 0;
    while (received < total && !failed) {
        pollfd p{to, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) {
            failed = true;
            break;
        }
        const ssize_t n = ::read(to, buffer.data(), buffer.size());
        if (n > 0)
            received += static_cast<std::size_t>(n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            failed = true;
    }
    writer.join();
    return !failed && received == total;
}

// Processor time the relay used per byte moved, beside the rate.
void setRelayCpu(benchmark::State& state, std::uint64_t cpuNanoseconds)
{
    if (state.iterations() > 0)
        state.counters["relay_cpu_ns_per_byte"] =
            static_cast<double>(cpuNanoseconds) / static_cast<double>(state.iterations() * kStreamBytes);
}

// The reference: socat alone between two pseudo-terminals.
void SocatBetweenTwoPseudoTerminals(benchmark::State& state)
{
    testing_support::PtyPair pair;
    const int program = openLine(pair.a()), remote = openLine(pair.b());
    const std::uint64_t cpuBefore = benchmark_support::ProcessCpuNanoseconds(pair.pid());
    for (auto _ : state)
        if (!stream(state.range(1) ? remote : program, state.range(1) ? program : remote, kStreamBytes,
                    static_cast<std::size_t>(state.range(0)))) {
            state.SkipWithError("bytes lost on the way");
            break;
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamBytes));
    setRelayCpu(state, benchmark_support::ProcessCpuNanoseconds(pair.pid()) - cpuBefore);
    ::close(program);
    ::close(remote);
}
BENCHMARK(SocatBetweenTwoPseudoTerminals)
    ->ArgsProduct({{64, 4096}, {0, 1}})
    ->ArgNames({"piece", "received"})
    ->UseRealTime();

// trzmon with COM1 on a pseudo-terminal whose far end the benchmark holds,
// as socat holds the far ends of its pair.
class MonitorHost {
public:
    MonitorHost()
    {
        env_.push_back(std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", runtime_.path()));
        env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_CONFIG_DIR", config_.path()));
        env_.push_back(std::make_unique<testing_support::ScopedEnv>("TRZ_COM1", line_.slavePath()));
        for (int n = 2; n <= 32; ++n)
            env_.push_back(
                std::make_unique<testing_support::ScopedEnv>("TRZ_COM" + std::to_string(n), "/nonexistent"));
        // Its words (a line per dropped block at full speed) would bury the
        // figures.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {TRZMON_PATH, nullptr};
        if (!line_.ok() || posix_spawn(&pid_, TRZMON_PATH, &quiet, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&quiet);
        const std::string link = runtime_.path() + "/trz/COM1";
        ok_ = pid_ > 0 && testing_support::waitFor([&] { return std::filesystem::exists(link); })
              && testing_support::waitFor(
                  [&] { return std::filesystem::exists(platform::devices::DeviceSocketPath("TrzMon")); });
        if (ok_)
            program_ = openLine(link);
        ok_ = ok_ && program_ >= 0;
    }
    ~MonitorHost()
    {
        if (program_ >= 0)
            ::close(program_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool ok() const { return ok_; }
    pid_t pid() const { return pid_; }
    int program() const { return program_; }
    int remote() const { return line_.master(); }

private:
    testing_support::TempDir runtime_, config_;
    benchmark_support::PseudoTerminal line_;
    std::vector<std::unique_ptr<testing_support::ScopedEnv>> env_;
    pid_t pid_ = -1;
    int program_ = -1;
    bool ok_ = false;
};

// Monitors COM1 and reads the records as the analyzer does, on a thread of
// its own, counting the bytes that the records of sent and of received data
// carry.
class AnalyzerReader {
public:
    AnalyzerReader() : device_(platform::devices::Device::Open("TrzMon"))
    {
        const std::uint32_t port = 1;
        ok_ = device_.valid()
              && device_.DeviceIoControl(trzmon::IOCTL_MONITOR_START, &port, sizeof port, nullptr, 0).status == 0;
        if (ok_)
            thread_ = std::thread([this] { run(); });
    }
    ~AnalyzerReader()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
        if (device_.valid())
            device_.DeviceIoControl(trzmon::IOCTL_MONITOR_STOP, nullptr, 0, nullptr, 0);
    }

    bool ok() const { return ok_; }
    // Reads what is left and returns every sent (or received) byte
    // recorded since the last call.
    std::size_t takeBytes(bool sent)
    {
        std::lock_guard lock(mutex_);
        readUntilEmpty();
        return std::exchange(sent ? sentBytes_ : receivedBytes_, 0);
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        while (!cv_.wait_for(lock, kPollPeriod, [&] { return stop_; }))
            readUntilEmpty();
    }
    void readUntilEmpty()
    {
        const auto start = Steady::now();
        for (;;) {
            const auto r = device_.DeviceIoControl(trzmon::IOCTL_MONITOR_READ, nullptr, 0, buffer_.data(),
                                                   static_cast<std::uint32_t>(buffer_.size()));
            if (r.status != 0 || r.information == 0)
                return;
            analyzer::DecodeTrzMonRecords(settings_, sink_, reinterpret_cast<const std::uint8_t*>(buffer_.data()),
                                          r.information);
            if (Steady::now() - start > kReadBudget)
                return;
        }
    }

    platform::devices::Device device_;
    std::vector<char> buffer_ = std::vector<char>(trzmon::MONITOR_READ_BUFFER_SIZE);
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool ok_ = false;
    std::size_t sentBytes_ = 0;
    std::size_t receivedBytes_ = 0;
    // The records go through the analyzer's decoder into a capture store,
    // as they do in the program.
    struct StoreOptions : analyzer::StoreOptions {
        analyzer::RowRules GetRowRules() const override { return {10, analyzer::BREAK_DIRECTION_CHANGE, 13}; }
        std::int32_t GetMaxDocumentSize() const override { return 0x7FFFFFFF; }
    } storeOptions_;
    analyzer::CCommData store_{false, storeOptions_};
    class Sink final : public analyzer::MonitorItemSink {
    public:
        explicit Sink(AnalyzerReader& reader) : reader_(reader) {}
        bool AddMonitorRecord(const std::uint8_t* bytes, analyzer::DataAttr attribute, std::uint32_t timeLow,
                              std::uint32_t timeHigh, std::uint32_t length) override
        {
            (attribute & analyzer::ATTR_SENT ? reader_.sentBytes_ : reader_.receivedBytes_) += length;
            return reader_.store_.AddBytes(bytes, attribute, static_cast<std::int32_t>(length), timeLow, timeHigh);
        }
        void PostBufferFull() override {}
        void ReportError(const std::string&) override {}

    private:
        AnalyzerReader& reader_;
    } sink_{*this};
    analyzer::MonitorDecodeSettings settings_;
    std::thread thread_;
};

// A program's writes on trzmon's published port reaching the far end of the
// real port (sent), or the far end's bytes reaching the program (received);
// monitored or not, and when monitored read as the analyzer does. "recorded"
// is the share of the bytes that records carried: at full speed the buffer
// fills between two reads and drops the rest.
void ThroughTheMonitorsPublishedPort(benchmark::State& state)
{
    MonitorHost host;
    if (!host.ok()) {
        state.SkipWithError("trzmon published no port");
        return;
    }
    std::unique_ptr<AnalyzerReader> reader;
    if (state.range(1)) {
        reader = std::make_unique<AnalyzerReader>();
        if (!reader->ok()) {
            state.SkipWithError("monitoring did not start");
            return;
        }
    }
    const bool sent = state.range(2) == 0;
    const int from = sent ? host.program() : host.remote();
    const int to = sent ? host.remote() : host.program();
    const std::uint64_t cpuBefore = benchmark_support::ProcessCpuNanoseconds(host.pid());
    for (auto _ : state)
        if (!stream(from, to, kStreamBytes, static_cast<std::size_t>(state.range(0)))) {
            state.SkipWithError("bytes lost on the way");
            break;
        }
    const auto total = static_cast<std::int64_t>(state.iterations() * kStreamBytes);
    state.SetBytesProcessed(total);
    setRelayCpu(state, benchmark_support::ProcessCpuNanoseconds(host.pid()) - cpuBefore);
    if (reader)
        state.counters["recorded"] = static_cast<double>(reader->takeBytes(sent)) / static_cast<double>(total);
}
BENCHMARK(ThroughTheMonitorsPublishedPort)
    ->ArgsProduct({{64, 4096}, {0, 1}, {0, 1}})
    ->ArgNames({"piece", "monitored", "received"})
    ->UseRealTime();

// A line at 400 KB/s for two seconds in one direction, monitored and read
// as the analyzer does: every byte must come out in a record and reach the
// capture store ("dropped" counts those that did not).
void MonitoredLineAt400KBps(benchmark::State& state)
{
    MonitorHost host;
    if (!host.ok()) {
        state.SkipWithError("trzmon published no port");
        return;
    }
    AnalyzerReader reader;
    if (!reader.ok()) {
        state.SkipWithError("monitoring did not start");
        return;
    }
    const std::size_t total = 2 * kLineBytesPerSecond;
    const bool sentByProgram = state.range(1) == 0;
    const int from = sentByProgram ? host.program() : host.remote();
    const int to = sentByProgram ? host.remote() : host.program();
    for (auto _ : state)
        if (!stream(from, to, total, static_cast<std::size_t>(state.range(0)), kLineBytesPerSecond)) {
            state.SkipWithError("bytes lost on the way");
            break;
        }
    const std::size_t sent = static_cast<std::size_t>(state.iterations()) * total;
    state.SetBytesProcessed(static_cast<std::int64_t>(sent));
    state.counters["dropped"] = static_cast<double>(sent - reader.takeBytes(sentByProgram));
}
BENCHMARK(MonitoredLineAt400KBps)
    ->ArgsProduct({{64, 4096}, {0, 1}})
    ->ArgNames({"piece", "received"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
