#include "termios_serial_ports.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "driver/serial_ioctl.h"
#include "line_control.h"
#include "platform/serial/termios_port.h"

namespace trzmon_host {

using namespace nt;
using namespace serial_ioctl;
namespace serial = platform::serial;

struct TermiosSerialPorts::Port {
    int com = 0;
    std::string path;
    DEVICE_OBJECT* device = nullptr;
    std::optional<std::chrono::milliseconds> readTimeout;
    std::mutex lock;  // an open or close against the check that the port is open
    // The port is open for its caller. Its line may be closed meanwhile:
    // the device was absent at the open or went away, and every request
    // tries to take it up again.
    bool opened = false;
    std::unique_ptr<serial::Port> line;
    // Signalled by a cleanup: the read that waits ends, and so does every
    // read until the next open.
    serial::WakeEvent cleanedUp;
    // Signalled when the host stops: writes and flushes wait no more.
    serial::WakeEvent ending;
};

namespace {

NTSTATUS complete(IRP* irp, NTSTATUS status, ULONG information = 0)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

// A setting or line the device lacks (a pseudo-terminal has no modem lines
// and keeps eight data bits without parity) is no failure of the request.
NTSTATUS statusOf(const platform::Status& status)
{
    switch (status.code()) {
    case platform::StatusCode::Ok:
    case platform::StatusCode::NotSupported:
        return STATUS_SUCCESS;
    case platform::StatusCode::Busy:
        return STATUS_ACCESS_DENIED;
    case platform::StatusCode::InvalidArgument:
        return STATUS_INVALID_PARAMETER;
    case platform::StatusCode::NotOpen:
        return STATUS_INVALID_DEVICE_REQUEST;
    default:
        break;
    }
    switch (status.systemError()) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EIO:
        return STATUS_NO_SUCH_DEVICE;
    case EACCES:
    case EPERM:
        return STATUS_ACCESS_DENIED;
    default:
        return STATUS_IO_DEVICE_ERROR;
    }
}

// The serial driver opens a port for one caller at a time. A device that
// is absent does not refuse the open: the caller's requests fail until it
// comes back, as they do when it goes away later.
NTSTATUS openLine(TermiosSerialPorts::Port* port)
{
    std::lock_guard guard(port->lock);
    if (port->opened)
        return STATUS_ACCESS_DENIED;
    port->cleanedUp.reset();
    const NTSTATUS status = statusOf(port->line->open(port->path));
    if (status != STATUS_SUCCESS && status != STATUS_NO_SUCH_DEVICE)
        return status;
    port->opened = true;
    return STATUS_SUCCESS;
}

void closeLine(TermiosSerialPorts::Port* port)
{
    std::lock_guard guard(port->lock);
    // When the host stops, what the line still holds is dropped: the kernel
    // has a serial port's close wait up to 30 s for a line that takes nothing.
    // Only a queue that holds bytes is emptied: on a pseudo-terminal, whose
    // close never waits and whose queue shows empty, the purge would drop
    // what its far end has received and not read yet.
    if (port->ending.isSignalled() && port->line->isOpen()) {
        const auto queued = port->line->queueCounts();
        if (!queued.ok() || queued.value().output > 0)
            port->line->purge(serial::Purge::Output);
    }
    port->line->close();
    port->opened = false;
}

// The line of an open port, taken up again if its device has come back:
// STATUS_SUCCESS, STATUS_NO_SUCH_DEVICE while it is absent, or
// STATUS_INVALID_DEVICE_REQUEST when the port is not open.
NTSTATUS lineUp(TermiosSerialPorts::Port* port)
{
    std::lock_guard guard(port->lock);
    if (!port->opened)
        return STATUS_INVALID_DEVICE_REQUEST;
    if (port->line->isOpen())
        return STATUS_SUCCESS;
    const NTSTATUS status = statusOf(port->line->open(port->path));
    return status == STATUS_SUCCESS ? STATUS_SUCCESS : STATUS_NO_SUCH_DEVICE;
}

NTSTATUS readLine(TermiosSerialPorts::Port* port, IRP* irp, ULONG length)
{
    auto* buffer = static_cast<std::uint8_t*>(irp->AssociatedIrp.SystemBuffer);
    const auto waited = port->line->waitForInput(port->cleanedUp, port->readTimeout);
    if (!waited.ok())
        return complete(irp, statusOf(waited.status()));
    if (waited.value() != serial::WaitResult::Input)
        return complete(irp, STATUS_SUCCESS, 0);
    const serial::Transfer t = port->line->readAvailable({buffer, length});
    if (!t.status.ok())
        return complete(irp, statusOf(t.status), static_cast<ULONG>(t.count));
    // Woken with nothing to read: the line hung up, its device is gone.
    if (t.count == 0 && port->line->hungUp())
        return complete(irp, STATUS_NO_SUCH_DEVICE);
    return complete(irp, STATUS_SUCCESS, static_cast<ULONG>(t.count));
}

NTSTATUS writeLine(TermiosSerialPorts::Port* port, IRP* irp, ULONG length)
{
    const auto* buffer = static_cast<const std::uint8_t*>(irp->AssociatedIrp.SystemBuffer);
    const serial::Transfer t = port->line->writeUntil({buffer, length}, port->ending);
    const NTSTATUS status = t.status.ok()                         ? STATUS_SUCCESS
                            : t.status.systemError() == ECANCELED ? STATUS_CANCELLED
                                                                  : statusOf(t.status);
    return complete(irp, status, static_cast<ULONG>(t.count));
}

// A flush waits until the line has sent what was written to it, as a
// serial driver's does, so that a settings change that follows does not
// catch bytes still queued. A line held by flow control is waited for a
// while only: the time its queue takes at its speed, twice, and a second;
// not at all once the host stops.
NTSTATUS flushLine(serial::Port& line, const serial::WakeEvent& ending, IRP* irp)
{
    using Clock = std::chrono::steady_clock;
    const auto queued = line.queueCounts();
    if (!queued.ok() || queued.value().output == 0)
        return complete(irp, STATUS_SUCCESS);
    const auto settings = line.settings();
    const std::uint32_t baud = settings.ok() && settings.value().baudRate > 0 ? settings.value().baudRate : 9600;
    const auto limit = Clock::now() + std::chrono::seconds(1) +
                       std::chrono::milliseconds(2 * queued.value().output * 11 * 1000 / baud);
    for (;;) {
        const auto left = line.queueCounts();
        if (!left.ok() || left.value().output == 0)
            return complete(irp, STATUS_SUCCESS);
        if (Clock::now() >= limit || ending.isSignalled())
            return complete(irp, STATUS_TIMEOUT);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

NTSTATUS changeSettings(serial::Port& line, IRP* irp, const std::function<bool(serial::Settings&)>& change)
{
    auto settings = line.settings();
    if (!settings.ok())
        return complete(irp, statusOf(settings.status()));
    if (!change(settings.value()))
        return complete(irp, STATUS_INVALID_PARAMETER);
    return complete(irp, statusOf(line.applySettings(settings.value())));
}

NTSTATUS deviceControl(serial::Port& line, IRP* irp)
{
    const auto& p = IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl;
    auto* buffer = static_cast<unsigned char*>(irp->AssociatedIrp.SystemBuffer);
    auto done = [&](const platform::Status& status) { return complete(irp, statusOf(status)); };

    switch (p.IoControlCode) {
    case IOCTL_SERIAL_SET_BAUD_RATE:
        if (p.InputBufferLength < 4)
            return complete(irp, STATUS_BUFFER_TOO_SMALL);
        return changeSettings(line, irp, [&](serial::Settings& s) {
            std::memcpy(&s.baudRate, buffer, 4);
            return true;
        });
    case IOCTL_SERIAL_SET_LINE_CONTROL:
        if (p.InputBufferLength < sizeof(SERIAL_LINE_CONTROL))
            return complete(irp, STATUS_BUFFER_TOO_SMALL);
        return changeSettings(line, irp, [&](serial::Settings& s) {
            return SetLineControl(s, SERIAL_LINE_CONTROL{buffer[0], buffer[1], buffer[2]});
        });
    case IOCTL_SERIAL_SET_HANDFLOW:
        if (p.InputBufferLength < sizeof(SERIAL_HANDFLOW))
            return complete(irp, STATUS_BUFFER_TOO_SMALL);
        return changeSettings(line, irp, [&](serial::Settings& s) {
            SERIAL_HANDFLOW flow;
            std::memcpy(&flow, buffer, sizeof flow);
            SetHandFlow(s, flow);
            return true;
        });
    case IOCTL_SERIAL_SET_CHARS:
        if (p.InputBufferLength < sizeof(SERIAL_CHARS))
            return complete(irp, STATUS_BUFFER_TOO_SMALL);
        return changeSettings(line, irp, [&](serial::Settings& s) {
            SERIAL_CHARS chars;
            std::memcpy(&chars, buffer, sizeof chars);
            SetChars(s, chars);
            return true;
        });
    case IOCTL_SERIAL_GET_BAUD_RATE:
    case IOCTL_SERIAL_GET_LINE_CONTROL: {
        const bool baud = p.IoControlCode == IOCTL_SERIAL_GET_BAUD_RATE;
        const ULONG size = baud ? 4 : sizeof(SERIAL_LINE_CONTROL);
        if (p.OutputBufferLength < size)
            return complete(irp, STATUS_BUFFER_TOO_SMALL);
        const auto settings = line.settings();
        if (!settings.ok())
            return complete(irp, statusOf(settings.status()));
        const serial::Settings& s = settings.value();
        if (baud) {
            std::memcpy(buffer, &s.baudRate, 4);
        } else {
            const SERIAL_LINE_CONTROL lc = LineControlOf(s);
            std::memcpy(buffer, &lc, sizeof lc);
        }
        return complete(irp, STATUS_SUCCESS, size);
    }
    case IOCTL_SERIAL_SET_BREAK_ON:
    case IOCTL_SERIAL_SET_BREAK_OFF:
        return done(line.setBreak(p.IoControlCode == IOCTL_SERIAL_SET_BREAK_ON));
    case IOCTL_SERIAL_SET_DTR:
    case IOCTL_SERIAL_CLR_DTR:
        return done(line.setDtr(p.IoControlCode == IOCTL_SERIAL_SET_DTR));
    case IOCTL_SERIAL_SET_RTS:
    case IOCTL_SERIAL_CLR_RTS:
        return done(line.setRts(p.IoControlCode == IOCTL_SERIAL_SET_RTS));
    case IOCTL_SERIAL_SET_XOFF:
    case IOCTL_SERIAL_SET_XON:
        return done(line.setXoff(p.IoControlCode == IOCTL_SERIAL_SET_XOFF));
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

}  // namespace

TermiosSerialPorts::TermiosSerialPorts(std::optional<std::chrono::milliseconds> readTimeout, LineFactory makeLine)
    : readTimeout_(readTimeout), makeLine_(std::move(makeLine))
{
    if (!makeLine_)
        makeLine_ = [] { return std::make_unique<serial::TermiosPort>(); };
    IoLoadDriver(
        [](DRIVER_OBJECT* driver, const std::string&) {
            for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLOSE, IRP_MJ_READ, IRP_MJ_WRITE, IRP_MJ_FLUSH_BUFFERS,
                                IRP_MJ_CLEANUP, IRP_MJ_DEVICE_CONTROL})
                driver->MajorFunction[major] = dispatch;
            return STATUS_SUCCESS;
        },
        "serial", &driver_);
}

TermiosSerialPorts::~TermiosSerialPorts()
{
    for (auto& [com, port] : ports_) {
        closeLine(port.get());
        IoDeleteSymbolicLink("\\??\\COM" + std::to_string(com));
        IoDeleteDevice(port->device);
    }
    IoUnloadDriver(driver_);
}

void TermiosSerialPorts::addPort(int com, const std::string& path)
{
    auto port = std::make_unique<Port>();
    port->com = com;
    port->path = path;
    port->readTimeout = readTimeout_;
    port->line = makeLine_();
    const std::string name = "\\Device\\Serial" + std::to_string(com - 1);
    if (!NT_SUCCESS(IoCreateDevice(driver_, sizeof(Port*), &name, FILE_DEVICE_SERIAL_PORT, 0, false, &port->device)))
        return;
    *static_cast<Port**>(port->device->DeviceExtension) = port.get();
    port->device->Flags = (port->device->Flags & ~DO_DEVICE_INITIALIZING) | DO_BUFFERED_IO;
    IoCreateSymbolicLink("\\??\\COM" + std::to_string(com), name);
    ports_[com] = std::move(port);
}

bool TermiosSerialPorts::isAttached(int com) const
{
    const auto found = ports_.find(com);
    return found != ports_.end() && IoGetAttachedDevice(found->second->device) != found->second->device;
}

void TermiosSerialPorts::endWaits()
{
    for (auto& [com, port] : ports_)
        port->ending.signal();
}

NTSTATUS TermiosSerialPorts::dispatch(DEVICE_OBJECT* device, IRP* irp)
{
    Port* port = *static_cast<Port**>(device->DeviceExtension);
    const IO_STACK_LOCATION* location = IoGetCurrentIrpStackLocation(irp);
    switch (location->MajorFunction) {
    case IRP_MJ_CREATE:
        return complete(irp, openLine(port));
    case IRP_MJ_CLOSE:
        closeLine(port);
        return complete(irp, STATUS_SUCCESS);
    case IRP_MJ_CLEANUP:
        port->cleanedUp.signal();
        return complete(irp, STATUS_SUCCESS);
    default:
        break;
    }
    if (const NTSTATUS up = lineUp(port); up != STATUS_SUCCESS)
        return complete(irp, up);
    switch (location->MajorFunction) {
    case IRP_MJ_READ:
        return readLine(port, irp, location->Parameters.Read.Length);
    case IRP_MJ_WRITE:
        return writeLine(port, irp, location->Parameters.Write.Length);
    case IRP_MJ_FLUSH_BUFFERS:
        return flushLine(*port->line, port->ending, irp);
    default:
        return deviceControl(*port->line, irp);
    }
}

}  // namespace trzmon_host
