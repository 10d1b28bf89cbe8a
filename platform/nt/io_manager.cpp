/*
 * Implements the kernel's object directory, device stacks and IRP flow in user space. Named
 * devices and symbolic links live in one locked map, which also guards the attach links between
 * devices. A user call resolves a name to a device and allocates an IRP with one location per
 * device in the stack. It fills the first driver's location, calls the top of the stack and blocks
 * on an event. IoCompleteRequest signals that event only after running the completion routines up
 * to the top. File objects are reference counted, and the last dereference sends the close.
 */
#include "platform/nt/io_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>

namespace nt {

namespace {

// Device objects and their extensions are allocated under this tag, so ExOutstandingAllocations
// with it counts devices not yet deleted.
constexpr ULONG kDeviceTag = PoolTag("Devi");
// Link chains are followed at most 8 steps, so a cycle of links ends instead of looping; the name
// reached is then looked up as a device.
constexpr int kMaxLinkDepth = 8;

// The object directory (named devices and symbolic links) and the links
// between the devices of a stack share one lock, so that a request never
// sees a stack half attached or detached.
struct IoDatabase {
    std::mutex Lock;
    std::map<std::string, DEVICE_OBJECT*> Devices;
    std::map<std::string, std::string> Links;
};

IoDatabase& database()
{
    static IoDatabase db;
    return db;
}

// Rounds the device object's size up to the largest alignment, so an extension placed after it
// suits any type; a size of 100 with alignment 16 gives 112.
std::size_t extensionOffset()
{
    constexpr std::size_t align = alignof(std::max_align_t);
    return (sizeof(DEVICE_OBJECT) + align - 1) / align * align;
}

// The caller holds the database lock, since attach and detach change these links.
DEVICE_OBJECT* topOfStack(DEVICE_OBJECT* device)
{
    while (device->AttachedDevice)
        device = device->AttachedDevice;
    return device;
}

// This is the default for every major function a driver leaves unset. It completes at once, so the
// waiting caller gets an error rather than blocking.
NTSTATUS invalidDeviceRequest(DEVICE_OBJECT*, IRP* Irp)
{
    Irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
    Irp->IoStatus.Information = 0;
    IoCompleteRequest(Irp, IO_NO_INCREMENT);
    return STATUS_INVALID_DEVICE_REQUEST;
}

// One request from a caller: the IRP, its buffer for buffered I/O and the
// event its completion signals.
struct Request {
    // The IRP is freed with IoFreeIrp when the Request goes out of scope, which happens after the
    // wait.
    std::unique_ptr<IRP, void (*)(IRP*)> Irp{nullptr, IoFreeIrp};
    // The buffer lives in the Request, so copyOut can still read it after the IRP has completed.
    std::vector<UCHAR> SystemBuffer;
    KEVENT Done;
};

IoResult sendRequest(FILE_OBJECT* file, UCHAR major, std::size_t systemBufferSize,
                     const std::function<void(IO_STACK_LOCATION&)>& fill, Request& request)
{
    // The request goes to the top of the stack, not to the opened device, so filters attached
    // above it see it first.
    DEVICE_OBJECT* top = IoGetAttachedDevice(file->DeviceObject);
    request.Irp.reset(IoAllocateIrp(top->StackSize));
    IRP* irp = request.Irp.get();
    KeInitializeEvent(&request.Done, NotificationEvent, false);
    irp->UserEvent = &request.Done;
    // The buffer is zero-filled, so a driver that reads past what was written sees zeros; the IRP
    // gets a null buffer when the size is 0.
    request.SystemBuffer.assign(systemBufferSize, 0);
    irp->AssociatedIrp.SystemBuffer = systemBufferSize ? request.SystemBuffer.data() : nullptr;

    // This is the location the first driver owns once IoCallDriver lowers CurrentLocation from
    // StackCount + 1 to StackCount.
    IO_STACK_LOCATION* location = IoGetNextIrpStackLocation(irp);
    location->MajorFunction = major;
    location->FileObject = file;
    if (fill)
        fill(*location);

    const NTSTATUS status = IoCallDriver(top, irp);
    // Waits whether or not the driver returned pending. The event is set only when completion
    // reaches the top, so a routine that stops the walk keeps this caller waiting until the
    // request is completed again.
    KeWaitForSingleObject(&request.Done, Executive, KernelMode, false, nullptr);
    // A driver that returns pending must have marked the request pending, and
    // the other way round; otherwise its callers would wait for ever or free
    // a request still in use.
    if ((status == STATUS_PENDING) != irp->PendingReturned)
        DbgPrint("I/O manager: pending returned and pending marked disagree\n");
    return {irp->IoStatus.Status, static_cast<ULONG>(irp->IoStatus.Information)};
}

// Copies what a buffered read or device control returned to the caller's
// buffer, never more than it holds.
IoResult copyOut(IoResult result, const Request& request, void* buffer, ULONG length)
{
    // A failed request reports no bytes. A successful one is clamped to the caller's length, so
    // 100 reported bytes with a 64-byte buffer copy 64.
    if (!NT_SUCCESS(result.Status)) {
        result.Information = 0;
        return result;
    }
    result.Information = std::min(result.Information, length);
    if (result.Information)
        std::memcpy(buffer, request.SystemBuffer.data(), result.Information);
    return result;
}

}  // namespace

NTSTATUS IoCreateDevice(DRIVER_OBJECT* DriverObject, ULONG DeviceExtensionSize,
                        const std::string* DeviceName, ULONG DeviceType,
                        ULONG DeviceCharacteristics, BOOLEAN Exclusive,
                        DEVICE_OBJECT** DeviceObject)
{
    *DeviceObject = nullptr;
    auto& db = database();
    std::lock_guard lock(db.Lock);
    // The name must be free among both devices and links. The check and the insertion below happen
    // under one lock hold.
    if (DeviceName && (db.Devices.count(*DeviceName) || db.Links.count(*DeviceName)))
        return STATUS_OBJECT_NAME_COLLISION;
    void* memory = ExAllocatePoolWithTag(NonPagedPool, extensionOffset() + DeviceExtensionSize, kDeviceTag);
    if (!memory)
        return STATUS_INSUFFICIENT_RESOURCES;
    // The device object is constructed in pool memory, with its extension placed after it at
    // extensionOffset().
    auto* device = new (memory) DEVICE_OBJECT;
    device->DriverObject = DriverObject;
    device->DeviceType = DeviceType;
    device->Characteristics = DeviceCharacteristics;
    device->Flags = DO_DEVICE_INITIALIZING | (Exclusive ? DO_EXCLUSIVE : 0);
    // The extension starts zeroed; with size 0, DeviceExtension stays null.
    if (DeviceExtensionSize) {
        device->DeviceExtension = static_cast<char*>(memory) + extensionOffset();
        std::memset(device->DeviceExtension, 0, DeviceExtensionSize);
    }
    if (DeviceName) {
        device->Name = *DeviceName;
        db.Devices[*DeviceName] = device;
    }
    // The new device goes to the head of the driver's list, which keeps that list newest first.
    device->NextDevice = DriverObject->DeviceObject;
    DriverObject->DeviceObject = device;
    *DeviceObject = device;
    return STATUS_SUCCESS;
}

void IoDeleteDevice(DEVICE_OBJECT* DeviceObject)
{
    auto& db = database();
    {
        std::lock_guard lock(db.Lock);
        if (!DeviceObject->Name.empty())
            db.Devices.erase(DeviceObject->Name);
        // Walking pointers to the links lets the same code remove the head and a middle device.
        for (DEVICE_OBJECT** link = &DeviceObject->DriverObject->DeviceObject; *link; link = &(*link)->NextDevice) {
            if (*link == DeviceObject) {
                *link = DeviceObject->NextDevice;
                break;
            }
        }
    }
    // The object was built with placement new, so it is destroyed explicitly and then returned to
    // the pool under the same tag.
    DeviceObject->~DEVICE_OBJECT();
    ExFreePoolWithTag(DeviceObject, kDeviceTag);
}

NTSTATUS IoCreateSymbolicLink(const std::string& SymbolicLinkName, const std::string& DeviceName)
{
    auto& db = database();
    std::lock_guard lock(db.Lock);
    if (db.Links.count(SymbolicLinkName) || db.Devices.count(SymbolicLinkName))
        return STATUS_OBJECT_NAME_COLLISION;
    // The target is not checked here; it is resolved only when a name is opened.
    db.Links[SymbolicLinkName] = DeviceName;
    return STATUS_SUCCESS;
}

NTSTATUS IoDeleteSymbolicLink(const std::string& SymbolicLinkName)
{
    auto& db = database();
    std::lock_guard lock(db.Lock);
    return db.Links.erase(SymbolicLinkName) ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}

DEVICE_OBJECT* IoGetAttachedDevice(DEVICE_OBJECT* DeviceObject)
{
    std::lock_guard lock(database().Lock);
    return topOfStack(DeviceObject);
}

// The source goes above the current top of the target's stack, not necessarily directly above the
// target. StackSize is one more than the top's: a target of 1, then a filter of 2, then a second
// filter of 3.
NTSTATUS IoAttachDeviceByPointer(DEVICE_OBJECT* SourceDevice, DEVICE_OBJECT* TargetDevice)
{
    if (!SourceDevice || !TargetDevice)
        return STATUS_NO_SUCH_DEVICE;
    std::lock_guard lock(database().Lock);
    DEVICE_OBJECT* top = topOfStack(TargetDevice);
    top->AttachedDevice = SourceDevice;
    SourceDevice->StackSize = static_cast<CHAR>(top->StackSize + 1);
    return STATUS_SUCCESS;
}

// Only the upward pointer is cleared; the detached device keeps its StackSize.
void IoDetachDevice(DEVICE_OBJECT* TargetDevice)
{
    std::lock_guard lock(database().Lock);
    TargetDevice->AttachedDevice = nullptr;
}

// CurrentLocation starts one past the end, so the first IoCallDriver selects the last slot.
// Locations are used from the end towards index 0 as the request goes down.
IRP* IoAllocateIrp(CHAR StackSize)
{
    auto* irp = new IRP;
    irp->Stack.resize(static_cast<std::size_t>(StackSize));
    irp->StackCount = StackSize;
    irp->CurrentLocation = static_cast<CHAR>(StackSize + 1);
    return irp;
}

void IoFreeIrp(IRP* Irp)
{
    delete Irp;
}

IO_STACK_LOCATION* IoGetCurrentIrpStackLocation(IRP* Irp)
{
    return &Irp->Stack[static_cast<std::size_t>(Irp->CurrentLocation - 1)];
}

// Precondition: CurrentLocation is at least 2, so a location below the current one exists.
IO_STACK_LOCATION* IoGetNextIrpStackLocation(IRP* Irp)
{
    return &Irp->Stack[static_cast<std::size_t>(Irp->CurrentLocation - 2)];
}

// The copy carries the parameters down but clears the completion routine, context and control
// bits. This keeps the upper driver's routine from running a second time, one level lower.
void IoCopyCurrentIrpStackLocationToNext(IRP* Irp)
{
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(Irp);
    *next = *IoGetCurrentIrpStackLocation(Irp);
    next->CompletionRoutine = nullptr;
    next->Context = nullptr;
    next->Control = 0;
}

void IoSetCompletionRoutine(IRP* Irp, PIO_COMPLETION_ROUTINE CompletionRoutine, PVOID Context,
                            BOOLEAN InvokeOnSuccess, BOOLEAN InvokeOnError, BOOLEAN InvokeOnCancel)
{
    // The routine is stored in the lower driver's location and runs when the completion walk
    // leaves that location.
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(Irp);
    next->CompletionRoutine = CompletionRoutine;
    next->Context = Context;
    next->Control = 0;
    if (InvokeOnSuccess)
        next->Control |= SL_INVOKE_ON_SUCCESS;
    if (InvokeOnError)
        next->Control |= SL_INVOKE_ON_ERROR;
    if (InvokeOnCancel)
        next->Control |= SL_INVOKE_ON_CANCEL;
}

void IoMarkIrpPending(IRP* Irp)
{
    IoGetCurrentIrpStackLocation(Irp)->Control |= SL_PENDING_RETURNED;
}

// The location is lowered before dispatch. A driver that calls down more times than the IRP has
// locations aborts the process, for example below a device whose StackSize was not raised on
// attach.
NTSTATUS IoCallDriver(DEVICE_OBJECT* DeviceObject, IRP* Irp)
{
    if (--Irp->CurrentLocation <= 0) {
        DbgPrint("I/O manager: no more IRP stack locations\n");
        std::abort();
    }
    IO_STACK_LOCATION* location = IoGetCurrentIrpStackLocation(Irp);
    location->DeviceObject = DeviceObject;
    return DeviceObject->DriverObject->MajorFunction[location->MajorFunction](DeviceObject, Irp);
}

void IoCompleteRequest(IRP* Irp, CHAR)
{
    // Walk up from the completing driver's location. A completion routine
    // sits in the location of the driver below the one that set it, and runs
    // with that upper driver's location current.
    while (Irp->CurrentLocation <= Irp->StackCount) {
        IO_STACK_LOCATION* location = IoGetCurrentIrpStackLocation(Irp);
        // PendingReturned describes the location being left, so a completion routine sees whether
        // the driver below marked the request pending.
        Irp->PendingReturned = (location->Control & SL_PENDING_RETURNED) != 0;
        ++Irp->CurrentLocation;
        const bool hasUpper = Irp->CurrentLocation <= Irp->StackCount;
        const NTSTATUS status = Irp->IoStatus.Status;
        // A routine runs on success with SL_INVOKE_ON_SUCCESS, on failure with SL_INVOKE_ON_ERROR,
        // or on a cancelled IRP with SL_INVOKE_ON_CANCEL.
        const bool invoke = location->CompletionRoutine &&
                            ((NT_SUCCESS(status) && (location->Control & SL_INVOKE_ON_SUCCESS)) ||
                             (!NT_SUCCESS(status) && (location->Control & SL_INVOKE_ON_ERROR)) ||
                             (Irp->Cancel && (location->Control & SL_INVOKE_ON_CANCEL)));
        if (invoke) {
            // The routine receives the device of the driver that set it; above the top location
            // there is none, so it gets null.
            DEVICE_OBJECT* upper = hasUpper ? IoGetCurrentIrpStackLocation(Irp)->DeviceObject : nullptr;
            // STATUS_MORE_PROCESSING_REQUIRED stops the walk and leaves the caller's event
            // unsignalled.
            if (location->CompletionRoutine(upper, Irp, location->Context) == STATUS_MORE_PROCESSING_REQUIRED)
                return;
        } else if (Irp->PendingReturned && hasUpper) {
            // Without a routine, pending is copied up one location, so each upper level reads as
            // marked pending.
            IoMarkIrpPending(Irp);
        }
    }
    if (Irp->UserEvent)
        KeSetEvent(Irp->UserEvent, IO_NO_INCREMENT, false);
}

NTSTATUS IoLoadDriver(PDRIVER_INITIALIZE DriverInit, const std::string& DriverName,
                      DRIVER_OBJECT** DriverObject)
{
    auto driver = std::make_unique<DRIVER_OBJECT>();
    driver->DriverName = "\\Driver\\" + DriverName;
    // Every major function defaults to invalidDeviceRequest, so dispatch never finds an unset slot
    // unless the driver stores null itself.
    std::fill(std::begin(driver->MajorFunction), std::end(driver->MajorFunction), invalidDeviceRequest);
    const NTSTATUS status =
        DriverInit(driver.get(), "\\Registry\\Machine\\System\\CurrentControlSet\\Services\\" + DriverName);
    *DriverObject = NT_SUCCESS(status) ? driver.release() : nullptr;
    return status;
}

void IoUnloadDriver(DRIVER_OBJECT* DriverObject)
{
    if (DriverObject->DriverUnload)
        DriverObject->DriverUnload(DriverObject);
    // Devices the driver created are not deleted here; its unload routine is where they go.
    delete DriverObject;
}

IoResult NtCreateFile(FILE_OBJECT** FileObject, const std::string& ObjectName, ACCESS_MASK)
{
    *FileObject = nullptr;
    DEVICE_OBJECT* device = nullptr;
    {
        auto& db = database();
        std::lock_guard lock(db.Lock);
        std::string name = ObjectName;
        for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
            const auto link = db.Links.find(name);
            if (link == db.Links.end())
                break;
            name = link->second;
        }
        const auto found = db.Devices.find(name);
        if (found == db.Devices.end())
            return {STATUS_OBJECT_NAME_NOT_FOUND, 0};
        device = found->second;
    }
    // The file starts with one reference; if the create fails it is deleted without a close.
    auto* file = new FILE_OBJECT;
    file->DeviceObject = device;
    Request request;
    const IoResult result = sendRequest(file, IRP_MJ_CREATE, 0, nullptr, request);
    if (NT_SUCCESS(result.Status))
        *FileObject = file;
    else
        delete file;
    return result;
}

void ObDereferenceObject(FILE_OBJECT* FileObject)
{
    // fetch_sub returns the previous count, so only the call that takes it from 1 to 0 sends the
    // close and frees the object.
    if (FileObject->ReferenceCount.fetch_sub(1) != 1)
        return;
    Request request;
    sendRequest(FileObject, IRP_MJ_CLOSE, 0, nullptr, request);
    delete FileObject;
}

void NtClose(FILE_OBJECT* FileObject)
{
    Request request;
    // Cleanup is sent first; the close follows only if no other reference remains.
    sendRequest(FileObject, IRP_MJ_CLEANUP, 0, nullptr, request);
    ObDereferenceObject(FileObject);
}

NTSTATUS IoGetDeviceObjectPointer(const std::string& ObjectName, ACCESS_MASK DesiredAccess,
                                  FILE_OBJECT** FileObject, DEVICE_OBJECT** DeviceObject)
{
    *DeviceObject = nullptr;
    const IoResult result = NtCreateFile(FileObject, ObjectName, DesiredAccess);
    if (NT_SUCCESS(result.Status))
        *DeviceObject = IoGetAttachedDevice((*FileObject)->DeviceObject);
    return result.Status;
}

IoResult NtReadFile(FILE_OBJECT* FileObject, void* Buffer, ULONG Length)
{
    Request request;
    const IoResult result = sendRequest(
        FileObject, IRP_MJ_READ, Length, [&](IO_STACK_LOCATION& l) { l.Parameters.Read.Length = Length; }, request);
    return copyOut(result, request, Buffer, Length);
}

IoResult NtWriteFile(FILE_OBJECT* FileObject, const void* Buffer, ULONG Length)
{
    Request request;
    return sendRequest(
        FileObject, IRP_MJ_WRITE, Length,
        [&](IO_STACK_LOCATION& l) {
            l.Parameters.Write.Length = Length;
            // This copy runs inside fill, after sendRequest has sized the system buffer to Length.
            if (Length)
                std::memcpy(request.SystemBuffer.data(), Buffer, Length);
        },
        request);
}

IoResult NtDeviceIoControlFile(FILE_OBJECT* FileObject, ULONG IoControlCode, const void* InputBuffer,
                               ULONG InputBufferLength, void* OutputBuffer, ULONG OutputBufferLength)
{
    Request request;
    const IoResult result = sendRequest(
        FileObject, IRP_MJ_DEVICE_CONTROL, std::max(InputBufferLength, OutputBufferLength),
        [&](IO_STACK_LOCATION& l) {
            l.Parameters.DeviceIoControl.IoControlCode = IoControlCode;
            l.Parameters.DeviceIoControl.InputBufferLength = InputBufferLength;
            l.Parameters.DeviceIoControl.OutputBufferLength = OutputBufferLength;
            if (InputBufferLength)
                std::memcpy(request.SystemBuffer.data(), InputBuffer, InputBufferLength);
        },
        request);
    return copyOut(result, request, OutputBuffer, OutputBufferLength);
}

IoResult NtSendRequest(FILE_OBJECT* FileObject, UCHAR MajorFunction)
{
    Request request;
    IoResult result = sendRequest(FileObject, MajorFunction, 0, nullptr, request);
    // The request has no buffer, so any byte count a driver reports is dropped.
    result.Information = 0;
    return result;
}

}  // namespace nt
