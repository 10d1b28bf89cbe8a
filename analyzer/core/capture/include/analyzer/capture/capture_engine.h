#pragma once
// The capture engine: connects the analyzer to a line and moves bytes
// between the line and the capture document. Its operations run on the
// user-interface thread; the source's worker threads hand data over through
// the packet queues and a posted message.
#include "analyzer/capture/capture_frame.h"
#include "analyzer/capture/capture_options.h"
#include "analyzer/capture/capture_state.h"
#include "analyzer/capture/capture_source.h"
#include "analyzer/capture/ethernet_source.h"
#include "analyzer/capture/socket_watcher.h"
#include "analyzer/capture/serial_source.h"
#include "analyzer/capture/trqmon_monitor.h"
#include "analyzer/capture/trzmon_monitor.h"
#include "platform/mfc/messages.h"
#include "platform/mfc/timers.h"
#include "platform/clock/clock.h"
#include "platform/serial/port.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace analyzer {

class CTrzDoc;

// The frame's timers.
inline constexpr unsigned TIMER_REPEAT_SEND = 1;
inline constexpr unsigned TIMER_POLL = 2;
inline constexpr unsigned TIMER_BREAK = 3;
inline constexpr std::chrono::milliseconds kPollPeriod{370};

class CaptureEngine {
public:
    using PortFactory = SerialSource::PortFactory;
    using DeviceResolver = SerialSource::DeviceResolver;

    struct Environment {
        CaptureState& state;
        CaptureFrame& frame;
        const CaptureOptions& options;
        platform::mfc::MessagePoster& poster;
        platform::mfc::TimerHost& timers;
        PortFactory makePort;
        DeviceResolver resolveDevice;
        const platform::Clock& clock;
        // How long each worker thread is given to leave when the port closes.
        std::chrono::milliseconds stopLimit{5000};
        // Watches the TCP/UDP link's sockets; without one there is no link.
        SocketWatcher* watcher = nullptr;
        // How long a TCP client connect waits for an answer.
        std::chrono::milliseconds connectLimit{5000};
        // The replacement driver's monitors: the port map's index of a COM
        // number (none: every port invalid) and the load thread (none: not
        // run).
        TrqMonMonitor::PortIndexer portIndexOf{};
        HogThread* hog = nullptr;
    };

    explicit CaptureEngine(Environment environment);
    ~CaptureEngine();
    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    // Command "&Connect\tF4": connects or disconnects by "Type".
    void OnConnect();
    // "&Disconnect\tF4" while connected, "&Connect\tF4" otherwise.
    std::string ConnectMenuText() const;
    // Ends the connection and empties both queues.
    void Disconnect();
    bool IsConnected() const { return state_.connected.load(); }
    // The line states it keeps: RTS, DTR, XOFF and a running break.
    const CaptureState& State() const { return state_; }
    // Connected through a monitor driver (types 2, 3 and 4).
    bool IsMonitoring() const { return IsConnected() && monitor_ != nullptr; }
    // Connected as a TCP client whose peer has not answered yet.
    bool IsConnecting() const { return ethernet_ && ethernet_->IsConnecting(); }

    // Stops the source's threads and leaves its line open.
    int StopPortThreads();

    // WM_USER+1 and WM_USER+2.
    void OnCommData();
    void OnBufferFull();
    void OnMessage(const platform::mfc::Message& message);

    void SendSelectedData();
    void SendIfConnected();
    // Where a character typed in terminal mode is shown.
    enum class TypedEcho {
        // The typing view adds it to its store: sent over TCP/UDP, or sent
        // nowhere (monitoring, no connection).
        View,
        // The serial writer shows it as it goes on the line.
        Line,
        // The bound inline filter took it and shows what it sends itself.
        Filter,
        // The TCP/UDP link did not take it: it is not shown as sent.
        NotSent,
    };
    // Terminal mode: one typed character to the bound inline filter, else
    // by "Type" to the line (serial: the transmit queue while connected;
    // TCP/UDP: the link); the monitor types send nothing.
    TypedEcho SendTypedByte(std::uint8_t byte);
    // The inline filter's send: queued for the writer; false when not
    // connected.
    bool QueueTransmitData(const std::uint8_t* bytes, std::uint32_t length);
    // The inline filter's monitor data, into the capture document.
    bool AddInlineFilterData(const std::uint8_t* bytes, std::uint32_t length, DataAttr attribute,
                             std::uint32_t timeLow, std::uint32_t timeHigh);
    // A decoded monitor item; length 0 takes a zero-terminated text.
    bool AddMonitorRecord(const std::uint8_t* bytes, DataAttr attribute, std::uint32_t timeLow,
                          std::uint32_t timeHigh, std::uint32_t length);

    void SetRts(bool on);
    void SetDtr(bool on);
    void SetXoff(bool on);
    void StartBreak(std::chrono::milliseconds period);

    // "Send Repeatedly" on and off.
    void StartRepeatedSending();
    void StopRepeatedSending();
    bool IsSendingRepeatedly() const { return repeating_; }

    // Typed keys go to the line; cleared at the poll while not connected.
    bool TerminalMode() const { return state_.terminalMode; }
    void SetTerminalMode(bool on) { state_.terminalMode = on; }
    // The TCP server's connected clients; 0 for any other line.
    std::size_t ClientCount() const { return ethernet_ ? ethernet_->Clients() : 0; }

    void OnTimer(unsigned id);
    void PollLineStatus();

    // The inline filter while bound, or none.
    void SetInlineFilter(InlineFilterSink* filter) { inlineFilter_ = filter; }
    // The monitor driver while monitoring, or none.
    void SetMonitorSource(MonitorSource* source);
    // Time-stamp counter ticks per second, measured at start-up.
    void SetTscRate(std::uint64_t rate) { trqmon_.SetTscRate(rate); }

    CTrzDoc* CaptureDocument() const { return captureDoc_; }
    // The document is going away: when it is the one the line fills, the
    // connection ends.
    void DocumentClosing(CTrzDoc& document);
    bool HasNewData() const { return newData_; }
    bool HasOpenPort() const { return source_ != nullptr; }

private:
    void CloseSource();
    // The serial line was found gone: said once, and the connection ends.
    void EndGoneLine();
    void ReportProgramError(const std::string& detail);
    void ReportIfFailed(const platform::Status& status);
    void ReportPortFailure(const std::string& text, const platform::Status& status);
    CTrzDoc* TakeCaptureDocument();
    void EndOnFullDocument();
    void ReadMonitor();
    void ConnectMonitor();
    void ConnectEthernet();
    void SendOverEthernet();
    void DropIdleClients();

    // The decoders' items go where the inline filter's monitor data goes,
    // and nowhere unless connected with a capture document.
    class MonitorItems final : public MonitorItemSink {
    public:
        explicit MonitorItems(CaptureEngine& engine) : engine_(engine) {}
        bool AddMonitorRecord(const std::uint8_t* bytes, DataAttr attribute, std::uint32_t timeLow,
                              std::uint32_t timeHigh, std::uint32_t length) override
        {
            if (!engine_.IsConnected() || !engine_.captureDoc_)
                return true;
            return engine_.AddMonitorRecord(bytes, attribute, timeLow, timeHigh, length);
        }
        void PostBufferFull() override { engine_.poster_.PostMessage(WM_BUFFER_FULL); }
        void ReportError(const std::string& text) override { engine_.frame_.ReportError(text, true); }

    private:
        CaptureEngine& engine_;
    };

    CaptureState& state_;
    CaptureFrame& frame_;
    const CaptureOptions& options_;
    platform::mfc::MessagePoster& poster_;
    platform::mfc::TimerHost& timers_;
    const platform::Clock& clock_;

    // Kept for the engine's lifetime: a thread that was slow to leave still
    // uses its source after the connection has ended.
    std::unique_ptr<SerialSource> serial_;
    std::unique_ptr<CEthernet> ethernet_;
    bool linkShownOpen_ = false;
    // The open line while connected, or none.
    CaptureSource* source_ = nullptr;
    CTrzDoc* captureDoc_ = nullptr;
    InlineFilterSink* inlineFilter_ = nullptr;
    MonitorSource* monitor_ = nullptr;
    bool monitorFailing_ = false;
    MonitorItems monitorItems_{*this};
    TrzMonMonitor trzmon_;
    TrqMonMonitor trqmon_;
    std::vector<std::uint8_t> receiveBuffer_;
    std::vector<std::uint8_t> monitorBuffer_;
    bool newData_ = false;
    bool repeating_ = false;
    std::int32_t repeatPeriod_ = 0;
    std::optional<platform::serial::ModemLines> shownModem_;
    std::optional<platform::serial::QueueCounts> shownCounts_;
};

}  // namespace analyzer
