#pragma once
// Installing, removing and reporting the monitor drivers, and the map from
// serial device numbers to COM numbers. Each operation answers the string
// id of its message (0 for none); the caller shows it or, for the
// command-line words, only looks at whether it worked.
#include "platform/devices/services.h"
#include "platform/settings/store.h"

#include <array>
#include <optional>
#include <cstdint>
#include <string>

namespace analyzer {

inline constexpr int kStrServiceNotStarted = 342;
inline constexpr int kStrServiceNotInstalled = 343;
inline constexpr int kStrServiceManagerNotOpened = 344;
inline constexpr int kStrServiceNotStopped = 345;
inline constexpr int kStrServiceNotRemoved = 346;
inline constexpr int kStrServiceNotOpened = 347;
inline constexpr int kStrRestartMachine = 348;

inline constexpr const char* kSerialServiceKey = "SYSTEM\\CurrentControlSet\\Services\\Serial";
inline constexpr const char* kSerialDeviceMapKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
inline constexpr const char* kReplacementImagePath = "System32\\drivers\\trqmon.sys";
inline constexpr const char* kStandardImagePath = "System32\\drivers\\serial.sys";

// Entry u: the COM number of the serial device u, or 255 for none.
using ComPortMap = std::array<std::uint8_t, 255>;
inline constexpr std::uint8_t kNoPort = 255;

class MonitorDriverControl {
public:
    // driversFolder: where the driver hosts lie, for the service's image
    // path.
    MonitorDriverControl(platform::settings::Store& store, platform::devices::ServiceManager& services,
                         std::string driversFolder);

    int InstallMonitorDriver();
    int RemoveMonitorDriver();
    // Success answers kStrRestartMachine, as the change takes effect only
    // once the serial driver is loaded again.
    int InstallSerialReplacementDriver();
    int RemoveSerialReplacementDriver();

    ComPortMap BuildComPortMap();

    // The monitor driver's service: nothing when it is not installed,
    // whether it runs when it is.
    std::optional<bool> MonitorDriverRunning();
    // Whether the serial service's image is the replacement driver.
    bool ReplacementDriverInstalled();

    // Why the last install or removal of the monitor driver answered its
    // message, as the system said it (which file, and what is wrong with
    // it); empty when it worked or there is nothing to add.
    const std::string& LastFailureReason() const { return lastReason_; }

private:
    platform::settings::Store& store_;
    platform::devices::ServiceManager& services_;
    std::string driversFolder_;
    std::string lastReason_;
};

inline bool Succeeded(int message)
{
    return message == 0 || message == kStrRestartMachine;
}

// The map's entry for an index; 255 outside 0 to 254.
std::uint8_t IndexToComNumber(const ComPortMap& map, int index);
// The first index whose entry is the COM number; 255 when none.
int ComNumberToIndex(const ComPortMap& map, int com);

}  // namespace analyzer
