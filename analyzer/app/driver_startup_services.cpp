/*
 * Runs the command-line driver words and the start-up steps through a MonitorDriverControl over
 * the machine's service manager, remembering the last message and failure reason for
 * DriverWordFailure. It also holds the serial port map and keeps the two control devices opened at
 * start-up.
 */
#include "analyzer/app/driver_startup_services.h"

#include "analyzer/common/string_table.h"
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
    // Every index has no COM number until BuildSerialPortTable fills the map.
    portMap_.fill(kNoPort);
}

bool DriverStartupServices::InstallMonitorDriver()
{
    lastMessage_ = control_.InstallMonitorDriver();
    lastReason_ = control_.LastFailureReason();
    return Succeeded(lastMessage_);
}

bool DriverStartupServices::InstallReplacementDriver()
{
    lastMessage_ = control_.InstallSerialReplacementDriver();
    // This install gives no reason, so a reason left by an earlier word is cleared.
    lastReason_.clear();
    return Succeeded(lastMessage_);
}

bool DriverStartupServices::UninstallDrivers()
{
    const int monitor = control_.RemoveMonitorDriver();
    lastReason_ = Succeeded(monitor) ? std::string() : control_.LastFailureReason();
    // The serial service is pointed back only when its key opens; otherwise serial stays 0, which
    // counts as success.
    const bool hasSerialService = store_.Open(platform::settings::Hive::LocalMachine, kSerialServiceKey).ok();
    const int serial = hasSerialService ? control_.RemoveSerialReplacementDriver() : 0;
    // A monitor failure is reported ahead of the serial result; when the monitor removal worked,
    // the serial message is kept, kStrRestartMachine included.
    lastMessage_ = !Succeeded(monitor) ? monitor : serial;
    return Succeeded(monitor) && Succeeded(serial);
}

std::string DriverStartupServices::DriverWordFailure() const
{
    // kStrRestartMachine counts as success, so that message yields an empty text.
    if (Succeeded(lastMessage_))
        return {};
    return LoadResString(lastMessage_) + (lastReason_.empty() ? std::string() : " " + lastReason_);
}

void DriverStartupServices::BuildSerialPortTable()
{
    portMap_ = control_.BuildComPortMap();
}

MonitorDevices DriverStartupServices::OpenMonitorDevices()
{
    trzmon_ = platform::devices::Device::Open("TrzMon");
    trqmon_ = platform::devices::Device::Open("TrqMon");
    // Each flag says whether that device opened; the handles stay open in the members until
    // CloseMonitorDevices.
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
