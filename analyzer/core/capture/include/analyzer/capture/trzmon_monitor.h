#pragma once
// Monitoring through trzmon ("Type" 2 "Serial monitor"): starts and stops
// the driver on the port of the option "Port" through its control device,
// reads its records on the engine's poll and decodes them into items.
#include "analyzer/capture/capture_frame.h"
#include "analyzer/capture/capture_options.h"
#include "analyzer/capture/monitor_decoders.h"
#include "platform/devices/device.h"

#include <string>

namespace analyzer {

// "Cannot start monitor for %s." with the port name.
std::string CannotStartMonitorText(const std::string& portName);
// The COM number after the first three characters of a port name; 0 when
// there is none.
unsigned MonitorPortNumber(const std::string& name);
// One IOCTL_MONITOR_READ of a driver's control device into buffer; a host
// that has gone (ended or restarted) fails it with EPIPE.
bool ReadMonitorDevice(platform::devices::Device& device, std::vector<std::uint8_t>& buffer, std::size_t& length,
                       int& error);
// IOCTL_MONITOR_STOP to a driver's control device. A host that has gone
// took its monitoring with it: that is said once in the Status/Error list,
// as a line that went away is; a stop the driver refuses shows "Unexpected
// error occured". The monitor counts as stopped either way.
void StopMonitorDevice(platform::devices::Device& device, CaptureFrame& frame);

class TrzMonMonitor final : public MonitorSource {
public:
    TrzMonMonitor(CaptureFrame& frame, const CaptureOptions& options, MonitorItemSink& sink);

    // Starts monitoring the port of "Port"; false, with the reason in the
    // Status/Error list, when the port is not one of COM1 to COM32, the
    // host is not running or does not publish the port.
    bool Start();
    // Ends monitoring (StopMonitorDevice).
    void Stop();
    bool IsMonitoring() const { return monitoring_; }

    bool Read(std::vector<std::uint8_t>& buffer, std::size_t& length, int& error) override;
    void Decode(const std::uint8_t* bytes, std::size_t length) override;

private:
    CaptureFrame& frame_;
    const CaptureOptions& options_;
    MonitorItemSink& sink_;
    platform::devices::Device device_;
    bool monitoring_ = false;
};

}  // namespace analyzer
