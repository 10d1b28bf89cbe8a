#pragma once
// The steps of the analyzer's start and end that belong to other components
// of the program: driver control, the network adapters, the processor
// clock, the plug-in search and the user guide's place. Each default but
// the plug-in search and the guide does nothing and answers "nothing
// there"; the program's own services (DriverStartupServices) do the real
// work.
#include "analyzer/plugins/filter_catalog.h"
#include "analyzer/sysinfo/network_adapters.h"
#include "platform/paths/program_dir.h"

#include <cstdint>
#include <optional>
#include <string>

namespace analyzer {

class MonitorDriverControl;

struct SystemVersion {
    bool ntFamily = true;
    unsigned major = 0;
    unsigned minor = 0;
};

struct MonitorDevices {
    bool trzmon = false;
    bool trqmon = false;
};

// Windows 2000 (5.0) and XP (5.1); not 5.2 and nothing later.
inline bool IsWindows2000OrXp(const SystemVersion& v)
{
    return v.major == 5 && (v.minor == 0 || v.minor == 1);
}

class StartupServices {
public:
    virtual ~StartupServices() = default;

    // This system counts as a current member of the NT family.
    virtual std::optional<SystemVersion> GetSystemVersion() { return SystemVersion{true, 10, 0}; }
    // Whether the replacement serial driver can be installed and used here:
    // it exists only for 2000 and XP, unless the services bring their own.
    virtual bool TakesReplacementDriver(const SystemVersion& version) { return IsWindows2000OrXp(version); }

    // The command-line words' work: true when it was done.
    virtual bool InstallMonitorDriver() { return false; }
    virtual bool InstallReplacementDriver() { return false; }
    virtual bool UninstallDrivers() { return false; }
    // Why the last of those words was not done, in the program's words.
    virtual std::string DriverWordFailure() const { return {}; }
    virtual void BuildSerialPortTable() {}
    // The serial port table's index of a COM number; 255 when it has none.
    virtual int ComNumberToIndex(int /*com*/) const { return 255; }
    virtual MonitorDevices OpenMonitorDevices() { return {}; }
    virtual void CloseMonitorDevices() {}
    // The network adapters; nothing when they could not be read.
    virtual std::optional<std::vector<AdapterInfoText>> ReadNetworkAdapters() { return std::nullopt; }
    virtual std::uint64_t MeasureProcessorClock() { return 0; }
    // The decoder and inline filters in the "filters" folder beside the
    // program, with those left out and why.
    virtual trz::plugins::FilterCatalog ScanFilterPlugins() { return trz::plugins::ScanFilterPlugins(); }
    // The user guide, in the "help" folder beside the program; empty when
    // the program's folder is unknown.
    virtual std::string HelpFile() const
    {
        const auto dir = platform::paths::ProgramDir();
        return dir.ok() ? dir.value() + "/help/index.html" : std::string();
    }
    // Installing, removing and reporting the monitor drivers; none where
    // the program cannot control them.
    virtual MonitorDriverControl* DriverControl() { return nullptr; }
};

}  // namespace analyzer
