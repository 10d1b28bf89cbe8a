/*
 * Holds the shared helpers for the monitor control devices and the TrzMon monitor.
 * MonitorPortNumber parses a port name, and CannotStartMonitorText builds the start-failure
 * message. TrzMonMonitor::Start checks the port number, opens the "TrzMon" device if needed and
 * sends the number in a start request. If the link is found broken, it reopens the device and asks
 * once more. StopMonitorDevice and ReadMonitorDevice take the device as an argument, so
 * TrqMonMonitor uses them with its own device too.
 */
#include "analyzer/capture/trzmon_monitor.h"

#include "analyzer/capture/capture_source.h"
#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "platform/mfc/dialogs.h"

#include <cerrno>

namespace analyzer {

namespace {

constexpr int kStrCannotStartMonitor = 259;
constexpr int kStrInvalidPort = 260;

}  // namespace

// Parses the digits after the first three characters of a name four to six characters long.
// "COM12" gives 12. "COM", "COM1A" and "COM0" all give 0, so a zero port cannot be told apart from
// an invalid name.
unsigned MonitorPortNumber(const std::string& name)
{
    if (name.size() <= 3 || name.size() > 6)
        return 0;
    unsigned n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + static_cast<unsigned>(name[i] - '0');
    }
    return n;
}

std::string CannotStartMonitorText(const std::string& portName)
{
    std::string text = LoadResString(kStrCannotStartMonitor);
    // Only the first "%s" is replaced. A message without one is returned unchanged.
    const auto at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, portName);
    return text;
}

TrzMonMonitor::TrzMonMonitor(CaptureFrame& frame, const CaptureOptions& options, MonitorItemSink& sink)
    : frame_(frame), options_(options), sink_(sink)
{
}

bool TrzMonMonitor::Start()
{
    const std::string port = options_.PortName();
    const unsigned n = MonitorPortNumber(port);
    // Only ports 1 through 32 are accepted by this device.
    if (n == 0 || n > 32) {
        frame_.ReportError(port + LoadResString(kStrInvalidPort), true);
        return false;
    }
    // The host may have been started or restarted since the last
    // connection: the control device is opened again when it is not open.
    if (!device_.valid())
        device_ = platform::devices::Device::Open("TrzMon");
    const std::uint32_t input = n;
    auto startOn = [&] {
        return device_.DeviceIoControl(trzmon::IOCTL_MONITOR_START, &input, sizeof input, nullptr, 0).status;
    };
    // A closed device counts as a broken link here, so the reopen below also covers a device that
    // was never opened.
    std::uint32_t started = device_.valid() ? startOn() : platform::devices::kStatusPipeBroken;
    // A connection to a host that has since ended (or been restarted) is
    // broken: open the device again and ask once more.
    if (started == platform::devices::kStatusPipeBroken) {
        device_ = platform::devices::Device::Open("TrzMon");
        if (device_.valid())
            started = startOn();
    }
    if (!device_.valid() || started != 0) {
        frame_.ReportError(CannotStartMonitorText(port), true);
        return false;
    }
    monitoring_ = true;
    return true;
}

void TrzMonMonitor::Stop()
{
    if (!monitoring_)
        return;
    monitoring_ = false;
    StopMonitorDevice(device_, frame_);
}

void StopMonitorDevice(platform::devices::Device& device, CaptureFrame& frame)
{
    // A closed device is one whose host was found gone by an earlier call.
    const std::uint32_t status = device.DeviceIoControl(trzmon::IOCTL_MONITOR_STOP, nullptr, 0, nullptr, 0).status;
    // A broken link is reported through the frame with the EPIPE text. Any other nonzero status
    // only shows a message box.
    if (status == platform::devices::kStatusPipeBroken)
        frame.ReportError(ProgramErrorText("Couldn't access device driver. " + SystemErrorText(EPIPE)), true);
    else if (status != 0)
        platform::mfc::AfxMessageBox("Unexpected error occured", platform::mfc::MB_ICONERROR);
}

bool ReadMonitorDevice(platform::devices::Device& device, std::vector<std::uint8_t>& buffer, std::size_t& length,
                       int& error)
{
    // Length is set to zero first, so callers see no data on every failure path. The buffer is
    // grown to the read size but never shrunk.
    length = 0;
    if (buffer.size() < trzmon::MONITOR_READ_BUFFER_SIZE)
        buffer.resize(trzmon::MONITOR_READ_BUFFER_SIZE);
    if (!device.valid()) {
        error = EPIPE;
        return false;
    }
    const auto result = device.DeviceIoControl(trzmon::IOCTL_MONITOR_READ, nullptr, 0, buffer.data(),
                                               static_cast<std::uint32_t>(buffer.size()));
    if (result.status != 0) {
        // Device statuses become errno values: a broken link gives EPIPE and anything else gives
        // EIO.
        error = result.status == platform::devices::kStatusPipeBroken ? EPIPE : EIO;
        return false;
    }
    // The device's information field is the number of bytes it wrote into the buffer.
    length = result.information;
    return true;
}

bool TrzMonMonitor::Read(std::vector<std::uint8_t>& buffer, std::size_t& length, int& error)
{
    return ReadMonitorDevice(device_, buffer, length, error);
}

void TrzMonMonitor::Decode(const std::uint8_t* bytes, std::size_t length)
{
    MonitorDecodeSettings settings;
    settings.monitor = options_.MonitorForm();
    settings.portName = options_.PortName();
    DecodeTrzMonRecords(settings, sink_, bytes, length);
}

}  // namespace analyzer
