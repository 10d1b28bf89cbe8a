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

    // The stand-in of the replacement serial driver ships beside the
    // monitor driver, so this system takes it whatever its version.
    bool TakesReplacementDriver(const SystemVersion&) override { return true; }
    bool InstallMonitorDriver() override;
    bool InstallReplacementDriver() override;
    // Removes the monitor driver and points the serial service back at the
    // standard driver; true when both worked (a machine without a serial
    // service has nothing to point back).
    bool UninstallDrivers() override;
    std::string DriverWordFailure() const override;
    void BuildSerialPortTable() override;
    int ComNumberToIndex(int com) const override { return analyzer::ComNumberToIndex(portMap_, com); }
    MonitorDevices OpenMonitorDevices() override;
    void CloseMonitorDevices() override;
    // Time-stamp counter ticks per second, measured once over 20 ms.
    std::uint64_t MeasureProcessorClock() override;
    // Through the MIB-II agent in the program's folder.
    std::optional<std::vector<AdapterInfoText>> ReadNetworkAdapters() override;

    MonitorDriverControl* DriverControl() override { return &control_; }

    const ComPortMap& PortMap() const { return portMap_; }

private:
    // The message of the last driver word; 0 when it was done. With the
    // reason the system gave, when there is one.
    int lastMessage_ = 0;
    std::string lastReason_;
    platform::settings::Store& store_;
    platform::devices::ServiceManager services_;
    MonitorDriverControl control_;
    ComPortMap portMap_{};
    platform::devices::Device trzmon_;
    platform::devices::Device trqmon_;
};

}  // namespace analyzer
