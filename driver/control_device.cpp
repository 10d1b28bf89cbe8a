/*
 * Serves the create, close and device-control requests of the monitor's control device. Create
 * makes a MonitorReader and hangs it on the file object's FsContext; close detaches and closes it;
 * device control finds it again through readerOf and passes it to the monitor's start, stop or
 * read call. Every path ends in complete.
 */
#include <cstring>

#include "monitor_buffer.h"
#include "monitor_driver.h"

namespace trzmon {

using namespace nt;

namespace {

// Stores the status and byte count in the IRP, completes it with no priority boost and returns the
// same status, so a dispatch routine can end with a single return.
NTSTATUS complete(IRP* irp, NTSTATUS status, ULONG information)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

// Each open of the control device is a reader of its own: its selection,
// its records.
MonitorReader* readerOf(IRP* irp)
{
    const FILE_OBJECT* file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    return file ? static_cast<MonitorReader*>(file->FsContext) : nullptr;
}

// A start that fails leaves monitoring off, so that no port is recorded
// under a number nobody asked for.
NTSTATUS startMonitoring(MonitorReader* reader, IRP* irp, const IO_STACK_LOCATION* location)
{
    if (location->Parameters.DeviceIoControl.InputBufferLength < sizeof(ULONG)) {
        MonClearSelection(reader);
        return STATUS_INVALID_PARAMETER;
    }
    ULONG port = 0;
    // Copied out rather than read through a ULONG pointer, so no alignment of the system buffer is
    // assumed.
    std::memcpy(&port, irp->AssociatedIrp.SystemBuffer, sizeof port);
    // Ports count from 1: port 1 checks g_monPortTable[0] and MONITOR_MAX_PORTS the last entry; 0,
    // anything larger or an empty slot is refused.
    if (port < 1 || port > MONITOR_MAX_PORTS || !g_monPortTable[port - 1]) {
        MonClearSelection(reader);
        return STATUS_NO_SUCH_DEVICE;
    }
    MonStartMonitoring(reader, port);
    return STATUS_SUCCESS;
}

}  // namespace

NTSTATUS MonControlCreate(IRP* Irp)
{
    FILE_OBJECT* file = IoGetCurrentIrpStackLocation(Irp)->FileObject;
    MonitorReader* reader = file ? MonOpenReader() : nullptr;
    if (!reader)
        return complete(Irp, STATUS_INSUFFICIENT_RESOURCES, 0);
    file->FsContext = reader;
    return complete(Irp, STATUS_SUCCESS, 0);
}

NTSTATUS MonControlClose(IRP* Irp)
{
    if (MonitorReader* reader = readerOf(Irp)) {
        // FsContext is cleared before the reader is closed, so the file object never points at a
        // closed reader.
        IoGetCurrentIrpStackLocation(Irp)->FileObject->FsContext = nullptr;
        MonCloseReader(reader);
    }
    return complete(Irp, STATUS_SUCCESS, 0);
}

NTSTATUS MonControlDeviceControl(IRP* Irp)
{
    const IO_STACK_LOCATION* location = IoGetCurrentIrpStackLocation(Irp);
    MonitorReader* reader = readerOf(Irp);
    // Every open made by create has its reader.
    if (!reader)
        return complete(Irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    NTSTATUS status = STATUS_SUCCESS;
    // Only a read reports bytes; start, stop and refused codes complete with 0.
    ULONG information = 0;
    switch (location->Parameters.DeviceIoControl.IoControlCode) {
    case IOCTL_MONITOR_START:
        status = startMonitoring(reader, Irp, location);
        break;
    case IOCTL_MONITOR_STOP:
        MonStopMonitoring(reader);
        break;
    case IOCTL_MONITOR_READ:
        status = MonReadRecords(reader, Irp->AssociatedIrp.SystemBuffer,
                                location->Parameters.DeviceIoControl.OutputBufferLength, &information);
        break;
    default:
        DbgPrint("TrzMon: unknown IRP_MJ_DEVICE_CONTROL\n");
        status = STATUS_INVALID_DEVICE_REQUEST;
        break;
    }
    return complete(Irp, status, information);
}

}  // namespace trzmon
