#pragma once
// The user side of the I/O manager: loading and unloading a driver, and the
// calls a program makes on a device (open by name, close, read, write,
// device control, any other request kind). Each call builds an IRP with
// buffered I/O, sends it to the top of the device's stack and waits until it
// has completed, whether the drivers completed it at once or later from
// another thread.
#include <string>

#include "platform/nt/kernel.h"

namespace nt {

NTSTATUS IoLoadDriver(PDRIVER_INITIALIZE DriverInit, const std::string& DriverName,
                      DRIVER_OBJECT** DriverObject);
// Calls the driver's unload routine (which may wait) and frees the driver object.
void IoUnloadDriver(DRIVER_OBJECT* DriverObject);

// What a completed request gave back.
struct IoResult {
    NTSTATUS Status = STATUS_SUCCESS;
    ULONG Information = 0;
};

IoResult NtCreateFile(FILE_OBJECT** FileObject, const std::string& ObjectName, ACCESS_MASK DesiredAccess);
// Sends the cleanup and then drops the caller's reference, which sends the close.
void NtClose(FILE_OBJECT* FileObject);
IoResult NtReadFile(FILE_OBJECT* FileObject, void* Buffer, ULONG Length);
IoResult NtWriteFile(FILE_OBJECT* FileObject, const void* Buffer, ULONG Length);
IoResult NtDeviceIoControlFile(FILE_OBJECT* FileObject, ULONG IoControlCode, const void* InputBuffer,
                               ULONG InputBufferLength, void* OutputBuffer, ULONG OutputBufferLength);
// A request of another kind, without buffers (a flush, a query).
IoResult NtSendRequest(FILE_OBJECT* FileObject, UCHAR MajorFunction);

}  // namespace nt
