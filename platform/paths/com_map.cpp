/*
 * Turns COM port names into device paths and lists the ports that exist. ComPortNumber accepts
 * "COM" in any case followed by 1 to 255, with no leading zero. ComDevicePath takes that number to
 * the first non-empty of the environment, the settings and /dev/ttyS. ExistingComPorts gathers
 * candidate numbers from the probed range, environment variables and mapped value names. It
 * resolves each one through ComDevicePath and keeps those whose path exists.
 */
#include "platform/paths/com_map.h"

#include "platform/settings/store.h"
#include "platform/text/strict_number.h"

#include <cstdlib>
#include <set>
#include <sys/stat.h>

namespace platform::paths {

using platform::Result;
using platform::Status;
using platform::StatusCode;

namespace {

constexpr int kHighestPort = 255;
// Ports that are probed even when nothing maps them, as a PC's usual set.
constexpr int kProbedPorts = 32;
constexpr const char* kComMapKey = "Software\\TRZ\\ComMap";

std::string comName(int n) { return "COM" + std::to_string(n); }

}  // namespace

Result<int> ComPortNumber(std::string_view name)
{
    // digits is only meaningful when the prefix matches. Requiring more than three characters
    // rejects a bare "COM".
    const std::string_view digits = name.size() > 3 ? name.substr(3) : std::string_view();
    const bool prefixed = name.size() > 3 && (name[0] == 'c' || name[0] == 'C') &&
                          (name[1] == 'o' || name[1] == 'O') && (name[2] == 'm' || name[2] == 'M');
    // "COM%u" never writes a leading zero, so "COM03" names no port.
    const auto n = prefixed && !digits.starts_with('0') ? platform::text::ParseDigits(digits) : std::nullopt;
    // Rejects anything ParseDigits does not turn into a number, and any number out of range:
    // "COM0" and "COM256" fail, and so does "COM03".
    if (!n || *n < 1 || *n > kHighestPort)
        return Status::Error(StatusCode::InvalidName,
                             "\"" + std::string(name) + "\" is not a COM port name (COM1 to COM255)");
    return static_cast<int>(*n);
}

Result<std::string> ComDevicePath(std::string_view name)
{
    auto n = ComPortNumber(name);
    if (!n.ok())
        return n.status();
    const std::string env = "TRZ_" + comName(*n);
    // An empty variable counts as unset. TRZ_COM3=/tmp/pty-a wins over any settings value for
    // COM3.
    if (const char* path = std::getenv(env.c_str()); path && *path)
        return std::string(path);
    // A missing key, a value that can't be read as a string, or an empty string all fall through
    // quietly to the usual device.
    if (auto key = settings::Store::Default().Open(settings::Hive::LocalMachine, kComMapKey); key.ok())
        if (auto path = key->QueryString(comName(*n)); path.ok() && !path->empty())
            return *path;
    // COM1 maps to /dev/ttyS0, and COM255 to /dev/ttyS254.
    return "/dev/ttyS" + std::to_string(*n - 1);
}

std::vector<std::string> ExistingComPorts()
{
    // The set drops duplicate numbers and orders them numerically, so COM10 comes after COM9 and
    // not after COM1.
    std::set<int> numbers;
    for (int n = 1; n <= kProbedPorts; ++n)
        numbers.insert(n);
    // Starts above the probed range because 1 to 32 are already in.
    for (int n = kProbedPorts + 1; n <= kHighestPort; ++n)
        if (const char* path = std::getenv(("TRZ_" + comName(n)).c_str()); path && *path)
            numbers.insert(n);
    if (auto key = settings::Store::Default().Open(settings::Hive::LocalMachine, kComMapKey); key.ok())
        if (auto names = key->ValueNames(); names.ok())
            for (const auto& name : *names)
                if (auto n = ComPortNumber(name); n.ok())
                    numbers.insert(*n);

    std::vector<std::string> existing;
    for (int n : numbers) {
        // Each number is resolved again, so the same priority applies. A port found through
        // settings but overridden in the environment is checked at the environment's path.
        auto path = ComDevicePath(comName(n));
        struct stat st {};
        // Only checks that the path exists; the device is not opened.
        if (path.ok() && ::stat(path->c_str(), &st) == 0)
            existing.push_back(comName(n));
    }
    return existing;
}

std::string PortOpenFailureText(std::string_view name, std::string_view devicePath, int systemError)
{
    return StatusText(Status::System(systemError, std::string(name) + " (" + std::string(devicePath) + ")"));
}

}  // namespace platform::paths
