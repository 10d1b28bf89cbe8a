#pragma once
// The real serial ports under the monitor driver: one device per COM port,
// "\Device\Serial<n-1>" with the link "\??\COM<n>", each over the terminal
// line that the COM map names. An open opens the line (one caller at a
// time, as a serial driver allows); a read waits for bytes at most the read
// time-out (none: until bytes come) and may return none; a cleanup ends the
// read that waits, and a flush waits until the line has sent its queue.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/nt/io_manager.h"
#include "platform/serial/port.h"

namespace trzmon_host {

class TermiosSerialPorts {
public:
    // Makes the line under each port: the terminal line its path names,
    // unless a test stands another in for it.
    using LineFactory = std::function<std::unique_ptr<platform::serial::Port>()>;

    explicit TermiosSerialPorts(std::optional<std::chrono::milliseconds> readTimeout, LineFactory makeLine = {});
    ~TermiosSerialPorts();
    TermiosSerialPorts(const TermiosSerialPorts&) = delete;
    TermiosSerialPorts& operator=(const TermiosSerialPorts&) = delete;

    void addPort(int com, const std::string& path);
    // Whether a filter device sits on the port's stack.
    bool isAttached(int com) const;
    // The host stops: from now on a write or flush that waits for a line
    // ends at once, a write with STATUS_CANCELLED and the count that went out.
    void endWaits();

    struct Port;

private:
    static nt::NTSTATUS dispatch(nt::DEVICE_OBJECT* device, nt::IRP* irp);

    std::optional<std::chrono::milliseconds> readTimeout_;
    LineFactory makeLine_;
    nt::DRIVER_OBJECT* driver_ = nullptr;
    std::map<int, std::unique_ptr<Port>> ports_;
};

}  // namespace trzmon_host
