/*
 * Runs one capture connection at a time: a serial source, the trzmon or trqmon monitor driver, or
 * an Ethernet link; OnConnect switches the chosen kind on and off. Reader threads fill state_'s
 * receive queue and post WM_COMM_DATA, and OnCommData moves those bytes into the capture document
 * or the inline filter. The poll timer reads the monitor driver, shows modem lines, queue counts
 * and line errors, and ends a serial line that has gone away. newData_ gathers the additions made
 * between ticks, so the views update once per poll tick. state_ is shared with the threads through
 * atomics and queues, which Disconnect drains.
 */
#include "analyzer/capture/capture_engine.h"

#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "analyzer/document/trz_doc.h"
#include "platform/mfc/dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace analyzer {

using platform::Status;

namespace {

constexpr int kStrClearingBreak = 151;

constexpr std::size_t kMonitorBufferSize = 65523;
// ReadMonitor stops after this long, even if the driver still has data, so a busy driver cannot
// hold up the rest of the timer tick.
constexpr auto kMonitorReadBudget = std::chrono::milliseconds(500);

// Line errors in the order they are reported, with their texts.
constexpr struct {
    // A single CE_ flag, tested against state_.lineErrors.
    std::uint32_t bit;
    // The string table id of the message shown for this flag.
    int text;
} kLineErrorTexts[] = {
    {CE_BREAK, 152},     // "Status   -   Break detected."
    {CE_FRAME, 153},     // "Error   -   Frame."
    {CE_OVERRUN, 154},   // "Error   -   Overrun."
    {CE_RXOVER, 155},    // "Status   -   Input buffer overrun."
    {CE_RXPARITY, 156},  // "Error   -   Parity."
    {CE_TXFULL, 157},    // "Error    -   Output buffer full."
};

}  // namespace

// serial_ is always made; ethernet_ only if a watcher is supplied, and otherwise every Ethernet
// path does nothing. Both monitors fill the same monitorItems_, and trqmon_ is also given the
// serial source.
CaptureEngine::CaptureEngine(Environment environment)
    : state_(environment.state),
      frame_(environment.frame),
      options_(environment.options),
      poster_(environment.poster),
      timers_(environment.timers),
      clock_(environment.clock),
      serial_(std::make_unique<SerialSource>(
          CaptureSourceContext{environment.state, environment.frame, environment.options, environment.poster},
          std::move(environment.makePort), std::move(environment.resolveDevice), environment.stopLimit)),
      ethernet_(environment.watcher
                    ? std::make_unique<CEthernet>(CaptureSourceContext{environment.state, environment.frame,
                                                                       environment.options, environment.poster},
                                                  *environment.watcher, environment.clock, environment.connectLimit)
                    : nullptr),
      trzmon_(environment.frame, environment.options, monitorItems_),
      trqmon_(environment.frame, environment.options, monitorItems_, *serial_, std::move(environment.portIndexOf),
              environment.hog),
      receiveBuffer_(kReceiveBufferSize),
      monitorBuffer_(kMonitorBufferSize)
{
}

CaptureEngine::~CaptureEngine()
{
    // Ends an open source before the link and both monitors are stopped.
    if (source_ && state_.connected.load())
        CloseSource();
    if (ethernet_)
        ethernet_->Disconnect();
    trzmon_.Stop();
    trqmon_.Stop();
}

void CaptureEngine::CloseSource()
{
    // Only a successful Close forgets the modem and queue values last shown, so the next source
    // shows its own values even if they are equal.
    if (source_->Close()) {
        shownModem_.reset();
        shownCounts_.reset();
    }
    source_ = nullptr;
}

void CaptureEngine::ReportProgramError(const std::string& detail)
{
    frame_.ReportError(ProgramErrorText(detail), true);
}

void CaptureEngine::ReportIfFailed(const Status& status)
{
    if (IsLineFailure(status))
        ReportProgramError(platform::StatusText(status));
}

void CaptureEngine::ReportPortFailure(const std::string& text, const Status& status)
{
    frame_.ReportError(LineStepFailureText(text, status), true);
}

std::string CaptureEngine::ConnectMenuText() const
{
    return LoadResString(IsConnected() ? ids::kDisconnect : ids::kConnect);
}

// Prefers the active capture document and otherwise opens a new one; null means neither was
// available, and then the connect step does nothing.
CTrzDoc* CaptureEngine::TakeCaptureDocument()
{
    CTrzDoc* document = frame_.GetActiveCaptureDoc();
    if (!document)
        document = frame_.NewCaptureDoc();
    return document;
}

void CaptureEngine::OnConnect()
{
    // Repeated sending ends with the connection: nothing is queued for a
    // line that is down.
    if (IsConnected())
        StopRepeatedSending();
    // A monitor ends as a monitor even when "Type" has changed meanwhile.
    const int type = options_.ConnectionType();
    const bool monitorType = type == TYPE_MONITOR || type == TYPE_INTERNAL_MONITOR || type == TYPE_EXTERNAL_MONITOR;
    // While connected, whether a monitor is set decides the kind of connection; while not
    // connected, the Type option decides.
    if (IsConnected() ? monitor_ != nullptr : monitorType) {
        ConnectMonitor();
        return;
    }
    // The link ends as a link even when "Type" has changed meanwhile.
    const bool linked = ethernet_ && ethernet_->IsOpen();
    // Like the monitor check above: the open link decides while connected, Type while not.
    if (IsConnected() ? linked : options_.ConnectionType() == TYPE_ETHERNET) {
        ConnectEthernet();
        return;
    }
    // Only the serial port is left: it connects through its source here.
    if (options_.ConnectionType() != TYPE_SERIAL)
        return;
    if (IsConnected()) {
        if (source_)
            CloseSource();
        state_.connected = false;
        if (captureDoc_)
            captureDoc_->SetConnected(false);
    } else {
        CTrzDoc* document = TakeCaptureDocument();
        if (!document)
            return;
        // connected is set before the source opens and is put back if Open or Start fails; then no
        // document is bound and the views are not refreshed.
        state_.connected = true;
        source_ = serial_.get();
        if (!source_->Open() || !source_->Start()) {
            source_ = nullptr;
            state_.connected = false;
            return;
        }
        captureDoc_ = document;
        document->SetConnected(true);
    }
    frame_.RefreshConnectionViews();
}

void CaptureEngine::ConnectMonitor()
{
    if (IsConnected()) {
        // Clears the monitor first, so the poll timer stops reading it before the drivers are
        // stopped.
        SetMonitorSource(nullptr);
        trzmon_.Stop();
        trqmon_.Stop();
        state_.connected = false;
        if (captureDoc_)
            captureDoc_->SetConnected(false);
    } else {
        CTrzDoc* document = TakeCaptureDocument();
        if (!document)
            return;
        // The connection is made only once the driver has started.
        const bool replacement = options_.ConnectionType() != TYPE_MONITOR;
        // If the driver does not start, nothing changes except that the views are refreshed.
        if (replacement ? trqmon_.Start() : trzmon_.Start()) {
            state_.connected = true;
            captureDoc_ = document;
            document->SetConnected(true);
            SetMonitorSource(replacement ? static_cast<MonitorSource*>(&trqmon_) : &trzmon_);
        }
    }
    frame_.RefreshConnectionViews();
}

void CaptureEngine::ConnectEthernet()
{
    if (!ethernet_)
        return;
    if (IsConnected()) {
        ethernet_->Disconnect();
        if (captureDoc_)
            captureDoc_->SetConnected(false);
    } else {
        CTrzDoc* document = TakeCaptureDocument();
        if (!document || !ethernet_->Open())
            return;
        state_.connected = true;
        captureDoc_ = document;
        document->SetConnected(true);
    }
    // Remembers whether the link was left open, so DropIdleClients can tell when the host has
    // ended it.
    linkShownOpen_ = ethernet_->IsOpen();
    frame_.RefreshConnectionViews();
}

void CaptureEngine::SendOverEthernet()
{
    const std::vector<std::uint8_t> message = frame_.SelectedSendData();
    if (message.empty() || !ethernet_)
        return;
    const EthernetSettings settings = options_.Ethernet();
    // Only what went out is shown as sent.
    if (!ethernet_->Send(message.data(), static_cast<std::uint32_t>(message.size()), settings.ipAddress,
                         settings.remotePort))
        return;
    // Without a capture document the sent bytes are only flagged as new data; when AddData refuses
    // them, the document is full and the capture ends.
    if (captureDoc_ && !captureDoc_->AddData(message.data(), ATTR_SENT, 0, 0, static_cast<std::int32_t>(message.size()))) {
        EndOnFullDocument();
        return;
    }
    newData_ = true;
}

void CaptureEngine::DropIdleClients()
{
    if (!ethernet_)
        return;
    // Gives the link its periodic tick; any timer message leads here.
    ethernet_->OnTick();
    // The host ended the link since the last tick.
    if (linkShownOpen_ && !ethernet_->IsOpen()) {
        linkShownOpen_ = false;
        if (captureDoc_)
            captureDoc_->SetConnected(false);
        frame_.RefreshConnectionViews();
    }
}

void CaptureEngine::Disconnect()
{
    // Toggles an open connection off through OnConnect, then empties both queues and throws away
    // anything left in them, until Get returns a length of 0.
    StopRepeatedSending();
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

int CaptureEngine::StopPortThreads()
{
    // Returns 0 when no source is open.
    return source_ ? source_->Stop() : 0;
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
    platform::mfc::AfxMessageBox(LoadResString(ids::kDocumentFull), platform::mfc::MB_ICONWARNING);
}

void CaptureEngine::EndGoneLine()
{
    // exchange both reads and clears the flag; only a serial connection that is still open is
    // ended this way.
    if (!state_.lineGone.exchange(false) || !IsConnected() || source_ != serial_.get())
        return;
    ReportProgramError(platform::StatusText(Status::FromErrno(EIO)));
    Disconnect();
    // What the threads noticed while they stopped is the same news.
    state_.lineGone = false;
}

// Takes pieces from the receive queue until it is empty; a full document ends the capture and
// leaves the rest of the queue to Disconnect.
void CaptureEngine::OnCommData()
{
    EndGoneLine();
    for (;;) {
        std::uint32_t length = 0;
        DataAttr attribute = 0;
        Timestamp time = 0;
        state_.receiveQueue.Get(receiveBuffer_.data(), kReceiveBufferSize, length, attribute, time);
        if (length == 0)
            return;
        // With an inline filter, only received bytes are passed to it; sent bytes are left out
        // here.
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
        // Set for every piece taken, even if no document or filter took it.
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
    if (options_.ConnectionType() == TYPE_ETHERNET) {
        SendOverEthernet();
        return;
    }
    if (options_.ConnectionType() != TYPE_SERIAL)
        return;
    const std::vector<std::uint8_t> message = frame_.SelectedSendData();
    if (message.empty())
        return;
    // Splits the message into pieces of at most kTransmitPieceSize bytes: with 2·k+1 bytes the
    // pieces are k, k and 1.
    for (std::size_t at = 0; at < message.size(); at += kTransmitPieceSize) {
        const auto length = static_cast<std::uint32_t>(std::min(kTransmitPieceSize, message.size() - at));
        if (inlineFilter_)
            inlineFilter_->TrzToDllSendData(message.data() + at, length);
        else
            state_.QueueTransmit(message.data() + at, length);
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

// The result tells the caller how the byte was echoed: Filter if the filter took it, Line if it
// went to the serial transmit queue, View if the caller shows it itself (also when no serial line
// is open), NotSent if Ethernet refused it.
CaptureEngine::TypedEcho CaptureEngine::SendTypedByte(std::uint8_t byte)
{
    if (inlineFilter_) {
        inlineFilter_->TrzToDllSendData(&byte, 1);
        return TypedEcho::Filter;
    }
    switch (options_.ConnectionType()) {
    case TYPE_SERIAL:
        // The writer adds what it puts on the line to the capture, as for
        // every other sent byte; a byte queued while no line is open would
        // go out at the next connection instead.
        if (!IsConnected())
            return TypedEcho::View;
        state_.QueueTransmit(&byte, 1);
        return TypedEcho::Line;
    case TYPE_ETHERNET: {
        // Only what went out is shown as sent, as for a message.
        const EthernetSettings settings = options_.Ethernet();
        return ethernet_ && ethernet_->Send(&byte, 1, settings.ipAddress, settings.remotePort) ? TypedEcho::View
                                                                                               : TypedEcho::NotSent;
    }
    default:
        return TypedEcho::View;
    }
}

bool CaptureEngine::QueueTransmitData(const std::uint8_t* bytes, std::uint32_t length)
{
    if (!IsConnected())
        return false;
    state_.QueueTransmit(bytes, length);
    return true;
}

bool CaptureEngine::AddInlineFilterData(const std::uint8_t* bytes, std::uint32_t length, DataAttr attribute,
                                        std::uint32_t timeLow, std::uint32_t timeHigh)
{
    if (!captureDoc_)
        return false;
    const bool added = captureDoc_->AddData(bytes, attribute, timeLow, timeHigh, static_cast<std::int32_t>(length));
    newData_ = true;
    // A full document is not ended here; the posted WM_BUFFER_FULL reaches OnBufferFull, which
    // ends the capture if it is still connected.
    if (!added)
        poster_.PostMessage(WM_BUFFER_FULL);
    return added;
}

bool CaptureEngine::AddMonitorRecord(const std::uint8_t* bytes, DataAttr attribute, std::uint32_t timeLow,
                                     std::uint32_t timeHigh, std::uint32_t length)
{
    // A record with length 0 and bytes present is read as NUL-terminated text.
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
    // state_ keeps the wanted level even when no source is open; with a source, a failure to set
    // it is reported.
    state_.rts = on;
    if (source_)
        ReportIfFailed(source_->SetRts(on));
}

void CaptureEngine::SetDtr(bool on)
{
    state_.dtr = on;
    if (source_)
        ReportIfFailed(source_->SetDtr(on));
}

void CaptureEngine::SetXoff(bool on)
{
    state_.xoff = on;
    if (source_)
        ReportIfFailed(source_->SetXoff(on));
}

void CaptureEngine::StartBreak(std::chrono::milliseconds period)
{
    state_.breakOn = true;
    if (source_)
        ReportIfFailed(source_->SetBreak(true));
    // TIMER_BREAK clears the break after period; the break is set before the timer starts.
    timers_.SetTimer(TIMER_BREAK, period);
}

void CaptureEngine::StartRepeatedSending()
{
    repeating_ = true;
    // repeatPeriod_ is the period the timer was last set to, so OnTimer can tell when repeatTime
    // has changed.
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
    // A new source starts out not failing, so its first read error gets its own message box.
    monitorFailing_ = false;
}

void CaptureEngine::DocumentClosing(CTrzDoc& document)
{
    if (captureDoc_ != &document)
        return;
    // The capture ends with its document, however the document goes: the
    // line is let go rather than read on into no document.
    if (IsConnected())
        Disconnect();
    captureDoc_ = nullptr;
}

void CaptureEngine::OnTimer(unsigned id)
{
    // Runs on every timer, whatever its id.
    DropIdleClients();
    switch (id) {
    case TIMER_REPEAT_SEND:
        // A change of repeat time takes effect when the timer next fires: set at 1000 ms and
        // changed to 250, the next fire resets the timer to 250 ms.
        if (state_.repeatTime != repeatPeriod_)
            timers_.SetTimer(TIMER_REPEAT_SEND, std::chrono::milliseconds(state_.repeatTime));
        SendSelectedData();
        repeatPeriod_ = state_.repeatTime;
        break;
    case TIMER_POLL:
        // Terminal mode is turned off once no connection is open.
        if (!IsConnected())
            state_.terminalMode = false;
        if (monitor_)
            ReadMonitor();
        // All additions since the last tick reach the views in one update.
        if (newData_) {
            if (captureDoc_)
                frame_.UpdateCaptureViews(*captureDoc_, CTrzDoc::HINT_NEW_DATA);
            newData_ = false;
        }
        PollLineStatus();
        EndGoneLine();
        break;
    case TIMER_BREAK: {
        state_.breakOn = false;
        if (source_) {
            const Status s = source_->SetBreak(false);
            if (IsLineFailure(s))
                ReportPortFailure(LoadResString(kStrClearingBreak), s);
        }
        frame_.RefreshControlPane();
        // The break timer fires only once.
        timers_.KillTimer(TIMER_BREAK);
        break;
    }
    default:
        break;
    }
}

void CaptureEngine::ReadMonitor()
{
    // Keeps reading until a read returns nothing or the read budget is used up.
    const auto start = clock_.Now();
    for (;;) {
        std::size_t length = 0;
        int error = 0;
        if (!monitor_->Read(monitorBuffer_, length, error)) {
            // The driver's host has gone (ended or restarted) and its
            // monitoring with it: the connection ends as one whose line went
            // away does, and the stop says so in the Status/Error list.
            if (error == EPIPE) {
                // EPIPE ends the connection; any other error stops reading for this tick, and the
                // next tick tries again.
                Disconnect();
                return;
            }
            // One box for a driver that stays unreadable, not one per tick.
            if (!monitorFailing_)
                platform::mfc::AfxMessageBox("Couldn't access device driver.\n" +
                                                 SystemErrorText(static_cast<std::uint32_t>(error)),
                                             platform::mfc::MB_ICONERROR);
            monitorFailing_ = true;
            return;
        }
        // A good read re-arms the error box for a later failure.
        monitorFailing_ = false;
        if (length == 0)
            return;
        monitor_->Decode(monitorBuffer_.data(), length);
        if (IsConnected() && captureDoc_)
            newData_ = true;
        if (clock_.Now() - start > kMonitorReadBudget)
            return;
    }
}

void CaptureEngine::PollLineStatus()
{
    if (!source_)
        return;
    const auto modem = source_->GetModemLines();
    if (modem.ok()) {
        // Shown only on the first read or when the values have changed.
        if (!shownModem_ || !(*shownModem_ == modem.value())) {
            frame_.ShowModemStatus(modem.value());
            shownModem_ = modem.value();
        }
    } else if (IsLineGone(modem.status())) {
        // The line is not ended here; EndGoneLine, called right after in the poll tick, ends it.
        state_.lineGone = true;
    } else {
        ReportIfFailed(modem.status());
    }
    const auto counts = source_->GetQueueCounts();
    if (counts.ok()) {
        const auto& c = counts.value();
        if (!shownCounts_ || !(*shownCounts_ == c)) {
            frame_.ShowQueueCounts(c);
            shownCounts_ = c;
        }
    } else if (IsLineGone(counts.status())) {
        state_.lineGone = true;
    } else {
        ReportIfFailed(counts.status());
    }
    // The source's new errors are merged into the shared bits; each set bit is reported once in
    // table order and then cleared, so CE_FRAME and CE_OVERRUN together give the frame error first
    // and then the overrun.
    state_.lineErrors.fetch_or(source_->TakeLineErrors());
    for (const auto& entry : kLineErrorTexts) {
        if (state_.lineErrors.load() & entry.bit) {
            frame_.ReportError(LoadResString(entry.text), true);
            state_.lineErrors.fetch_and(~entry.bit);
        }
    }
}

}  // namespace analyzer
