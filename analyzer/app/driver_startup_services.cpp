#include "analyzer/app/driver_startup_services.h"

#include "analyzer/common/tsc_clock.h"
#include "platform/clock/clock.h"
#include "platform/paths/program_dir.h"

namespace analyzer {

DriverStartupServices::DriverStartupServices(platform::settings::Store& store, std::string driversFolder,
                                             std::string runtimeFolder)
    : store_(store),
      services_(store, driversFolder, std::move(runtimeFolder), platform::SystemClock::Instance()),
      control_(store, services_, driversFolder)
{
    portMap_.fill(kNoPort);
}

bool DriverStartupServices::InstallMonitorDriver()
{
    return Succeeded(control_.InstallMonitorDriver());
}

bool DriverStartupServices::InstallReplacementDriver()
{
    return Succeeded(control_.InstallSerialReplacementDriver());
}

bool DriverStartupServices::UninstallDrivers()
{
    const bool monitorRemoved = Succeeded(control_.RemoveMonitorDriver());
    const bool hasSerialService = store_.Open(platform::settings::Hive::LocalMachine, kSerialServiceKey).ok();
    const bool serialRestored = Succeeded(control_.RemoveSerialReplacementDriver()) || !hasSerialService;
    return monitorRemoved && serialRestored;
}

void DriverStartupServices::BuildSerialPortTable()
{
    portMap_ = control_.BuildComPortMap();
}

MonitorDevices DriverStartupServices::OpenMonitorDevices()
{
    trzmon_ = platform::devices::Device::Open("TrzMon");
    trqmon_ = platform::devices::Device::Open("TrqMon");
    return {trzmon_.valid(), trqmon_.valid()};
}

void DriverStartupServices::CloseMonitorDevices()
{
    trzmon_.Close();
    trqmon_.Close();
}

std::uint64_t DriverStartupServices::MeasureProcessorClock()
{
    return MeasureCpuFrequency(SystemTickCounters::Instance());
}

std::optional<std::vector<AdapterInfoText>> DriverStartupServices::ReadNetworkAdapters()
{
    const auto dir = platform::paths::ProgramDir();
    if (!dir.ok())
        return std::nullopt;
    return analyzer::ReadNetworkAdapters(dir.value() + "/" + kMibAgentFile);
}

}  // namespace analyzer
