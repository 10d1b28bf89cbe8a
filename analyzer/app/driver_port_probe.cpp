/*
 * Probes the monitor drivers' ports by starting monitoring through each driver's control device
 * and stopping it at once, and maps replacement-driver indexes to COM numbers. Each control is a
 * closure holding a shared device handle, which it reopens by name once the handle has become
 * invalid. PortMapOf rebuilds an index-to-COM table from the start-up services.
 */
#include "analyzer/app/driver_port_probe.h"

#include "driver/monitor_protocol.h"
#include "platform/devices/device.h"

#include <utility>

namespace analyzer {

namespace {

// Answers an empty control when the device cannot be opened now, which the probe reads as a closed
// device.
MonitorDeviceControl OpenControl(const char* name)
{
    // Shared so that every copy of the control uses, and reopens, the same handle.
    auto device = std::make_shared<platform::devices::Device>(platform::devices::Device::Open(name));
    if (!device->valid())
        return {};
    // name is captured as a pointer, so it must outlive the control; both callers pass string
    // literals.
    return [device, name](std::uint32_t code, const void* input, std::uint32_t length) {
        // The host may have been restarted since the last probe.
        if (!device->valid())
            *device = platform::devices::Device::Open(name);
        if (!device->valid())
            return platform::devices::kStatusPipeBroken;
        return device->DeviceIoControl(code, input, length, nullptr, 0).status;
    };
}

}  // namespace

DriverPortProbe::DriverPortProbe(ComPortMap portMap, MonitorDeviceControl trzmon, MonitorDeviceControl trqmon)
    : portMap_(portMap), trzmon_(std::move(trzmon)), trqmon_(std::move(trqmon))
{
}

std::unique_ptr<DriverPortProbe> DriverPortProbe::Open(const MonitorDevices& devices, const ComPortMap& portMap)
{
    return std::make_unique<DriverPortProbe>(portMap, devices.trzmon ? OpenControl("TrzMon") : MonitorDeviceControl{},
                                             devices.trqmon ? OpenControl("TrqMon") : MonitorDeviceControl{});
}

void DriverPortProbe::Reopen(const MonitorDevices& devices)
{
    trzmon_ = devices.trzmon ? OpenControl("TrzMon") : MonitorDeviceControl{};
    trqmon_ = devices.trqmon ? OpenControl("TrqMon") : MonitorDeviceControl{};
}

bool DriverPortProbe::StartAndStop(const MonitorDeviceControl& control, const void* input, std::uint32_t length)
{
    // Only a zero status from the start counts; nothing is stopped after a failed start, and the
    // stop's own status is ignored.
    if (!control || control(trzmon::IOCTL_MONITOR_START, input, length) != 0)
        return false;
    control(trzmon::IOCTL_MONITOR_STOP, nullptr, 0);
    return true;
}

bool DriverPortProbe::ProbeTrzmonPort(int port)
{
    if (Capturing())
        return false;
    const auto input = static_cast<std::uint32_t>(port);
    return StartAndStop(trzmon_, &input, sizeof input);
}

bool DriverPortProbe::ProbeTrqmonIndex(int index)
{
    // Each byte holds the index, so only 1 to 255 are sent; index 3, for example, sends {3, 3, 0,
    // 0}.
    if (index < 1 || index > 255 || Capturing())
        return false;
    const auto n = static_cast<std::uint8_t>(index);
    const std::uint8_t select[4] = {n, n, 0, 0};
    return StartAndStop(trqmon_, select, sizeof select);
}

std::optional<int> DriverPortProbe::ComNumberOfIndex(int index)
{
    const std::uint8_t com = IndexToComNumber(portMap_, index);
    // Both 255 (no port, or an index outside 0 to 254) and 0 answer nothing.
    if (com == kNoPort || com == 0)
        return std::nullopt;
    return com;
}

ComPortMap PortMapOf(const StartupServices& services)
{
    ComPortMap map;
    map.fill(kNoPort);
    // Asks about COM 1 to 254 in order; an index keeps its lowest COM number, because later ones
    // find the entry already taken.
    for (int com = 1; com < kNoPort; ++com) {
        const int index = services.ComNumberToIndex(com);
        if (index >= 0 && index < static_cast<int>(map.size()) && map[static_cast<std::size_t>(index)] == kNoPort)
            map[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(com);
    }
    return map;
}

}  // namespace analyzer
