#pragma once
// Opening a driver's control device by name and sending it device controls.
// The device "TrzMon" is the Unix socket $XDG_RUNTIME_DIR/trz/TrzMon that
// the driver's host process serves; statuses come back from the driver
// unchanged.
#include "platform/status/status.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::devices {

// $XDG_RUNTIME_DIR/trz, the folder of control sockets and published ports;
// empty when XDG_RUNTIME_DIR is not set.
std::string RuntimeFolder();
// The control socket of a device name: RuntimeFolder() + "/" + name.
std::string DeviceSocketPath(std::string_view name);
// The process that serves the control socket at path, as the kernel names
// it; -1 when nothing answers there.
int ServingProcess(const std::string& socketPath);

struct IoControlResult {
    std::uint32_t status = 0;       // the driver's NTSTATUS
    std::uint32_t information = 0;  // bytes placed in the output buffer
};

// STATUS_PIPE_BROKEN: the host went away or refused this process.
constexpr std::uint32_t kStatusPipeBroken = 0xC000014B;

class Device {
public:
    Device() = default;
    ~Device();
    Device(Device&& other) noexcept;
    Device& operator=(Device&& other) noexcept;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Connects to the named device; check valid(), and status() for the reason.
    static Device Open(std::string_view name);

    bool valid() const { return fd_ >= 0; }
    const Status& status() const { return status_; }

    // Sends one device control and waits for its completion. A lost
    // connection answers kStatusPipeBroken and closes the device.
    IoControlResult DeviceIoControl(std::uint32_t code, const void* input, std::uint32_t inputLength,
                                    void* output, std::uint32_t outputLength);
    void Close();

private:
    int fd_ = -1;
    Status status_;
};

}  // namespace platform::devices
