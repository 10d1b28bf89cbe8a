#include "analyzer/capture/capture_engine.h"

#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "analyzer/document/trz_doc.h"
#include "platform/mfc/dialogs.h"

#include <algorithm>
#include <cstring>

namespace analyzer {

using platform::serial::Port;
using platform::Status;

namespace {

constexpr int kStrDisconnect = 119;
constexpr int kStrConnect = 120;
constexpr int kStrClearingDtr = 147;
constexpr int kStrClearingBreak = 151;
constexpr int kStrCanNotOpenPort = 158;
constexpr int kStrDocumentFull = 324;

constexpr std::size_t kMonitorBufferSize = 65523;
constexpr auto kMonitorReadBudget = std::chrono::milliseconds(500);

// Line errors in the order they are reported, with their texts.
constexpr struct {
    std::uint32_t bit;
    int text;
} kLineErrorTexts[] = {
    {CE_BREAK, 152},     // "Status   -   Break detected."
    {CE_FRAME, 153},     // "Error   -   Frame."
    {CE_OVERRUN, 154},   // "Error   -   Overrun."
    {CE_RXOVER, 155},    // "Status   -   Input buffer overrun."
    {CE_RXPARITY, 156},  // "Error   -   Parity."
    {CE_TXFULL, 157},    // "Error    -   Output buffer full."
};

platform::serial::Parity ToParity(int parity)
{
    using platform::serial::Parity;
    switch (parity) {
    case 1: return Parity::Odd;
    case 2: return Parity::Even;
    case 3: return Parity::Mark;
    case 4: return Parity::Space;
    default: return Parity::None;
    }
}

bool Failed(const Status& status)
{
    // A device without the facility (a pseudo-terminal has no modem lines)
    // is no failure of the program.
    return !status.ok() && !status.notSupported();
}

Status Escape(Port& port, EscapeFunction function)
{
    switch (function) {
    case SETRTS: return port.setRts(true);
    case CLRRTS: return port.setRts(false);
    case SETDTR: return port.setDtr(true);
    case CLRDTR: return port.setDtr(false);
    }
    return Status::InvalidArgument();
}

}  // namespace

std::uint32_t ModemStatusBits(const platform::serial::ModemLines& lines)
{
    return (lines.cts ? MS_CTS_ON : 0) | (lines.dsr ? MS_DSR_ON : 0) | (lines.ri ? MS_RING_ON : 0) |
           (lines.dcd ? MS_RLSD_ON : 0);
}

bool TestCable(Port& port, EscapeFunction first, EscapeFunction second, std::uint32_t mask)
{
    if (!Escape(port, first).ok())
        return false;
    const auto afterFirst = port.modemLines();
    if (!afterFirst.ok() || !(ModemStatusBits(afterFirst.value()) & mask))
        return false;
    if (!Escape(port, second).ok())
        return false;
    const auto afterSecond = port.modemLines();
    return afterSecond.ok() && !(ModemStatusBits(afterSecond.value()) & mask);
}

CaptureEngine::CaptureEngine(Environment environment)
    : state_(environment.state),
      frame_(environment.frame),
      options_(environment.options),
      poster_(environment.poster),
      timers_(environment.timers),
      makePort_(std::move(environment.makePort)),
      resolveDevice_(std::move(environment.resolveDevice)),
      clock_(environment.clock),
      stopLimit_(environment.stopLimit),
      threads_(environment.state, environment.poster,
               [&frame = environment.frame](const std::string& text) { frame.ReportError(text, true); }),
      receiveBuffer_(kReceiveBufferSize),
      monitorBuffer_(kMonitorBufferSize)
{
}

CaptureEngine::~CaptureEngine()
{
    if (port_ && state_.connected.load())
        CloseSerialPort();
}

void CaptureEngine::ReportProgramError(const std::string& detail)
{
    frame_.ReportError(LoadResString(ids::kProgramError) + detail, true);
}

void CaptureEngine::ReportPortFailure(const std::string& text, const Status& status)
{
    frame_.ReportError(text + " " + platform::StatusText(status), true);
}

std::string CaptureEngine::ConnectMenuText() const
{
    return LoadResString(IsConnected() ? kStrDisconnect : kStrConnect);
}

CTrzDoc* CaptureEngine::TakeCaptureDocument()
{
    CTrzDoc* document = frame_.GetActiveCaptureDoc();
    if (!document)
        document = frame_.NewCaptureDoc();
    return document;
}

void CaptureEngine::OnConnect()
{
    // The TCP/UDP link and the monitor drivers connect through their own
    // components; only the serial port is handled here.
    if (options_.ConnectionType() != TYPE_SERIAL)
        return;
    if (IsConnected()) {
        CloseSerialPort();
        state_.connected = false;
        if (captureDoc_)
            captureDoc_->SetConnected(false);
    } else {
        CTrzDoc* document = TakeCaptureDocument();
        if (!document)
            return;
        state_.connected = true;
        if (!OpenSerialPort(port_, options_.PortName(), true)) {
            state_.connected = false;
            return;
        }
        if (!StartPortThreads()) {
            // Left open, the port would refuse every later connect.
            port_->close();
            port_.reset();
            state_.connected = false;
            return;
        }
        captureDoc_ = document;
        document->SetConnected(true);
    }
    frame_.RefreshConnectionViews();
}

void CaptureEngine::Disconnect()
{
    if (IsConnected())
        OnConnect();
    std::uint32_t length = 0;
    DataAttr attribute = 0;
    Timestamp time = 0;
    do
        state_.receiveQueue.Get(receiveBuffer_.data(), kReceiveBufferSize, length, attribute, time);
    while (length != 0);
    do
        state_.transmitQueue.Get(receiveBuffer_.data(), kReceiveBufferSize, length, attribute, time);
    while (length != 0);
}

bool CaptureEngine::OpenSerialPort(std::shared_ptr<Port>& port, const std::string& portName, bool useSettings)
{
    std::string device;
    if (!resolveDevice_(portName, device)) {
        frame_.ReportError(LoadResString(kStrCanNotOpenPort) + portName, true);
        return false;
    }
    port = makePort_();
    const Status opened = port->open(device);
    if (!opened.ok()) {
        frame_.ReportError(LoadResString(kStrCanNotOpenPort) + portName, true);
        port.reset();
        return false;
    }
    // Whoever lets go of the port last closes it: the engine, or a worker
    // thread that was slow to leave.
    port = std::shared_ptr<Port>(port.get(), [keep = port](Port* p) { p->close(); });
    savedTimeouts_ = port->timeouts();
    if (!ConfigureSerialPort(*port, useSettings)) {
        port->close();
        port.reset();
        return false;
    }
    if (useSettings) {
        const SerialPortOptions o = options_.SerialPort();
        state_.rts = o.rtsControl >= 1 && o.rtsControl <= 3;
        state_.dtr = o.dtrControl == 1 || o.dtrControl == 2;
        frame_.RefreshControlPane();
    }
    return true;
}

bool CaptureEngine::ConfigureSerialPort(Port& port, bool useSettings)
{
    auto current = port.settings();
    if (!current.ok()) {
        ReportProgramError(platform::StatusText(current.status()));
        return false;
    }
    const SerialPortOptions o = options_.SerialPort();
    platform::serial::Settings s = current.value();
    s.baudRate = o.baudRate;
    s.dataBits = o.dataBits;
    s.parity = ToParity(o.parity);
    // The line knows one or two stop bits; one and a half is sent as two.
    s.stopBits = o.stopBits == 0 ? platform::serial::StopBits::One : platform::serial::StopBits::Two;
    if (useSettings) {
        s.rtsCts = o.ctsOutput || o.rtsControl == 2;
        s.xonXoffOutput = o.xonXoffOutput;
        s.xonXoffInput = o.xonXoffInput;
        s.xonChar = o.xonChar;
        s.xoffChar = o.xoffChar;
    } else {
        s.rtsCts = false;
        s.xonXoffOutput = false;
        s.xonXoffInput = false;
    }
    const Status applied = port.applySettings(s);
    if (Failed(applied)) {
        ReportProgramError(platform::StatusText(applied));
        return false;
    }
    // Without settings the port only listens: both control lines are off,
    // as their disabled controls leave them.
    const Status dtr = port.setDtr(useSettings && (o.dtrControl == 1 || o.dtrControl == 2));
    const Status rts = port.setRts(useSettings && (o.rtsControl == 1 || o.rtsControl == 2));
    for (const Status& line : {dtr, rts}) {
        if (Failed(line)) {
            ReportProgramError(platform::StatusText(line));
            return false;
        }
    }
    platform::serial::Timeouts timeouts;
    timeouts.readInterval = std::chrono::milliseconds(1);
    // A write returns within one pass of the writer, which then looks at
    // its kill event; what the port did not take is written next pass.
    timeouts.writeTotalConstant = std::chrono::milliseconds(10);
    port.setTimeouts(timeouts);
    return true;
}

bool CaptureEngine::StartPortThreads()
{
    return port_ && threads_.Start(port_);
}

int CaptureEngine::StopPortThreads()
{
    return threads_.Stop(stopLimit_);
}

bool CaptureEngine::CloseSerialPort()
{
    if (!IsConnected() || !port_)
        return false;
    if (StopPortThreads() != 0) {
        ReportProgramError("32");
        // A thread that did not leave still uses the port: it is closed
        // when that thread ends, never under it.
        port_.reset();
        return false;
    }
    const Status dtr = port_->setDtr(false);
    if (Failed(dtr))
        ReportPortFailure(LoadResString(kStrClearingDtr), dtr);
    port_->setTimeouts(savedTimeouts_);
    const Status purged = port_->purge(platform::serial::Purge::Both);
    if (Failed(purged))
        ReportProgramError(platform::StatusText(purged));
    port_->close();
    port_.reset();
    shownModem_.reset();
    shownCounts_.reset();
    return true;
}

void CaptureEngine::OnMessage(const platform::mfc::Message& message)
{
    if (message.id == WM_COMM_DATA)
        OnCommData();
    else if (message.id == WM_BUFFER_FULL)
        OnBufferFull();
}

void CaptureEngine::EndOnFullDocument()
{
    Disconnect();
    platform::mfc::AfxMessageBox(LoadResString(kStrDocumentFull), platform::mfc::MB_ICONWARNING);
}

void CaptureEngine::OnCommData()
{
    for (;;) {
        std::uint32_t length = 0;
        DataAttr attribute = 0;
        Timestamp time = 0;
        state_.receiveQueue.Get(receiveBuffer_.data(), kReceiveBufferSize, length, attribute, time);
        if (length == 0)
            return;
        if (inlineFilter_) {
            // The filter decides itself what of its own sending the
            // document shows.
            if (!(attribute & ATTR_SENT))
                inlineFilter_->TrzToDllReciveData(receiveBuffer_.data(), length);
        } else if (captureDoc_) {
            if (!captureDoc_->AddData(receiveBuffer_.data(), attribute, TimestampLow(time), TimestampHigh(time),
                                      static_cast<std::int32_t>(length))) {
                EndOnFullDocument();
                return;
            }
        }
        newData_ = true;
    }
}

void CaptureEngine::OnBufferFull()
{
    if (IsConnected())
        EndOnFullDocument();
}

void CaptureEngine::SendSelectedData()
{
    if (options_.ConnectionType() != TYPE_SERIAL)
        return;
    const std::vector<std::uint8_t> message = frame_.SelectedSendData();
    if (message.empty())
        return;
    for (std::size_t at = 0; at < message.size(); at += kTransmitPieceSize) {
        const auto length = static_cast<std::uint32_t>(std::min(kTransmitPieceSize, message.size() - at));
        if (inlineFilter_)
            inlineFilter_->TrzToDllSendData(message.data() + at, length);
        else
            state_.transmitQueue.Put(message.data() + at, length, ATTR_SENT, 0, 0);
    }
    // The document shows the bytes as the writer puts them on the line.
    if (!inlineFilter_)
        newData_ = true;
}

void CaptureEngine::SendIfConnected()
{
    if (IsConnected())
        SendSelectedData();
}

bool CaptureEngine::QueueTransmitData(const std::uint8_t* bytes, std::uint32_t length)
{
    if (!IsConnected())
        return false;
    state_.transmitQueue.Put(bytes, length, ATTR_SENT, 0, 0);
    return true;
}

bool CaptureEngine::AddInlineFilterData(const std::uint8_t* bytes, std::uint32_t length, DataAttr attribute,
                                        std::uint32_t timeLow, std::uint32_t timeHigh)
{
    if (!captureDoc_)
        return false;
    const bool added = captureDoc_->AddData(bytes, attribute, timeLow, timeHigh, static_cast<std::int32_t>(length));
    newData_ = true;
    if (!added)
        poster_.PostMessage(WM_BUFFER_FULL);
    return added;
}

bool CaptureEngine::AddMonitorRecord(const std::uint8_t* bytes, DataAttr attribute, std::uint32_t timeLow,
                                     std::uint32_t timeHigh, std::uint32_t length)
{
    if (length == 0 && bytes)
        length = static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(bytes)));
    if (inlineFilter_) {
        inlineFilter_->TrzToDllMonitorData(bytes, length, attribute, timeLow, timeHigh);
        return true;
    }
    if (!captureDoc_)
        return false;
    return captureDoc_->AddData(bytes, attribute, timeLow, timeHigh, static_cast<std::int32_t>(length));
}

void CaptureEngine::SetRts(bool on)
{
    state_.rts = on;
    if (port_) {
        const Status s = port_->setRts(on);
        if (Failed(s))
            ReportProgramError(platform::StatusText(s));
    }
}

void CaptureEngine::SetDtr(bool on)
{
    state_.dtr = on;
    if (port_) {
        const Status s = port_->setDtr(on);
        if (Failed(s))
            ReportProgramError(platform::StatusText(s));
    }
}

void CaptureEngine::SetXoff(bool on)
{
    state_.xoff = on;
    if (port_) {
        const Status s = port_->setXoff(on);
        if (Failed(s))
            ReportProgramError(platform::StatusText(s));
    }
}

void CaptureEngine::StartBreak(std::chrono::milliseconds period)
{
    state_.breakOn = true;
    if (port_) {
        const Status s = port_->setBreak(true);
        if (Failed(s))
            ReportProgramError(platform::StatusText(s));
    }
    timers_.SetTimer(TIMER_BREAK, period);
}

void CaptureEngine::StartRepeatedSending()
{
    repeating_ = true;
    repeatPeriod_ = state_.repeatTime;
    timers_.SetTimer(TIMER_REPEAT_SEND, std::chrono::milliseconds(repeatPeriod_));
}

void CaptureEngine::StopRepeatedSending()
{
    repeating_ = false;
    timers_.KillTimer(TIMER_REPEAT_SEND);
}

void CaptureEngine::SetMonitorSource(MonitorSource* source)
{
    monitor_ = source;
    monitorFailing_ = false;
}

void CaptureEngine::DocumentClosing(CTrzDoc& document)
{
    if (captureDoc_ == &document)
        captureDoc_ = nullptr;
}

void CaptureEngine::OnTimer(unsigned id)
{
    DropIdleClients();
    switch (id) {
    case TIMER_REPEAT_SEND:
        if (state_.repeatTime != repeatPeriod_)
            timers_.SetTimer(TIMER_REPEAT_SEND, std::chrono::milliseconds(state_.repeatTime));
        SendSelectedData();
        repeatPeriod_ = state_.repeatTime;
        break;
    case TIMER_POLL:
        if (!IsConnected())
            state_.terminalMode = false;
        if (monitor_)
            ReadMonitor();
        if (newData_) {
            if (captureDoc_)
                frame_.UpdateCaptureViews(*captureDoc_, CTrzDoc::HINT_NEW_DATA);
            newData_ = false;
        }
        PollLineStatus();
        break;
    case TIMER_BREAK: {
        state_.breakOn = false;
        if (port_) {
            const Status s = port_->setBreak(false);
            if (Failed(s))
                ReportPortFailure(LoadResString(kStrClearingBreak), s);
        }
        frame_.RefreshControlPane();
        timers_.KillTimer(TIMER_BREAK);
        break;
    }
    default:
        break;
    }
}

void CaptureEngine::ReadMonitor()
{
    const auto start = clock_.Now();
    for (;;) {
        std::size_t length = 0;
        int error = 0;
        if (!monitor_->Read(monitorBuffer_, length, error)) {
            // One box for a driver that stays unreadable, not one per tick.
            if (!monitorFailing_)
                platform::mfc::AfxMessageBox("Couldn't access device driver.\n" +
                                                 SystemErrorText(static_cast<std::uint32_t>(error)),
                                             platform::mfc::MB_ICONERROR);
            monitorFailing_ = true;
            return;
        }
        monitorFailing_ = false;
        if (length == 0)
            return;
        monitor_->Decode(monitorBuffer_.data(), length);
        if (clock_.Now() - start > kMonitorReadBudget)
            return;
    }
}

void CaptureEngine::PollLineStatus()
{
    if (!port_)
        return;
    const auto modem = port_->modemLines();
    if (modem.ok()) {
        if (!shownModem_ || !(*shownModem_ == modem.value())) {
            frame_.ShowModemStatus(modem.value());
            shownModem_ = modem.value();
        }
    } else if (Failed(modem.status())) {
        ReportProgramError(platform::StatusText(modem.status()));
    }
    const auto counts = port_->queueCounts();
    if (counts.ok()) {
        const auto& c = counts.value();
        if (!shownCounts_ || shownCounts_->input != c.input || shownCounts_->output != c.output) {
            frame_.ShowQueueCounts(c);
            shownCounts_ = c;
        }
    } else if (Failed(counts.status())) {
        ReportProgramError(platform::StatusText(counts.status()));
    }
    const auto errors = port_->lineErrors();
    if (errors.ok())
        state_.lineErrors.fetch_or(LineErrorBits(errors.value()));
    for (const auto& entry : kLineErrorTexts) {
        if (state_.lineErrors.load() & entry.bit) {
            frame_.ReportError(LoadResString(entry.text), true);
            state_.lineErrors.fetch_and(~entry.bit);
        }
    }
}

}  // namespace analyzer
