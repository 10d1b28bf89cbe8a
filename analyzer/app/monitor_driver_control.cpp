/*
 * Installs, starts, stops and removes the "trzmon" monitor service through the service manager. It
 * also swaps the serial service's ImagePath in the local-machine settings for the replacement
 * driver, and maps serial device numbers to COM numbers. The install and remove methods return a
 * string-table id, or 0 for success, and leave the detail in lastReason_. The replacement driver's
 * methods report success as the restart-the-machine message.
 */
#include "analyzer/app/monitor_driver_control.h"

#include <algorithm>
#include <cctype>

namespace analyzer {

namespace {

using platform::settings::Hive;

constexpr const char* kMonitorService = "trzmon";
// Image paths longer than this are refused before anything is written, so the saved original
// always fits.
constexpr std::size_t kImagePathLimit = 250;

// Lowercased last count characters, or the whole text when it is shorter. For example,
// "...\drivers\Serial.SYS" with count 10 gives "serial.sys".
std::string LowerTail(const std::string& text, std::size_t count)
{
    std::string tail = text.size() >= count ? text.substr(text.size() - count) : text;
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail;
}

}  // namespace

MonitorDriverControl::MonitorDriverControl(platform::settings::Store& store,
                                           platform::devices::ServiceManager& services, std::string driversFolder)
    : store_(store), services_(services), driversFolder_(std::move(driversFolder))
{
}

int MonitorDriverControl::InstallMonitorDriver()
{
    // Cleared first so that a result never comes with the reason of an earlier call.
    lastReason_.clear();
    platform::devices::ServiceConfig config;
    config.name = kMonitorService;
    config.displayName = kMonitorService;
    config.imagePath = driversFolder_ + "/" + kMonitorService;
    // A failed Create is taken to mean the service is installed already. If its state cannot be
    // read, the reason is Create's failure. If it is running, nothing is done. If it is stopped,
    // the code falls through to Start.
    if (const auto created = services_.Create(config); !created.ok()) {
        // Installed already: a service that does not run is started.
        const auto state = services_.Query(kMonitorService);
        if (!state.ok() || *state == platform::devices::ServiceState::Running) {
            lastReason_ = state.ok() ? "the service " + std::string(kMonitorService) + " is installed and running"
                                     : platform::StatusText(created);
            return kStrServiceNotInstalled;
        }
    }
    if (const auto started = services_.Start(kMonitorService, "TrzMon"); !started.ok()) {
        lastReason_ = platform::StatusText(started);
        return kStrServiceNotStarted;
    }
    return 0;
}

int MonitorDriverControl::RemoveMonitorDriver()
{
    lastReason_.clear();
    // A service whose state cannot be queried is reported as not opened, and nothing is stopped or
    // deleted.
    if (const auto state = services_.Query(kMonitorService); !state.ok()) {
        lastReason_ = platform::StatusText(state.status());
        return kStrServiceNotOpened;
    }
    int message = 0;
    const auto stopped = services_.Stop(kMonitorService);
    // NotOpen from Stop is not treated as an error. Delete is tried even after Stop failed, and a
    // failed Delete replaces Stop's message and reason.
    if (!stopped.ok() && stopped.code() != platform::StatusCode::NotOpen) {
        message = kStrServiceNotStopped;
        lastReason_ = platform::StatusText(stopped);
    }
    if (const auto deleted = services_.Delete(kMonitorService); !deleted.ok()) {
        message = kStrServiceNotRemoved;
        lastReason_ = platform::StatusText(deleted);
    }
    return message;
}

std::optional<bool> MonitorDriverControl::MonitorDriverRunning()
{
    // nullopt means the service has no key under the services key. true or false means it is
    // present, with false also covering a state that cannot be read.
    if (!store_.Open(Hive::LocalMachine, std::string(platform::devices::kServicesKey) + "\\" + kMonitorService).ok())
        return std::nullopt;
    // A service that is there but cannot be asked counts as not running.
    const auto state = services_.Query(kMonitorService);
    return state.ok() && *state == platform::devices::ServiceState::Running;
}

bool MonitorDriverControl::ReplacementDriverInstalled()
{
    const auto key = store_.Open(Hive::LocalMachine, kSerialServiceKey);
    if (!key.ok())
        return false;
    const auto image = key->QueryString("ImagePath");
    return image.ok() && LowerTail(*image, 10) == "trqmon.sys";
}

int MonitorDriverControl::InstallSerialReplacementDriver()
{
    const auto key = store_.Open(Hive::LocalMachine, kSerialServiceKey);
    if (!key.ok())
        return kStrServiceNotInstalled;
    const auto image = key->QueryString("ImagePath");
    // Only an image ending in "serial.sys" is replaced. A path that already ends in "trqmon.sys",
    // or names any other driver, is refused.
    if (!image.ok() || image->size() > kImagePathLimit || LowerTail(*image, 10) != "serial.sys")
        return kStrServiceNotInstalled;
    // The path the system had is kept as it was, so that removing the
    // replacement puts back exactly that.
    if (!key->SetString("ImagePathOriginal", *image).ok() || !key->SetString("ImagePath", kReplacementImagePath).ok())
        return kStrServiceNotInstalled;
    return kStrRestartMachine;
}

int MonitorDriverControl::RemoveSerialReplacementDriver()
{
    const auto key = store_.Open(Hive::LocalMachine, kSerialServiceKey);
    if (!key.ok())
        return kStrServiceNotInstalled;
    const auto saved = key->QueryString("ImagePathOriginal");
    // An original that is missing or empty falls back to the standard serial image path.
    const std::string restore = saved.ok() && !saved->empty() ? *saved : std::string(kStandardImagePath);
    if (!key->SetString("ImagePath", restore).ok())
        return kStrServiceNotInstalled;
    const auto deleted = key->DeleteValue("ImagePathOriginal");
    // A missing "ImagePathOriginal" is accepted, so removing the replacement twice still succeeds.
    if (!deleted.ok() && deleted.code() != platform::StatusCode::NotFound)
        return kStrServiceNotInstalled;
    return kStrRestartMachine;
}

ComPortMap MonitorDriverControl::BuildComPortMap()
{
    ComPortMap map;
    // Every slot starts as kNoPort, and only slots whose value parses are overwritten.
    map.fill(kNoPort);
    const auto key = store_.Open(Hive::LocalMachine, kSerialDeviceMapKey);
    if (!key.ok())
        return map;
    for (unsigned u = 0; u < map.size(); ++u) {
        const auto value = key->QueryString("\\Device\\Serial" + std::to_string(u));
        // The value must start with "COM" and have at least one more character. "COM" alone and
        // over-long values are skipped.
        if (!value.ok() || value->size() > 259 || value->size() < 4 || value->compare(0, 3, "COM") != 0)
            continue;
        unsigned number = 0;
        bool digits = true;
        // Every character after "COM" must be a digit. "COM12" gives 1, then 12. "COM1a" clears
        // digits, so its slot stays kNoPort.
        for (std::size_t i = 3; i < value->size() && digits; ++i) {
            digits = std::isdigit(static_cast<unsigned char>((*value)[i])) != 0;
            number = number * 10 + static_cast<unsigned>((*value)[i] - '0');
        }
        if (digits)
            map[u] = static_cast<std::uint8_t>(number);
    }
    return map;
}

std::uint8_t IndexToComNumber(const ComPortMap& map, int index)
{
    // An index outside the map gives kNoPort.
    return index >= 0 && index < static_cast<int>(map.size()) ? map[static_cast<std::size_t>(index)] : kNoPort;
}

int ComNumberToIndex(const ComPortMap& map, int com)
{
    // Returns the first slot holding that COM number, so the lowest device index wins when two
    // slots hold the same number.
    for (std::size_t u = 0; u < map.size(); ++u) {
        if (map[u] == com)
            return static_cast<int>(u);
    }
    return kNoPort;
}

}  // namespace analyzer
