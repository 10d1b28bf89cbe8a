#pragma once
// The start-up steps of the monitor drivers on this system: the command-line
// words through the service database of the machine hive, the serial port
// map and the control devices.
#include "analyzer/app/monitor_driver_control.h"
#include "analyzer/app/startup_services.h"
#include "platform/devices/device.h"

#include <memory>

namespace analyzer {

class DriverStartupServices : public StartupServices {
public:
    DriverStartupServices(platform::settings::Store& store, std::string driversFolder, std::string runtimeFolder);

    bool InstallMonitorDriver() override;
    bool UninstallDrivers() override;
    void BuildSerialPortTable() override;
    MonitorDevices OpenMonitorDevices() override;
    void CloseMonitorDevices() override;
    // Time-stamp counter ticks per second, measured once over 20 ms.
    std::uint64_t MeasureProcessorClock() override;

    const ComPortMap& PortMap() const { return portMap_; }

private:
    platform::devices::ServiceManager services_;
    MonitorDriverControl control_;
    ComPortMap portMap_{};
    platform::devices::Device trzmon_;
};

}  // namespace analyzer
