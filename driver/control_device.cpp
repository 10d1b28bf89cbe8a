#include <cstring>

#include "monitor_buffer.h"
#include "monitor_driver.h"

namespace trzmon {

using namespace nt;

namespace {

// A start that fails leaves monitoring off, so that no port is recorded
// under a number nobody asked for.
NTSTATUS startMonitoring(IRP* irp, const IO_STACK_LOCATION* location)
{
    if (location->Parameters.DeviceIoControl.InputBufferLength < sizeof(ULONG)) {
        MonClearSelection();
        return STATUS_INVALID_PARAMETER;
    }
    ULONG port = 0;
    std::memcpy(&port, irp->AssociatedIrp.SystemBuffer, sizeof port);
    if (port < 1 || port > MONITOR_MAX_PORTS || !g_monPortTable[port - 1]) {
        MonClearSelection();
        return STATUS_NO_SUCH_DEVICE;
    }
    MonStartMonitoring(port);
    return STATUS_SUCCESS;
}

}  // namespace

NTSTATUS MonControlDeviceControl(IRP* Irp)
{
    const IO_STACK_LOCATION* location = IoGetCurrentIrpStackLocation(Irp);
    NTSTATUS status = STATUS_SUCCESS;
    ULONG information = 0;
    switch (location->Parameters.DeviceIoControl.IoControlCode) {
    case IOCTL_MONITOR_START:
        status = startMonitoring(Irp, location);
        break;
    case IOCTL_MONITOR_STOP:
        MonStopMonitoring();
        break;
    case IOCTL_MONITOR_READ:
        status = MonReadRecords(Irp->AssociatedIrp.SystemBuffer,
                                location->Parameters.DeviceIoControl.OutputBufferLength, &information);
        break;
    default:
        DbgPrint("TrzMon: unknown IRP_MJ_DEVICE_CONTROL\n");
        status = STATUS_INVALID_DEVICE_REQUEST;
        break;
    }
    Irp->IoStatus.Status = status;
    Irp->IoStatus.Information = information;
    IoCompleteRequest(Irp, IO_NO_INCREMENT);
    return status;
}

}  // namespace trzmon
