/*
 * Owns the serial port of a capture and its worker threads. Open resolves the "Port" name to a
 * device, opens it and applies the saved options; Start then runs the PortThreads reader and
 * writer on it and closes the port again if they cannot start. CloseSerialPort stops the threads
 * before it lowers DTR, restores the saved timeouts, purges and closes. The port sits in a
 * shared_ptr whose deleter closes it, so a thread that outlives a stop keeps it open until it
 * ends. Without a port, the line setters and queries answer NotOpen, and TakeLineErrors answers 0.
 */
#include "analyzer/capture/serial_source.h"

#include "analyzer/common/string_table.h"

namespace analyzer {

using platform::serial::Port;
using platform::Status;

namespace {

constexpr int kStrClearingDtr = 147;
constexpr int kStrCanNotOpenPort = 158;

// Option values 1 to 4 pick Odd, Even, Mark and Space; 0 and any other value give None.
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

// Any value other than the four RTS and DTR functions gives InvalidArgument, which TestCable
// treats as a failed step.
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
    // Example: CTS and DCD up with DSR and RI down give MS_CTS_ON | MS_RLSD_ON.
    return (lines.cts ? MS_CTS_ON : 0) | (lines.dsr ? MS_DSR_ON : 0) | (lines.ri ? MS_RING_ON : 0) |
           (lines.dcd ? MS_RLSD_ON : 0);
}

// True only when the masked input is up after the first escape and down after the second; for
// example SETDTR, CLRDTR and MS_DSR_ON pass when DSR follows DTR up and down. Any failed escape or
// line read gives false, and the line is left as the last escape set it.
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

SerialSource::SerialSource(CaptureSourceContext context, PortFactory makePort, DeviceResolver resolveDevice,
                           std::chrono::milliseconds stopLimit)
    : state_(context.state),
      frame_(context.frame),
      options_(context.options),
      makePort_(std::move(makePort)),
      resolveDevice_(std::move(resolveDevice)),
      stopLimit_(stopLimit),
      threads_(context.state, context.poster,
               [&frame = context.frame](const std::string& text) { frame.ReportError(text, true); })
{
}

void SerialSource::ReportProgramError(const std::string& detail)
{
    frame_.ReportError(ProgramErrorText(detail), true);
}

bool SerialSource::Open()
{
    // Opens with the saved settings, flow control and control lines included.
    return OpenSerialPort(port_, options_.PortName(), true);
}

bool SerialSource::Start()
{
    if (StartPortThreads())
        return true;
    // Left open, the port would refuse every later connect.
    if (port_) {
        port_->close();
        port_.reset();
    }
    return false;
}

bool SerialSource::OpenSerialPort(std::shared_ptr<Port>& port, const std::string& portName, bool useSettings)
{
    std::string device;
    if (!resolveDevice_(portName, device)) {
        // The same text covers a name that resolves to no device and a device that fails to open.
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
    // Whoever lets go of the port last closes it: the source, or a worker
    // thread that was slow to leave.
    port = std::shared_ptr<Port>(port.get(), [keep = port](Port* p) { p->close(); });
    // Kept so that CloseSerialPort can put them back.
    savedTimeouts_ = port->timeouts();
    if (!ConfigureSerialPort(*port, useSettings)) {
        port->close();
        port.reset();
        return false;
    }
    if (useSettings) {
        const SerialPortOptions o = options_.SerialPort();
        // These mirror the options for the control pane: RTS counts as on for rtsControl 1 to 3,
        // DTR for dtrControl 1 or 2.
        state_.rts = o.rtsControl >= 1 && o.rtsControl <= 3;
        state_.dtr = o.dtrControl == 1 || o.dtrControl == 2;
        frame_.RefreshControlPane();
    }
    return true;
}

bool SerialSource::ConfigureSerialPort(Port& port, bool useSettings)
{
    // Starts from the port's current settings, so fields set nowhere here keep the values the port
    // already had.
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
        // Hardware flow control is on when CTS governs output or rtsControl is 2.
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
    // Only a status that IsLineFailure counts ends the configuration; any other result of applying
    // lets it go on.
    if (IsLineFailure(applied)) {
        ReportProgramError(platform::StatusText(applied));
        return false;
    }
    // Without settings the port only listens: both control lines are off,
    // as their disabled controls leave them.
    const Status dtr = port.setDtr(useSettings && (o.dtrControl == 1 || o.dtrControl == 2));
    const Status rts = port.setRts(useSettings && (o.rtsControl == 1 || o.rtsControl == 2));
    // Both lines are driven before either result is looked at, so a DTR failure still leaves RTS
    // set.
    for (const Status& line : {dtr, rts}) {
        if (IsLineFailure(line)) {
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

bool SerialSource::StartPortThreads()
{
    return port_ && threads_.Start(port_);
}

int SerialSource::StopPortThreads()
{
    return threads_.Stop(stopLimit_);
}

bool SerialSource::CloseSerialPort()
{
    if (!port_)
        return false;
    // A nonzero result means a thread did not leave within stopLimit_; the port is then not
    // touched further.
    if (StopPortThreads() != 0) {
        ReportProgramError("32");
        // A thread that did not leave still uses the port: it is closed
        // when that thread ends, never under it.
        port_.reset();
        return false;
    }
    // A line that is gone fails every step; that was told already.
    const Status dtr = port_->setDtr(false);
    if (IsLineFailure(dtr) && !IsLineGone(dtr))
        frame_.ReportError(LineStepFailureText(LoadResString(kStrClearingDtr), dtr), true);
    port_->setTimeouts(savedTimeouts_);
    // Bytes still queued in either direction are thrown away before the close.
    const Status purged = port_->purge(platform::serial::Purge::Both);
    if (IsLineFailure(purged) && !IsLineGone(purged))
        ReportProgramError(platform::StatusText(purged));
    port_->close();
    port_.reset();
    return true;
}

Status SerialSource::SetRts(bool on)
{
    // Each line setter answers NotOpen, touching nothing, when no port is open.
    return port_ ? port_->setRts(on) : Status::NotOpen();
}

Status SerialSource::SetDtr(bool on)
{
    return port_ ? port_->setDtr(on) : Status::NotOpen();
}

Status SerialSource::SetXoff(bool on)
{
    return port_ ? port_->setXoff(on) : Status::NotOpen();
}

Status SerialSource::SetBreak(bool on)
{
    return port_ ? port_->setBreak(on) : Status::NotOpen();
}

platform::Result<platform::serial::ModemLines> SerialSource::GetModemLines() const
{
    if (!port_)
        return Status::NotOpen();
    return port_->modemLines();
}

platform::Result<platform::serial::QueueCounts> SerialSource::GetQueueCounts() const
{
    if (!port_)
        return Status::NotOpen();
    return port_->queueCounts();
}

// The port's line errors as CE_ bits; 0 without a port or when the query fails, so a failure looks
// like no errors.
std::uint32_t SerialSource::TakeLineErrors()
{
    if (!port_)
        return 0;
    const auto errors = port_->lineErrors();
    return errors.ok() ? LineErrorBits(errors.value()) : 0;
}

}  // namespace analyzer
