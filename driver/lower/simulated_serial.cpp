/*
 * Simulates serial ports in memory with a driver named serial, whose one dispatch routine answers
 * each request on a port device from that port's queue of scripted replies, keyed by major
 * function and control code. Each request is logged before it is answered, and an unscripted
 * request gets the default reply. A reply is completed at once in dispatch, or, when it pends,
 * queued for a worker thread that completes it later. One mutex guards the ports, their scripts,
 * logs and open flags, and the pending queue.
 */
#include "simulated_serial.h"

#include <algorithm>
#include <cstring>

namespace lower {

using namespace nt;

struct SimulatedSerialPorts::Port {
    SimulatedSerialPorts* owner = nullptr;
    int com = 0;
    DEVICE_OBJECT* device = nullptr;
    bool open = false;
    bool heldElsewhere = false;
    // Keyed by major function and control code; the code is 0 for every request but a device
    // control, so replies added by script() match only requests recorded with code 0.
    std::map<std::pair<UCHAR, ULONG>, std::deque<SimulatedReply>> scripts;
    std::vector<SimulatedRequest> seen;
};

namespace {

// Called without the lock held; the lock is taken only to change the port's open flag, which a
// later create checks.
void finish(IRP* irp, SimulatedSerialPorts::Port* port, const SimulatedReply& reply, std::mutex& lock)
{
    if (reply.meanwhile)
        reply.meanwhile();
    IO_STACK_LOCATION* location = IoGetCurrentIrpStackLocation(irp);
    ULONG information = 0;
    switch (location->MajorFunction) {
    case IRP_MJ_READ: {
        // A read gets as much scripted data as fits: 4 bytes scripted against a 2-byte read copy
        // the first 2 and report 2.
        const ULONG length = std::min<ULONG>(static_cast<ULONG>(reply.data.size()), location->Parameters.Read.Length);
        if (length)
            std::memcpy(irp->AssociatedIrp.SystemBuffer, reply.data.data(), length);
        information = length;
        break;
    }
    case IRP_MJ_WRITE:
        // A successful write reports its whole length, a failed one 0.
        information = NT_SUCCESS(reply.status) ? location->Parameters.Write.Length : 0;
        break;
    case IRP_MJ_CREATE: {
        std::lock_guard guard(lock);
        if (NT_SUCCESS(reply.status))
            port->open = true;
        break;
    }
    case IRP_MJ_CLOSE: {
        std::lock_guard guard(lock);
        port->open = false;
        break;
    }
    default:
        break;
    }
    irp->IoStatus.Status = reply.status;
    // A set information replaces the count worked out above.
    irp->IoStatus.Information = reply.information.value_or(information);
    IoCompleteRequest(irp, IO_NO_INCREMENT);
}

}  // namespace

SimulatedSerialPorts::SimulatedSerialPorts()
{
    // The worker starts once the driver is loaded and runs until the destructor sets stopping_.
    IoLoadDriver(init, "serial", &driver_);
    worker_ = std::thread([this] { worker(); });
}

// The worker completes every pending request before it returns, so after join no request is left
// when the links, devices and driver are removed.
SimulatedSerialPorts::~SimulatedSerialPorts()
{
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
    for (auto& [com, port] : ports_) {
        IoDeleteSymbolicLink("\\??\\COM" + std::to_string(com));
        IoDeleteDevice(port->device);
    }
    IoUnloadDriver(driver_);
}

NTSTATUS SimulatedSerialPorts::init(DRIVER_OBJECT* driver, const std::string&)
{
    for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLOSE, IRP_MJ_READ, IRP_MJ_WRITE, IRP_MJ_FLUSH_BUFFERS,
                        IRP_MJ_CLEANUP, IRP_MJ_DEVICE_CONTROL})
        driver->MajorFunction[major] = dispatch;
    return STATUS_SUCCESS;
}

void SimulatedSerialPorts::addPort(int com)
{
    auto port = std::make_unique<Port>();
    port->owner = this;
    port->com = com;
    const std::string name = "\\Device\\Serial" + std::to_string(com - 1);
    // The device extension holds only a pointer back to the Port, which dispatch reads to find the
    // port and its simulator.
    IoCreateDevice(driver_, sizeof(Port*), &name, FILE_DEVICE_SERIAL_PORT, 0, false, &port->device);
    *static_cast<Port**>(port->device->DeviceExtension) = port.get();
    port->device->Flags &= ~DO_DEVICE_INITIALIZING;
    port->device->Flags |= DO_BUFFERED_IO;
    IoCreateSymbolicLink("\\??\\COM" + std::to_string(com), name);
    // The port joins ports_ only once its device and link exist; script, holdOpenElsewhere and
    // requests reach it through ports_.at, which throws for a number never added.
    std::lock_guard guard(lock_);
    ports_[com] = std::move(port);
}

void SimulatedSerialPorts::script(int com, UCHAR major, SimulatedReply reply)
{
    std::lock_guard guard(lock_);
    ports_.at(com)->scripts[{major, 0}].push_back(std::move(reply));
}

void SimulatedSerialPorts::scriptControl(int com, ULONG code, SimulatedReply reply)
{
    std::lock_guard guard(lock_);
    ports_.at(com)->scripts[{IRP_MJ_DEVICE_CONTROL, code}].push_back(std::move(reply));
}

void SimulatedSerialPorts::holdOpenElsewhere(int com)
{
    std::lock_guard guard(lock_);
    ports_.at(com)->heldElsewhere = true;
}

std::vector<SimulatedRequest> SimulatedSerialPorts::requests(int com) const
{
    std::lock_guard guard(lock_);
    return ports_.at(com)->seen;
}

NTSTATUS SimulatedSerialPorts::dispatch(DEVICE_OBJECT* device, IRP* irp)
{
    Port* port = *static_cast<Port**>(device->DeviceExtension);
    SimulatedSerialPorts* self = port->owner;
    IO_STACK_LOCATION* location = IoGetCurrentIrpStackLocation(irp);
    SimulatedRequest request;
    request.major = location->MajorFunction;
    const auto* buffer = static_cast<const char*>(irp->AssociatedIrp.SystemBuffer);
    if (request.major == IRP_MJ_WRITE && buffer)
        request.input.assign(buffer, location->Parameters.Write.Length);
    if (request.major == IRP_MJ_DEVICE_CONTROL) {
        request.code = location->Parameters.DeviceIoControl.IoControlCode;
        if (buffer)
            request.input.assign(buffer, location->Parameters.DeviceIoControl.InputBufferLength);
    }

    SimulatedReply reply;
    {
        std::lock_guard guard(self->lock_);
        port->seen.push_back(request);
        // operator[] makes an empty queue for an unscripted kind, leaving the default reply:
        // success, no data, no set information. A refused open still uses up its scripted reply.
        auto& queue = port->scripts[{request.major, request.code}];
        if (!queue.empty()) {
            reply = std::move(queue.front());
            queue.pop_front();
        }
        // The serial driver opens a port for one caller at a time.
        if (request.major == IRP_MJ_CREATE && (port->open || port->heldElsewhere))
            reply.status = STATUS_ACCESS_DENIED;
    }
    // The caller sees STATUS_PENDING now, and the worker completes the request later with the
    // reply's status.
    if (reply.pend) {
        IoMarkIrpPending(irp);
        self->completeLater(irp, port, std::move(reply));
        return STATUS_PENDING;
    }
    // The status returned is the reply's, the same that finish completes the request with.
    const NTSTATUS status = reply.status;
    finish(irp, port, reply, self->lock_);
    return status;
}

void SimulatedSerialPorts::completeLater(IRP* irp, Port* port, SimulatedReply reply)
{
    {
        std::lock_guard guard(lock_);
        pending_.emplace_back(irp, port, std::move(reply));
    }
    wake_.notify_all();
}

void SimulatedSerialPorts::worker()
{
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || !pending_.empty(); });
        // Reached only once stopping_ is set, and only after every pending request has been
        // completed.
        if (pending_.empty())
            return;
        auto [irp, port, reply] = std::move(pending_.front());
        pending_.pop_front();
        // The lock is released around finish so that a meanwhile callback or a completion can call
        // back into the simulator, whose mutex is not recursive.
        guard.unlock();
        finish(irp, port, reply, lock_);
        guard.lock();
    }
}

}  // namespace lower
