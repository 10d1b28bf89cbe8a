#pragma once
// The reader/status thread and the writer thread of the serial source's
// open port.
// Each holds the port while it runs, so the port stays open until the last
// of them has left, whoever asked to close it.
#include "analyzer/capture/capture_source.h"
#include "platform/serial/port.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace analyzer {

// The writer hands the port a transmit piece only while that much room is
// left in the output queue.
inline constexpr std::size_t kOutputQueueSize = 8192;

class PortThreads {
public:
    using Report = std::function<void(const std::string& text)>;

    PortThreads(CaptureState& state, platform::mfc::MessagePoster& frame, Report report);
    ~PortThreads();
    PortThreads(const PortThreads&) = delete;
    PortThreads& operator=(const PortThreads&) = delete;

    // Reader first, then writer. False, with the reports "22" or "23" made,
    // when a thread could not be started; then none runs.
    bool Start(std::shared_ptr<platform::serial::Port> port);
    // Writer first, then reader, each given `limit` to leave. 0 when both
    // left; else the wait's result, and the threads that did not leave are
    // let go with their kill event set: they close the port when they end.
    int Stop(std::chrono::milliseconds limit);
    bool running() const;

private:
    struct Worker;
    void ReaderStatusThread(Worker& self, std::shared_ptr<platform::serial::Port> port);
    void WriterThread(Worker& self, std::shared_ptr<platform::serial::Port> port);
    int StopOne(std::shared_ptr<Worker>& worker, std::chrono::milliseconds limit, const char* debugText);
    void AddLineErrors(platform::serial::Port& port);
    // Tells the window thread, once, that the line is gone.
    void LineGone();

    CaptureState& state_;
    platform::mfc::MessagePoster& frame_;
    Report report_;
    std::shared_ptr<Worker> reader_;
    std::shared_ptr<Worker> writer_;
};

// The accumulator bits of the errors the port counted.
std::uint32_t LineErrorBits(const platform::serial::LineErrors& errors);

}  // namespace analyzer
