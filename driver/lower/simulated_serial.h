#pragma once
// Serial ports that exist only in memory, for tests of what sits above them.
// Each port answers every request from a script: the status, the byte count
// and the bytes of a read, or a pending answer that a thread of the
// simulator completes later. Like a real serial port, a port opens only once
// at a time; a second open is refused.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/nt/io_manager.h"

namespace lower {

struct SimulatedReply {
    nt::NTSTATUS status = nt::STATUS_SUCCESS;
    // Bytes reported; unset: a read reports its data, a write its length.
    std::optional<nt::ULONG> information;
    std::string data;  // what a read returns
    bool pend = false;  // answer later, from the simulator's thread
    // Done while the port works on the request, just before it answers.
    std::function<void()> meanwhile = {};
};

struct SimulatedRequest {
    nt::UCHAR major = 0;
    nt::ULONG code = 0;   // control code of a device control
    std::string input;    // bytes of a write or the input of a device control
};

class SimulatedSerialPorts {
public:
    SimulatedSerialPorts();
    ~SimulatedSerialPorts();
    SimulatedSerialPorts(const SimulatedSerialPorts&) = delete;
    SimulatedSerialPorts& operator=(const SimulatedSerialPorts&) = delete;

    // Creates "\Device\Serial<n-1>" with the link "\??\COM<n>".
    void addPort(int com);
    // The next request of this kind (or with this control code) gets reply.
    void script(int com, nt::UCHAR major, SimulatedReply reply);
    void scriptControl(int com, nt::ULONG code, SimulatedReply reply);
    // Every open is refused, as for a port held by another program.
    void holdOpenElsewhere(int com);
    std::vector<SimulatedRequest> requests(int com) const;

    struct Port;

private:
    static nt::NTSTATUS init(nt::DRIVER_OBJECT* driver, const std::string&);
    static nt::NTSTATUS dispatch(nt::DEVICE_OBJECT* device, nt::IRP* irp);
    void completeLater(nt::IRP* irp, Port* port, SimulatedReply reply);
    void worker();

    nt::DRIVER_OBJECT* driver_ = nullptr;
    std::map<int, std::unique_ptr<Port>> ports_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::tuple<nt::IRP*, Port*, SimulatedReply>> pending_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace lower
