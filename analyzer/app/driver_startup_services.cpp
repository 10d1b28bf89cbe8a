#include "analyzer/app/driver_startup_services.h"

#include "analyzer/common/tsc_clock.h"
#include "platform/clock/clock.h"

namespace analyzer {

DriverStartupServices::DriverStartupServices(platform::settings::Store& store, std::string driversFolder,
                                             std::string runtimeFolder)
    : services_(store, driversFolder, std::move(runtimeFolder), platform::SystemClock::Instance()),
      control_(store, services_, driversFolder)
{
    portMap_.fill(kNoPort);
}

bool DriverStartupServices::InstallMonitorDriver()
{
    return Succeeded(control_.InstallMonitorDriver());
}

bool DriverStartupServices::UninstallDrivers()
{
    // The replacement serial driver is never installed on this system: only
    // the monitor driver is removed.
    return Succeeded(control_.RemoveMonitorDriver());
}

void DriverStartupServices::BuildSerialPortTable()
{
    portMap_ = control_.BuildComPortMap();
}

MonitorDevices DriverStartupServices::OpenMonitorDevices()
{
    trzmon_ = platform::devices::Device::Open("TrzMon");
    return {trzmon_.valid(), false};
}

void DriverStartupServices::CloseMonitorDevices()
{
    trzmon_.Close();
}

std::uint64_t DriverStartupServices::MeasureProcessorClock()
{
    return MeasureCpuFrequency(SystemTickCounters::Instance());
}

}  // namespace analyzer
