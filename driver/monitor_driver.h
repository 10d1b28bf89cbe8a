#pragma once
// The driver's devices, port table and open count, shared by its dispatch
// and completion routines.
#include "driver/monitor_protocol.h"
#include "platform/nt/kernel.h"

namespace trzmon {

constexpr nt::LONG MON_KIND_CONTROL = 0;
constexpr nt::LONG MON_KIND_FILTER = 1;

struct MonitorDeviceExtension {
    nt::LONG kind;
    nt::LONG port;  // COM number of the attached port; 0 in the control device
    nt::DEVICE_OBJECT* device;
    nt::DEVICE_OBJECT* lower;  // where every request of the port goes
    // Set at attach: the first close a filter sees is the one its own attach
    // causes, and it belongs to no application's open.
    nt::LONG firstClose;
    // The port's device is gone and that was recorded; cleared when a
    // request succeeds again.
    nt::LONG deviceGone;
};

extern nt::DRIVER_OBJECT* g_monDriverObject;
extern nt::DEVICE_OBJECT* g_monControlDevice;
extern MonitorDeviceExtension* g_monPortTable[MONITOR_MAX_PORTS];
// Opens of attached ports that have not been closed yet; the idle event is
// signalled exactly when the count is zero.
extern nt::LONG g_monOpenCount;
extern nt::KEVENT g_monIdleEvent;

void MonUnload(nt::DRIVER_OBJECT* DriverObject);
nt::NTSTATUS MonCreateControlDevice(nt::DRIVER_OBJECT* DriverObject);
nt::NTSTATUS MonAttachPort(const std::string& portName, int index);
void MonDetachAll();

nt::NTSTATUS MonDispatchCreate(nt::DEVICE_OBJECT* DeviceObject, nt::IRP* Irp);
nt::NTSTATUS MonDispatchClose(nt::DEVICE_OBJECT* DeviceObject, nt::IRP* Irp);
nt::NTSTATUS MonDispatchRead(nt::DEVICE_OBJECT* DeviceObject, nt::IRP* Irp);
nt::NTSTATUS MonDispatchWrite(nt::DEVICE_OBJECT* DeviceObject, nt::IRP* Irp);
nt::NTSTATUS MonDispatchFlushCleanup(nt::DEVICE_OBJECT* DeviceObject, nt::IRP* Irp);
nt::NTSTATUS MonDispatchDeviceControl(nt::DEVICE_OBJECT* DeviceObject, nt::IRP* Irp);

nt::NTSTATUS MonCreateComplete(nt::DEVICE_OBJECT* DeviceObject, nt::IRP* Irp, nt::PVOID Context);
nt::NTSTATUS MonCloseComplete(nt::DEVICE_OBJECT* DeviceObject, nt::IRP* Irp, nt::PVOID Context);
nt::NTSTATUS MonReadComplete(nt::DEVICE_OBJECT* DeviceObject, nt::IRP* Irp, nt::PVOID Context);
nt::NTSTATUS MonWriteComplete(nt::DEVICE_OBJECT* DeviceObject, nt::IRP* Irp, nt::PVOID Context);
nt::NTSTATUS MonFlushComplete(nt::DEVICE_OBJECT* DeviceObject, nt::IRP* Irp, nt::PVOID Context);
nt::NTSTATUS MonDeviceControlComplete(nt::DEVICE_OBJECT* DeviceObject, nt::IRP* Irp, nt::PVOID Context);

// The control device's own requests (IOCTL_MONITOR_START, STOP and READ),
// and its opens and closes, each of which makes or ends a reader.
nt::NTSTATUS MonControlDeviceControl(nt::IRP* Irp);
nt::NTSTATUS MonControlCreate(nt::IRP* Irp);
nt::NTSTATUS MonControlClose(nt::IRP* Irp);

}  // namespace trzmon
