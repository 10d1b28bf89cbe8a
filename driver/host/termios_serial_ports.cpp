#include "termios_serial_ports.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "driver/serial_ioctl.h"
#include "termios_line.h"

namespace trzmon_host {

using namespace nt;
using namespace serial_ioctl;

struct TermiosSerialPorts::Port {
    TermiosSerialPorts* owner = nullptr;
    int com = 0;
    std::string path;
    DEVICE_OBJECT* device = nullptr;
    std::mutex lock;  // guards fd against an open or close
    int fd = -1;
};

namespace {

NTSTATUS statusOfErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EIO:
        return STATUS_NO_SUCH_DEVICE;
    case EACCES:
    case EPERM:
    case EBUSY:
        return STATUS_ACCESS_DENIED;
    default:
        return STATUS_IO_DEVICE_ERROR;
    }
}

NTSTATUS complete(IRP* irp, NTSTATUS status, ULONG information = 0)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

int currentFd(TermiosSerialPorts::Port* port)
{
    std::lock_guard guard(port->lock);
    return port->fd;
}

NTSTATUS openLine(TermiosSerialPorts::Port* port)
{
    std::lock_guard guard(port->lock);
    if (port->fd >= 0)
        return STATUS_ACCESS_DENIED;
    port->fd = OpenRawLine(port->path);
    return port->fd >= 0 ? STATUS_SUCCESS : statusOfErrno(errno);
}

void closeLine(TermiosSerialPorts::Port* port)
{
    std::lock_guard guard(port->lock);
    if (port->fd >= 0)
        ::close(port->fd);
    port->fd = -1;
}

ULONG readLine(int fd, void* buffer, ULONG length, std::chrono::milliseconds timeout, NTSTATUS* status)
{
    *status = STATUS_SUCCESS;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return 0;
    const ssize_t n = ::read(fd, buffer, length);
    if (n < 0 && errno != EAGAIN && errno != EINTR)
        *status = STATUS_IO_DEVICE_ERROR;
    return n > 0 ? static_cast<ULONG>(n) : 0;
}

ULONG writeLine(int fd, const void* buffer, ULONG length, NTSTATUS* status)
{
    *status = STATUS_SUCCESS;
    const auto* at = static_cast<const char*>(buffer);
    ULONG written = 0;
    while (written < length) {
        const ssize_t n = ::write(fd, at + written, length - written);
        if (n > 0) {
            written += static_cast<ULONG>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
        } else {
            *status = STATUS_IO_DEVICE_ERROR;
            break;
        }
    }
    return written;
}

NTSTATUS deviceControl(int fd, IRP* irp)
{
    const auto& p = IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl;
    auto* buffer = static_cast<unsigned char*>(irp->AssociatedIrp.SystemBuffer);
    auto needInput = [&](ULONG n) { return p.InputBufferLength >= n; };
    auto modem = [&](int line, bool on) {
        // A pseudo-terminal has no modem lines: not supported, not an error.
        const int error = SetModemLine(fd, line, on);
        return complete(irp, error == 0 || error == ENOTTY || error == EINVAL ? STATUS_SUCCESS : STATUS_IO_DEVICE_ERROR);
    };
    auto done = [&](bool ok) { return complete(irp, ok ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER); };

    switch (p.IoControlCode) {
    case IOCTL_SERIAL_SET_BAUD_RATE: {
        if (!needInput(4))
            return complete(irp, STATUS_BUFFER_TOO_SMALL);
        std::uint32_t baud;
        std::memcpy(&baud, buffer, 4);
        return done(SetBaudRate(fd, baud));
    }
    case IOCTL_SERIAL_SET_LINE_CONTROL:
        if (!needInput(3))
            return complete(irp, STATUS_BUFFER_TOO_SMALL);
        return done(SetLineControl(fd, buffer[0], buffer[1], buffer[2]));
    case IOCTL_SERIAL_GET_BAUD_RATE:
    case IOCTL_SERIAL_GET_LINE_CONTROL: {
        const bool baud = p.IoControlCode == IOCTL_SERIAL_GET_BAUD_RATE;
        const ULONG size = baud ? 4 : 3;
        LineSettings settings;
        if (p.OutputBufferLength < size)
            return complete(irp, STATUS_BUFFER_TOO_SMALL);
        if (!ReadLineSettings(fd, &settings))
            return complete(irp, STATUS_IO_DEVICE_ERROR);
        if (baud) {
            std::memcpy(buffer, &settings.baud, 4);
        } else {
            buffer[0] = settings.stopBits;
            buffer[1] = settings.parity;
            buffer[2] = settings.wordLength;
        }
        return complete(irp, STATUS_SUCCESS, size);
    }
    case IOCTL_SERIAL_SET_BREAK_ON:
    case IOCTL_SERIAL_SET_BREAK_OFF:
        return done(SetBreak(fd, p.IoControlCode == IOCTL_SERIAL_SET_BREAK_ON));
    case IOCTL_SERIAL_SET_DTR:
        return modem(TIOCM_DTR, true);
    case IOCTL_SERIAL_CLR_DTR:
        return modem(TIOCM_DTR, false);
    case IOCTL_SERIAL_SET_RTS:
        return modem(TIOCM_RTS, true);
    case IOCTL_SERIAL_CLR_RTS:
        return modem(TIOCM_RTS, false);
    case IOCTL_SERIAL_SET_XOFF:
    case IOCTL_SERIAL_SET_XON:
        return done(SetOutputStopped(fd, p.IoControlCode == IOCTL_SERIAL_SET_XOFF));
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

}  // namespace

TermiosSerialPorts::TermiosSerialPorts(std::chrono::milliseconds readTimeout) : readTimeout_(readTimeout)
{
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
    port->owner = this;
    port->com = com;
    port->path = path;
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
    case IRP_MJ_FLUSH_BUFFERS:
        return complete(irp, STATUS_SUCCESS);
    default:
        break;
    }
    const int fd = currentFd(port);
    if (fd < 0)
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    NTSTATUS status = STATUS_SUCCESS;
    switch (location->MajorFunction) {
    case IRP_MJ_READ: {
        const ULONG n = readLine(fd, irp->AssociatedIrp.SystemBuffer, location->Parameters.Read.Length,
                                 port->owner->readTimeout_, &status);
        return complete(irp, status, n);
    }
    case IRP_MJ_WRITE: {
        const ULONG n = writeLine(fd, irp->AssociatedIrp.SystemBuffer, location->Parameters.Write.Length, &status);
        return complete(irp, status, n);
    }
    default:
        return deviceControl(fd, irp);
    }
}

}  // namespace trzmon_host
