#include "monitor_driver.h"

#include <algorithm>

#include "driver/trzmon.h"
#include "driver/serial_ioctl.h"
#include "monitor_buffer.h"

namespace trzmon {

using namespace nt;

DRIVER_OBJECT* g_monDriverObject = nullptr;
DEVICE_OBJECT* g_monControlDevice = nullptr;
MonitorDeviceExtension* g_monPortTable[MONITOR_MAX_PORTS] = {};
LONG g_monOpenCount = 0;
KEVENT g_monIdleEvent;
// Keeps the open count and the idle event in step: without it, an open and a
// close completing together can leave the event reset with nothing open (and
// unload waiting for ever) or set while a port is open.
KSPIN_LOCK g_monOpenLock;

namespace {

const std::string kControlDeviceName = "\\Device\\TrzMon";
const std::string kControlLinkName = "\\??\\TrzMon";

// Ids of the writes whose bytes were recorded, handed to their completion
// as its context; never 0, which stands for a write nobody recorded.
LONG g_monLastWrite = 0;

ULONG nextWriteId()
{
    ULONG id = 0;
    while (id == 0)
        id = static_cast<ULONG>(InterlockedIncrement(&g_monLastWrite));
    return id;
}

MonitorDeviceExtension* extensionOf(DEVICE_OBJECT* device)
{
    return static_cast<MonitorDeviceExtension*>(device->DeviceExtension);
}

bool isFilter(DEVICE_OBJECT* device)
{
    return extensionOf(device)->kind == MON_KIND_FILTER;
}

bool isSelectedPort(const MonitorDeviceExtension* extension)
{
    return MonPortWatched(static_cast<ULONG>(extension->port));
}

void appendRecord(const MonitorDeviceExtension* extension, MonitorRecordType type, ULONG length, const void* data)
{
    MonAppendRecord(static_cast<ULONG>(extension->port), type, length, data);
}

NTSTATUS completeAtOnce(IRP* irp, NTSTATUS status, ULONG information)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

// The filter passes every request down unchanged and looks at it when it
// comes back.
NTSTATUS passDown(DEVICE_OBJECT* device, IRP* irp, PIO_COMPLETION_ROUTINE completion, PVOID context = nullptr)
{
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, completion, context, true, true, true);
    return IoCallDriver(extensionOf(device)->lower, irp);
}

NTSTATUS dispatch(DEVICE_OBJECT* device, IRP* irp, PIO_COMPLETION_ROUTINE completion, PVOID context = nullptr)
{
    if (isFilter(device))
        return passDown(device, irp, completion, context);
    return completeAtOnce(irp, STATUS_SUCCESS, 0);
}

// The common start of every completion routine: keep the pending flag going
// up, and tell whether the request passed through one of our filters.
MonitorDeviceExtension* filterCompletion(DEVICE_OBJECT* device, IRP* irp)
{
    if (irp->PendingReturned)
        IoMarkIrpPending(irp);
    if (!device || !isFilter(device))
        return nullptr;
    return extensionOf(device);
}

// The bytes a read or write moved, never more than its buffer holds.
void appendTransfer(const MonitorDeviceExtension* extension, IRP* irp, MonitorRecordType type, ULONG bufferLength)
{
    const ULONG length = static_cast<ULONG>(std::min<ULONG_PTR>(irp->IoStatus.Information, bufferLength));
    if (length > 0 && irp->AssociatedIrp.SystemBuffer)
        appendRecord(extension, type, length, irp->AssociatedIrp.SystemBuffer);
}

struct ControlRecord {
    ULONG code;
    MonitorRecordType type;
    ULONG dataLength;  // bytes taken from the request's input
};

constexpr ControlRecord kControlRecords[] = {
    {serial_ioctl::IOCTL_SERIAL_SET_BAUD_RATE, MONREC_BAUDRATE_SET, 4},
    {serial_ioctl::IOCTL_SERIAL_SET_LINE_CONTROL, MONREC_PORT_PARAMETERS_SET, 3},
    {serial_ioctl::IOCTL_SERIAL_SET_BREAK_ON, MONREC_BREAK_SET, 0},
    {serial_ioctl::IOCTL_SERIAL_SET_DTR, MONREC_DTR_SET, 0},
    {serial_ioctl::IOCTL_SERIAL_CLR_DTR, MONREC_DTR_CLEAR, 0},
    {serial_ioctl::IOCTL_SERIAL_SET_RTS, MONREC_RTS_SET, 0},
    {serial_ioctl::IOCTL_SERIAL_CLR_RTS, MONREC_RTS_CLEAR, 0},
    {serial_ioctl::IOCTL_SERIAL_SET_XOFF, MONREC_XOFF_SET, 0},
    {serial_ioctl::IOCTL_SERIAL_SET_XON, MONREC_XON_SET, 0},
};

}  // namespace

NTSTATUS DriverEntry(DRIVER_OBJECT* DriverObject, const std::string&)
{
    DbgPrint("DriverEntry\n");
    g_monDriverObject = DriverObject;
    const NTSTATUS status = MonCreateControlDevice(DriverObject);
    if (!NT_SUCCESS(status))
        return status;

    DriverObject->DriverUnload = MonUnload;
    DriverObject->MajorFunction[IRP_MJ_CREATE] = MonDispatchCreate;
    DriverObject->MajorFunction[IRP_MJ_CLOSE] = MonDispatchClose;
    DriverObject->MajorFunction[IRP_MJ_READ] = MonDispatchRead;
    DriverObject->MajorFunction[IRP_MJ_WRITE] = MonDispatchWrite;
    DriverObject->MajorFunction[IRP_MJ_FLUSH_BUFFERS] = MonDispatchFlushCleanup;
    DriverObject->MajorFunction[IRP_MJ_CLEANUP] = MonDispatchFlushCleanup;
    DriverObject->MajorFunction[IRP_MJ_DEVICE_CONTROL] = MonDispatchDeviceControl;

    g_monOpenCount = 0;
    KeInitializeEvent(&g_monIdleEvent, NotificationEvent, true);
    KeInitializeSpinLock(&g_monOpenLock);

    if (!NT_SUCCESS(MonAllocateFirstBlock())) {
        MonDetachAll();
        IoDeleteSymbolicLink(kControlLinkName);
        IoDeleteDevice(g_monControlDevice);
        g_monControlDevice = nullptr;
        return STATUS_INSUFFICIENT_RESOURCES;
    }

    for (int n = 1; n <= static_cast<int>(MONITOR_MAX_PORTS); ++n)
        MonAttachPort("\\??\\COM" + std::to_string(n), n - 1);
    return status;
}

NTSTATUS MonCreateControlDevice(DRIVER_OBJECT* DriverObject)
{
    DEVICE_OBJECT* device = nullptr;
    NTSTATUS status = IoCreateDevice(DriverObject, sizeof(MonitorDeviceExtension), &kControlDeviceName,
                                     FILE_DEVICE_UNKNOWN, 0, false, &device);
    if (!NT_SUCCESS(status))
        return status;
    device->Flags |= DO_BUFFERED_IO;
    status = IoCreateSymbolicLink(kControlLinkName, kControlDeviceName);
    if (!NT_SUCCESS(status)) {
        IoDeleteDevice(device);
        return status;
    }
    g_monControlDevice = device;
    return STATUS_SUCCESS;
}

NTSTATUS MonAttachPort(const std::string& portName, int index)
{
    FILE_OBJECT* file = nullptr;
    DEVICE_OBJECT* portDevice = nullptr;
    NTSTATUS status = IoGetDeviceObjectPointer(portName, FILE_ALL_ACCESS, &file, &portDevice);
    if (!NT_SUCCESS(status))
        return status;

    DEVICE_OBJECT* filter = nullptr;
    status = IoCreateDevice(g_monDriverObject, sizeof(MonitorDeviceExtension), nullptr, portDevice->DeviceType,
                            portDevice->Characteristics, false, &filter);
    if (!NT_SUCCESS(status)) {
        ObDereferenceObject(file);
        return status;
    }
    filter->Flags &= ~DO_DEVICE_INITIALIZING;
    auto* extension = extensionOf(filter);
    extension->kind = MON_KIND_FILTER;
    extension->port = index + 1;
    extension->device = filter;
    extension->lower = portDevice;
    extension->firstClose = 1;
    extension->deviceGone = 0;

    status = IoAttachDeviceByPointer(filter, portDevice);
    if (NT_SUCCESS(status)) {
        filter->Flags |= DO_BUFFERED_IO;
        g_monPortTable[index] = extension;
    } else {
        IoDeleteDevice(filter);
    }
    ObDereferenceObject(file);
    return status;
}

void MonDetachAll()
{
    for (auto& entry : g_monPortTable) {
        if (!entry)
            continue;
        MonitorDeviceExtension* extension = entry;
        entry = nullptr;
        IoDetachDevice(extension->lower);
        extension->lower = nullptr;
        IoDeleteDevice(extension->device);
    }
}

void MonUnload(DRIVER_OBJECT*)
{
    // Requests of ports opened through the filters may still complete
    // through this code; wait until every such open has closed.
    KeWaitForSingleObject(&g_monIdleEvent, Executive, KernelMode, false, nullptr);
    MonDetachAll();
    IoDeleteSymbolicLink(kControlLinkName);
    IoDeleteDevice(g_monControlDevice);
    g_monControlDevice = nullptr;
    MonFreeAllBlocks();
}

NTSTATUS MonDispatchCreate(DEVICE_OBJECT* DeviceObject, IRP* Irp)
{
    if (isFilter(DeviceObject))
        return passDown(DeviceObject, Irp, MonCreateComplete);
    return MonControlCreate(Irp);
}

NTSTATUS MonDispatchClose(DEVICE_OBJECT* DeviceObject, IRP* Irp)
{
    if (isFilter(DeviceObject))
        return passDown(DeviceObject, Irp, MonCloseComplete);
    return MonControlClose(Irp);
}

NTSTATUS MonDispatchRead(DEVICE_OBJECT* DeviceObject, IRP* Irp)
{
    return dispatch(DeviceObject, Irp, MonReadComplete);
}

NTSTATUS MonDispatchWrite(DEVICE_OBJECT* DeviceObject, IRP* Irp)
{
    // The completion is told which write it is, when its bytes were
    // recorded: capture may start while the write is under way, and what a
    // reader never recorded is not told to it as unsent.
    PVOID recorded = nullptr;
    if (isFilter(DeviceObject)) {
        MonitorDeviceExtension* extension = extensionOf(DeviceObject);
        // The writer waits while a reader of the port has no room for what it
        // writes, instead of the records being dropped.
        MonHoldWriter(static_cast<ULONG>(extension->port));
        // The bytes are recorded as they go down, not when the write returns:
        // a device that answers at once has its reply read (and recorded)
        // before the lower write has come back, and the capture would show
        // the answer ahead of its question. What the port then fails to send
        // is recorded by the completion.
        if (isSelectedPort(extension)) {
            const ULONG length = IoGetCurrentIrpStackLocation(Irp)->Parameters.Write.Length;
            const ULONG write = nextWriteId();
            if (length > 0 && Irp->AssociatedIrp.SystemBuffer &&
                MonRecordWrite(static_cast<ULONG>(extension->port), write, length, Irp->AssociatedIrp.SystemBuffer))
                recorded = reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(write));
        }
    }
    return dispatch(DeviceObject, Irp, MonWriteComplete, recorded);
}

NTSTATUS MonDispatchFlushCleanup(DEVICE_OBJECT* DeviceObject, IRP* Irp)
{
    return dispatch(DeviceObject, Irp, MonFlushComplete);
}

NTSTATUS MonDispatchDeviceControl(DEVICE_OBJECT* DeviceObject, IRP* Irp)
{
    if (isFilter(DeviceObject))
        return passDown(DeviceObject, Irp, MonDeviceControlComplete);
    return MonControlDeviceControl(Irp);
}

namespace {

// A request the port could not serve because its device is gone is
// recorded once, so that the capture says why the traffic stops; a request
// that succeeds again ends the gap.
void noteDeviceState(MonitorDeviceExtension* extension, NTSTATUS status)
{
    if (status == STATUS_SUCCESS) {
        InterlockedExchange(&extension->deviceGone, 0);
        return;
    }
    if (status != STATUS_NO_SUCH_DEVICE && status != STATUS_IO_DEVICE_ERROR)
        return;
    if (InterlockedExchange(&extension->deviceGone, 1) == 0 && isSelectedPort(extension)) {
        const auto value = static_cast<ULONG>(status);
        appendRecord(extension, MONREC_PORT_ERROR, sizeof value, &value);
    }
}

}  // namespace

NTSTATUS MonCreateComplete(DEVICE_OBJECT* DeviceObject, IRP* Irp, PVOID)
{
    MonitorDeviceExtension* extension = filterCompletion(DeviceObject, Irp);
    if (extension)
        noteDeviceState(extension, Irp->IoStatus.Status);
    if (!extension || Irp->IoStatus.Status != STATUS_SUCCESS)
        return STATUS_SUCCESS;
    KIRQL irql;
    KeAcquireSpinLock(&g_monOpenLock, &irql);
    if (InterlockedIncrement(&g_monOpenCount) == 1)
        KeResetEvent(&g_monIdleEvent);
    KeReleaseSpinLock(&g_monOpenLock, irql);
    if (isSelectedPort(extension))
        appendRecord(extension, MONREC_PORT_OPENED, 0, nullptr);
    return STATUS_SUCCESS;
}

NTSTATUS MonCloseComplete(DEVICE_OBJECT* DeviceObject, IRP* Irp, PVOID)
{
    MonitorDeviceExtension* extension = filterCompletion(DeviceObject, Irp);
    if (!extension)
        return STATUS_SUCCESS;
    if (InterlockedExchange(&extension->firstClose, 0) == 1)
        return STATUS_SUCCESS;
    if (Irp->IoStatus.Status == STATUS_SUCCESS && isSelectedPort(extension))
        appendRecord(extension, MONREC_PORT_CLOSED, 0, nullptr);
    KIRQL irql;
    KeAcquireSpinLock(&g_monOpenLock, &irql);
    if (InterlockedDecrement(&g_monOpenCount) == 0)
        KeSetEvent(&g_monIdleEvent, IO_NO_INCREMENT, false);
    KeReleaseSpinLock(&g_monOpenLock, irql);
    return STATUS_SUCCESS;
}

NTSTATUS MonReadComplete(DEVICE_OBJECT* DeviceObject, IRP* Irp, PVOID)
{
    MonitorDeviceExtension* extension = filterCompletion(DeviceObject, Irp);
    if (extension)
        noteDeviceState(extension, Irp->IoStatus.Status);
    if (extension && Irp->IoStatus.Status == STATUS_SUCCESS && isSelectedPort(extension))
        appendTransfer(extension, Irp, MONREC_RX_DATA, IoGetCurrentIrpStackLocation(Irp)->Parameters.Read.Length);
    return STATUS_SUCCESS;
}

NTSTATUS MonWriteComplete(DEVICE_OBJECT* DeviceObject, IRP* Irp, PVOID Context)
{
    MonitorDeviceExtension* extension = filterCompletion(DeviceObject, Irp);
    if (!extension)
        return STATUS_SUCCESS;
    noteDeviceState(extension, Irp->IoStatus.Status);
    // The bytes were recorded as sent when the write went down; the part the
    // port did not take is told, so that the capture does not claim it. A
    // port that fails part way reports the bytes it sent with its error.
    const ULONG length = IoGetCurrentIrpStackLocation(Irp)->Parameters.Write.Length;
    const auto written = static_cast<ULONG>(std::min<ULONG_PTR>(Irp->IoStatus.Information, length));
    if (Context && written < length)
        MonTellUnsent(static_cast<ULONG>(extension->port), static_cast<ULONG>(reinterpret_cast<ULONG_PTR>(Context)),
                      Irp->IoStatus.Status, length, written);
    return STATUS_SUCCESS;
}

NTSTATUS MonFlushComplete(DEVICE_OBJECT* DeviceObject, IRP* Irp, PVOID)
{
    filterCompletion(DeviceObject, Irp);
    return STATUS_SUCCESS;
}

NTSTATUS MonDeviceControlComplete(DEVICE_OBJECT* DeviceObject, IRP* Irp, PVOID)
{
    MonitorDeviceExtension* extension = filterCompletion(DeviceObject, Irp);
    if (extension)
        noteDeviceState(extension, Irp->IoStatus.Status);
    if (!extension || !isSelectedPort(extension))
        return STATUS_SUCCESS;
    const IO_STACK_LOCATION* location = IoGetCurrentIrpStackLocation(Irp);
    const ULONG code = location->Parameters.DeviceIoControl.IoControlCode;
    for (const ControlRecord& record : kControlRecords) {
        if (record.code != code)
            continue;
        // A request too short for its setting is recorded by nobody: there is
        // no setting to show.
        if (record.dataLength == 0)
            appendRecord(extension, record.type, 0, nullptr);
        else if (location->Parameters.DeviceIoControl.InputBufferLength >= record.dataLength &&
                 Irp->AssociatedIrp.SystemBuffer)
            appendRecord(extension, record.type, record.dataLength, Irp->AssociatedIrp.SystemBuffer);
        break;
    }
    return STATUS_SUCCESS;
}

}  // namespace trzmon
