#include "analyzer/app/device_drivers_model.h"

namespace analyzer {

DriverStatus AppDeviceDriversModel::MonitorDriverStatus()
{
    const std::optional<bool> running = control_.MonitorDriverRunning();
    if (!running)
        return DriverStatus::NotInstalled;
    // An installed service that stands still is shown as such, so that the
    // user sees why Install is not offered.
    return *running ? DriverStatus::InstalledAndRunning : DriverStatus::InstalledNotRunning;
}

DriverStatus AppDeviceDriversModel::ReplacementDriverStatus()
{
    const bool installed = control_.ReplacementDriverInstalled();
    const bool running = hooks_.replacementRunning && hooks_.replacementRunning();
    if (installed)
        return running ? DriverStatus::InstalledAndRunning : DriverStatus::InstalledRestartNeeded;
    return running ? DriverStatus::UninstalledStillRunning : DriverStatus::NotInstalled;
}

}  // namespace analyzer
