#pragma once
// The part of the NT kernel that a filter driver uses, in user space: driver
// and device objects, named devices and symbolic links, device stacks, IRPs
// with stack locations and completion routines, spin locks, events,
// interlocked counters, pool with tags and the debug print.
//
// Names and meanings follow the kernel's, so that driver code reads as it
// would there. Device names are plain ASCII strings ("\Device\TrzMon",
// "\??\COM1").
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/nt/status.h"

namespace nt {

using UCHAR = std::uint8_t;
using CHAR = std::int8_t;
using USHORT = std::uint16_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using ULONG_PTR = std::uintptr_t;
using PVOID = void*;
using BOOLEAN = bool;
using KIRQL = UCHAR;
using ACCESS_MASK = ULONG;

// Major functions.
constexpr UCHAR IRP_MJ_CREATE = 0x00;
constexpr UCHAR IRP_MJ_CLOSE = 0x02;
constexpr UCHAR IRP_MJ_READ = 0x03;
constexpr UCHAR IRP_MJ_WRITE = 0x04;
constexpr UCHAR IRP_MJ_QUERY_INFORMATION = 0x05;
constexpr UCHAR IRP_MJ_FLUSH_BUFFERS = 0x09;
constexpr UCHAR IRP_MJ_DEVICE_CONTROL = 0x0E;
constexpr UCHAR IRP_MJ_CLEANUP = 0x12;
constexpr UCHAR IRP_MJ_MAXIMUM_FUNCTION = 0x1B;

// Device types and flags.
constexpr ULONG FILE_DEVICE_SERIAL_PORT = 0x1B;
constexpr ULONG FILE_DEVICE_UNKNOWN = 0x22;
constexpr ULONG DO_BUFFERED_IO = 0x00000004;
constexpr ULONG DO_EXCLUSIVE = 0x00000008;
constexpr ULONG DO_DEVICE_INITIALIZING = 0x00000080;

constexpr ACCESS_MASK FILE_ALL_ACCESS = 0x001F01FF;

// Stack location control bits.
constexpr UCHAR SL_PENDING_RETURNED = 0x01;
constexpr UCHAR SL_INVOKE_ON_CANCEL = 0x20;
constexpr UCHAR SL_INVOKE_ON_SUCCESS = 0x40;
constexpr UCHAR SL_INVOKE_ON_ERROR = 0x80;

constexpr CHAR IO_NO_INCREMENT = 0;

// Control codes: device type, function, transfer method and access.
constexpr ULONG METHOD_BUFFERED = 0;
constexpr ULONG FILE_ANY_ACCESS = 0;
constexpr ULONG CTL_CODE(ULONG deviceType, ULONG function, ULONG method, ULONG access)
{
    return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

struct DRIVER_OBJECT;
struct DEVICE_OBJECT;
struct FILE_OBJECT;
struct IRP;

using PDRIVER_DISPATCH = NTSTATUS (*)(DEVICE_OBJECT* DeviceObject, IRP* Irp);
using PDRIVER_UNLOAD = void (*)(DRIVER_OBJECT* DriverObject);
using PDRIVER_INITIALIZE = NTSTATUS (*)(DRIVER_OBJECT* DriverObject, const std::string& RegistryPath);
using PIO_COMPLETION_ROUTINE = NTSTATUS (*)(DEVICE_OBJECT* DeviceObject, IRP* Irp, PVOID Context);

struct DRIVER_OBJECT {
    std::string DriverName;
    DEVICE_OBJECT* DeviceObject = nullptr;  // the driver's devices, newest first
    PDRIVER_UNLOAD DriverUnload = nullptr;
    PDRIVER_DISPATCH MajorFunction[IRP_MJ_MAXIMUM_FUNCTION + 1] = {};
};

struct DEVICE_OBJECT {
    DRIVER_OBJECT* DriverObject = nullptr;
    DEVICE_OBJECT* NextDevice = nullptr;      // next device of the same driver
    DEVICE_OBJECT* AttachedDevice = nullptr;  // the device attached directly above
    PVOID DeviceExtension = nullptr;
    ULONG DeviceType = 0;
    ULONG Characteristics = 0;
    ULONG Flags = 0;
    CHAR StackSize = 1;
    std::string Name;  // empty for an unnamed device
};

struct FILE_OBJECT {
    DEVICE_OBJECT* DeviceObject = nullptr;  // the device that was opened by name
    std::atomic<LONG> ReferenceCount{1};
    PVOID FsContext = nullptr;  // the opened driver's own, per open
};

struct IO_STATUS_BLOCK {
    NTSTATUS Status = STATUS_SUCCESS;
    ULONG_PTR Information = 0;
};

struct IO_STACK_LOCATION {
    UCHAR MajorFunction = 0;
    UCHAR MinorFunction = 0;
    UCHAR Flags = 0;
    UCHAR Control = 0;
    struct {
        struct {
            ULONG Length = 0;
        } Read, Write;
        struct {
            ULONG OutputBufferLength = 0;
            ULONG InputBufferLength = 0;
            ULONG IoControlCode = 0;
        } DeviceIoControl;
    } Parameters;
    DEVICE_OBJECT* DeviceObject = nullptr;
    FILE_OBJECT* FileObject = nullptr;
    PIO_COMPLETION_ROUTINE CompletionRoutine = nullptr;
    PVOID Context = nullptr;
};

struct KEVENT;

struct IRP {
    IO_STATUS_BLOCK IoStatus;
    struct {
        PVOID SystemBuffer = nullptr;
    } AssociatedIrp;
    BOOLEAN PendingReturned = false;
    BOOLEAN Cancel = false;
    CHAR StackCount = 0;
    CHAR CurrentLocation = 0;  // 1-based; StackCount + 1 before the first call
    std::vector<IO_STACK_LOCATION> Stack;
    KEVENT* UserEvent = nullptr;  // signalled when completion has run to the top
};

// Devices, links and stacks.
NTSTATUS IoCreateDevice(DRIVER_OBJECT* DriverObject, ULONG DeviceExtensionSize,
                        const std::string* DeviceName, ULONG DeviceType,
                        ULONG DeviceCharacteristics, BOOLEAN Exclusive,
                        DEVICE_OBJECT** DeviceObject);
void IoDeleteDevice(DEVICE_OBJECT* DeviceObject);
NTSTATUS IoCreateSymbolicLink(const std::string& SymbolicLinkName, const std::string& DeviceName);
NTSTATUS IoDeleteSymbolicLink(const std::string& SymbolicLinkName);
// Opens the named device (through links) and returns the file object and the
// device at the top of its stack. The file object is released with
// ObDereferenceObject, which sends its close down the stack.
NTSTATUS IoGetDeviceObjectPointer(const std::string& ObjectName, ACCESS_MASK DesiredAccess,
                                  FILE_OBJECT** FileObject, DEVICE_OBJECT** DeviceObject);
void ObDereferenceObject(FILE_OBJECT* FileObject);
// Attaches SourceDevice on top of the stack that TargetDevice belongs to.
NTSTATUS IoAttachDeviceByPointer(DEVICE_OBJECT* SourceDevice, DEVICE_OBJECT* TargetDevice);
// Detaches whatever is attached directly above TargetDevice.
void IoDetachDevice(DEVICE_OBJECT* TargetDevice);
DEVICE_OBJECT* IoGetAttachedDevice(DEVICE_OBJECT* DeviceObject);

// IRPs.
IRP* IoAllocateIrp(CHAR StackSize);
void IoFreeIrp(IRP* Irp);
IO_STACK_LOCATION* IoGetCurrentIrpStackLocation(IRP* Irp);
IO_STACK_LOCATION* IoGetNextIrpStackLocation(IRP* Irp);
void IoCopyCurrentIrpStackLocationToNext(IRP* Irp);
void IoSetCompletionRoutine(IRP* Irp, PIO_COMPLETION_ROUTINE CompletionRoutine, PVOID Context,
                            BOOLEAN InvokeOnSuccess, BOOLEAN InvokeOnError, BOOLEAN InvokeOnCancel);
void IoMarkIrpPending(IRP* Irp);
NTSTATUS IoCallDriver(DEVICE_OBJECT* DeviceObject, IRP* Irp);
// Runs the completion routines from the current location up to the top and
// then hands the request back to its originator.
void IoCompleteRequest(IRP* Irp, CHAR PriorityBoost);

// Spin lock: one lock, never held across a wait.
struct KSPIN_LOCK {
    std::mutex Lock;
};
void KeInitializeSpinLock(KSPIN_LOCK* SpinLock);
void KeAcquireSpinLock(KSPIN_LOCK* SpinLock, KIRQL* OldIrql);
void KeReleaseSpinLock(KSPIN_LOCK* SpinLock, KIRQL NewIrql);

// Events.
enum EVENT_TYPE { NotificationEvent, SynchronizationEvent };
enum KWAIT_REASON { Executive };
enum KPROCESSOR_MODE { KernelMode, UserMode };

struct KEVENT {
    EVENT_TYPE Type = NotificationEvent;
    bool Signalled = false;
    std::atomic<int> Waiters{0};  // threads blocked in a wait on this event
    std::mutex Lock;
    std::condition_variable Changed;
};
void KeInitializeEvent(KEVENT* Event, EVENT_TYPE Type, BOOLEAN State);
LONG KeSetEvent(KEVENT* Event, LONG Increment, BOOLEAN Wait);
LONG KeResetEvent(KEVENT* Event);
LONG KeReadStateEvent(KEVENT* Event);
// Timeout: null waits for ever; else in 100 ns units, negative for a relative
// time (the only kind supported here).
NTSTATUS KeWaitForSingleObject(KEVENT* Object, KWAIT_REASON WaitReason, KPROCESSOR_MODE WaitMode,
                               BOOLEAN Alertable, const std::int64_t* Timeout);

LONG InterlockedIncrement(LONG* Addend);
LONG InterlockedDecrement(LONG* Addend);
LONG InterlockedExchange(LONG* Target, LONG Value);

// Pool.
enum POOL_TYPE { NonPagedPool, PagedPool };
// The tag as it reads in memory: PoolTag("Ddk ").
constexpr ULONG PoolTag(const char (&text)[5])
{
    return static_cast<ULONG>(static_cast<UCHAR>(text[0])) |
           static_cast<ULONG>(static_cast<UCHAR>(text[1])) << 8 |
           static_cast<ULONG>(static_cast<UCHAR>(text[2])) << 16 |
           static_cast<ULONG>(static_cast<UCHAR>(text[3])) << 24;
}
PVOID ExAllocatePoolWithTag(POOL_TYPE PoolType, std::size_t NumberOfBytes, ULONG Tag);
void ExFreePool(PVOID P);
void ExFreePoolWithTag(PVOID P, ULONG Tag);

// Failure injection for tests: while a predicate is set, an allocation for
// which it answers true fails. Returns the previous predicate.
using PoolFailurePredicate = std::function<bool(POOL_TYPE, std::size_t, ULONG Tag)>;
PoolFailurePredicate ExSetPoolFailure(PoolFailurePredicate predicate);
// Allocations with this tag not yet freed.
std::size_t ExOutstandingAllocations(ULONG Tag);

// Debug print: printf-style, to a sink (standard error unless replaced).
void DbgPrint(const char* Format, ...) __attribute__((format(printf, 1, 2)));
using DebugPrintSink = std::function<void(const std::string& line)>;
DebugPrintSink SetDebugPrintSink(DebugPrintSink sink);

}  // namespace nt
