#pragma once
// The ports the "Port" options offer, the monitor types included: a monitor
// driver's port is offered when the driver starts watching it (and is
// stopped again at once), which its host allows only for a port it has
// published; a replacement-driver index is offered under the COM number the
// port map gives it.
#include "analyzer/app/monitor_driver_control.h"
#include "analyzer/app/startup_services.h"
#include "analyzer/options/serial_port_probe.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace analyzer {

// One device control to a driver's control device; answers the driver's
// status (0 for success).
using MonitorDeviceControl = std::function<std::uint32_t(std::uint32_t code, const void* input, std::uint32_t length)>;

class DriverPortProbe : public SerialPortProbe {
public:
    // An empty control stands for a device that is not open.
    DriverPortProbe(ComPortMap portMap, MonitorDeviceControl trzmon, MonitorDeviceControl trqmon);

    // Opens the control devices that were open at start-up for the probe's
    // own use.
    static std::unique_ptr<DriverPortProbe> Open(const MonitorDevices& devices, const ComPortMap& portMap);

    // The drivers have one monitoring switch for every user: a probe's start
    // and stop would move a running capture's port and end it. While
    // `capturing` answers true nothing is sent and no monitor port is offered.
    void SetCapturing(std::function<bool()> capturing) { capturing_ = std::move(capturing); }
    // The control devices as they are open now (after a driver was installed
    // or removed from the Device Drivers tab).
    void Reopen(const MonitorDevices& devices);

    bool IsTrzmonOpen() override { return static_cast<bool>(trzmon_); }
    bool IsTrqmonOpen() override { return static_cast<bool>(trqmon_); }
    bool ProbeTrzmonPort(int port) override;
    bool ProbeTrqmonIndex(int index) override;
    std::optional<int> ComNumberOfIndex(int index) override;

private:
    static bool StartAndStop(const MonitorDeviceControl& control, const void* input, std::uint32_t length);

    bool Capturing() const { return capturing_ && capturing_(); }

    ComPortMap portMap_;
    std::function<bool()> capturing_;
    MonitorDeviceControl trzmon_;
    MonitorDeviceControl trqmon_;
};

// The port map as the start-up services hold it, rebuilt from their
// COM-number-to-index answers.
ComPortMap PortMapOf(const StartupServices& services);

}  // namespace analyzer
