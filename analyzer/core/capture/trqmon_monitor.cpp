/*
 * Runs a capture through the TrqMon control device for internal or external monitor connections.
 * Start starts the hog thread when one is given. For an external connection it also opens both
 * serial ports and probes the cable to set portSwap_. It then turns the port names into index
 * bytes and sends them in the start request, undoing every earlier step if any step fails. Read
 * pulls raw records through the shared device helper. Decode hands the options, portSwap_,
 * tscRate_ and the clockBase_ set by Start to the pair decoder for external connections and to the
 * single-port decoder otherwise. Stop sends the device stop only after a successful Start.
 */
#include "analyzer/capture/trqmon_monitor.h"

#include "analyzer/capture/trzmon_monitor.h"
#include "analyzer/common/string_table.h"
#include "platform/mfc/dialogs.h"

namespace analyzer {

namespace {

constexpr int kStrInvalidPort = 260;
constexpr int kNoIndex = 256;

}  // namespace

TrqMonMonitor::TrqMonMonitor(CaptureFrame& frame, const CaptureOptions& options, MonitorItemSink& sink,
                             SerialSource& ports, PortIndexer indexOf, HogThread* hog)
    : frame_(frame), options_(options), sink_(sink), ports_(ports), indexOf_(std::move(indexOf)), hog_(hog)
{
}

// Gives a one-based index byte for a port name: the indexer's answer for the number in the name,
// clamped so any result outside 0..255 counts as 255, then plus one. For example, "COM3" gives 3,
// and if the indexer returns 2 the result is 3. A name with no number, a missing indexer or a
// result of -1 all give 256 (kNoIndex).
int TrqMonMonitor::IndexOf(const std::string& portName) const
{
    const unsigned n = MonitorPortNumber(portName);
    const int index = n != 0 && indexOf_ ? indexOf_(static_cast<int>(n)) : 255;
    return (index < 0 || index > 255 ? 255 : index) + 1;
}

void TrqMonMonitor::StopHog()
{
    if (hog_)
        hog_->Stop();
}

void TrqMonMonitor::ClosePorts()
{
    first_.reset();
    second_.reset();
}

bool TrqMonMonitor::OpenExternalPorts()
{
    const std::string port = options_.PortName();
    const std::string port2 = options_.SecondPortName();
    if (port == port2) {
        platform::mfc::AfxMessageBox("There is no meaning in using the same port in both !!!");
        return false;
    }
    // If the first port fails to open, the second is never tried, and ClosePorts releases
    // whichever port did open.
    if (!ports_.OpenSerialPort(first_, port, false) || !ports_.OpenSerialPort(second_, port2, false)) {
        ClosePorts();
        return false;
    }
    // The cable loops each port's DTR or RTS back to the other port's ring
    // indicator; which one answers tells which port hears which unit.
    const bool a = TestCable(*first_, SETDTR, CLRDTR, MS_RING_ON);
    const bool b = TestCable(*first_, SETRTS, CLRRTS, MS_RING_ON);
    const bool c = TestCable(*second_, SETDTR, CLRDTR, MS_RING_ON);
    const bool d = TestCable(*second_, SETRTS, CLRRTS, MS_RING_ON);
    // The cable is accepted only when DTR and RTS give different answers on each port and the two
    // ports answer on different lines. For example, a=true, b=false, c=false, d=true passes and
    // sets portSwap_ to true.
    if (b != a && d != c && c != a) {
        portSwap_ = a;
        return true;
    }
    if (platform::mfc::AfxMessageBox("Cable not detected, continue ?",
                                     platform::mfc::MB_YESNO | platform::mfc::MB_ICONQUESTION |
                                         platform::mfc::MB_DEFBUTTON2) != platform::mfc::IDYES) {
        ClosePorts();
        return false;
    }
    // When the user continues without a detected cable, decoding assumes the swapped order.
    portSwap_ = true;
    return true;
}

bool TrqMonMonitor::SelectPorts(std::uint8_t (&select)[4])
{
    const std::string port = options_.PortName();
    const int first = IndexOf(port);
    // An internal connection sends the same index twice.
    const int second = options_.ConnectionType() == TYPE_EXTERNAL_MONITOR ? IndexOf(options_.SecondPortName()) : first;
    if (first == kNoIndex || second == kNoIndex) {
        frame_.ReportError(port + LoadResString(kStrInvalidPort), true);
        return false;
    }
    select[0] = static_cast<std::uint8_t>(first);
    select[1] = static_cast<std::uint8_t>(second);
    return true;
}

bool TrqMonMonitor::Start()
{
    const int type = options_.ConnectionType();
    if (type != TYPE_INTERNAL_MONITOR && type != TYPE_EXTERNAL_MONITOR)
        return false;
    if (hog_)
        hog_->Start(options_.Timestamps(), tscRate_);
    // Cleared on every start, so an internal connection never decodes with a swap left over from
    // an earlier external run.
    portSwap_ = false;
    std::uint8_t select[4] = {0, 0, 0, 0};
    // Because of short-circuit evaluation, the ports are opened before any index is looked up. An
    // external open failure skips SelectPorts.
    if ((type == TYPE_EXTERNAL_MONITOR && !OpenExternalPorts()) || !SelectPorts(select)) {
        ClosePorts();
        StopHog();
        return false;
    }
    // The stand-in may have been started since the program began.
    if (!device_.valid())
        device_ = platform::devices::Device::Open("TrqMon");
    if (!device_.valid() ||
        device_.DeviceIoControl(trzmon::IOCTL_MONITOR_START, select, sizeof select, nullptr, 0).status != 0) {
        std::string ports = options_.PortName();
        if (type == TYPE_EXTERNAL_MONITOR)
            ports += "/" + options_.SecondPortName();
        frame_.ReportError(CannotStartMonitorText(ports), true);
        ClosePorts();
        StopHog();
        return false;
    }
    // The line state is cleared only after the device has accepted the start, so a failed start
    // leaves the previous lines alone.
    lines_.Reset();
    // The stand-in stamps its records with the processor's counter: the
    // base pairs that counter with the time of day.
    clockBase_ = CurrentCounterClockBase(SystemTickCounters::Instance(), tscRate_);
    monitoring_ = true;
    return true;
}

void TrqMonMonitor::Stop()
{
    // The hog is stopped even when no monitoring is active. The device stop is sent once for each
    // successful Start.
    StopHog();
    if (!monitoring_)
        return;
    monitoring_ = false;
    ClosePorts();
    StopMonitorDevice(device_, frame_);
}

bool TrqMonMonitor::Read(std::vector<std::uint8_t>& buffer, std::size_t& length, int& error)
{
    return ReadMonitorDevice(device_, buffer, length, error);
}

void TrqMonMonitor::Decode(const std::uint8_t* bytes, std::size_t length)
{
    MonitorDecodeSettings settings;
    settings.monitor = options_.MonitorForm();
    settings.timestamps = options_.Timestamps();
    settings.portName = options_.PortName();
    settings.portSwap = portSwap_;
    settings.tscRate = tscRate_;
    settings.clockBase = clockBase_;
    if (options_.ConnectionType() == TYPE_EXTERNAL_MONITOR)
        DecodeTrqMonPairRecords(settings, lines_, sink_, bytes, length);
    else
        DecodeTrqMonRecords(settings, lines_, sink_, bytes, length);
}

}  // namespace analyzer
