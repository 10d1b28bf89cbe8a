// The I/O manager's contract as a filter driver relies on it: names and links,
// stacks, the walk of completion routines, pending from another thread,
// buffered I/O and the default refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/nt/io_manager.h"

using namespace nt;

namespace {

// A lower driver that completes every request with a set status, either at
// once or later from a thread of its own.
struct Lower {
    // These statics outlive each test, so SetUp resets them.
    static inline NTSTATUS status = STATUS_SUCCESS;
    static inline bool pend = false;
    // Threads that complete pending requests; TearDown joins them before any device is deleted.
    static inline std::vector<std::thread> completers;

    static NTSTATUS Dispatch(DEVICE_OBJECT*, IRP* irp)
    {
        // Read for every request kind. The length becomes both the byte count reported and the
        // number of bytes filled.
        const ULONG length = IoGetCurrentIrpStackLocation(irp)->Parameters.Read.Length;
        auto complete = [irp, length] {
            irp->IoStatus.Status = status;
            irp->IoStatus.Information = length;
            // Fills the buffered-I/O system buffer with 'r', so a test can see whether the data
            // reaches the caller's buffer.
            if (irp->AssociatedIrp.SystemBuffer)
                std::memset(irp->AssociatedIrp.SystemBuffer, 'r', length);
            IoCompleteRequest(irp, IO_NO_INCREMENT);
        };
        if (!pend) {
            const NTSTATUS result = status;
            complete();
            return result;
        }
        // Marks the IRP pending before returning STATUS_PENDING. Completion then happens on
        // another thread, after dispatch has returned.
        IoMarkIrpPending(irp);
        completers.emplace_back(complete);
        return STATUS_PENDING;
    }

    static NTSTATUS Init(DRIVER_OBJECT* driver, const std::string&)
    {
        driver->MajorFunction[IRP_MJ_CREATE] = Dispatch;
        driver->MajorFunction[IRP_MJ_CLOSE] = Dispatch;
        driver->MajorFunction[IRP_MJ_CLEANUP] = Dispatch;
        driver->MajorFunction[IRP_MJ_READ] = Dispatch;
        DEVICE_OBJECT* device = nullptr;
        const std::string name = "\\Device\\Lower0";
        NTSTATUS s = IoCreateDevice(driver, 0, &name, FILE_DEVICE_SERIAL_PORT, 0, false, &device);
        if (NT_SUCCESS(s))
            s = IoCreateSymbolicLink("\\??\\LOWER", name);
        return s;
    }
};

// A filter that records which completion routines ran, and propagates pending
// only when told to.
struct Filter {
    static inline bool propagatePending = true;
    static inline std::vector<std::string> seen;

    static NTSTATUS Complete(DEVICE_OBJECT* device, IRP* irp, PVOID context)
    {
        // Re-marking pending when the lower driver returned it keeps the two in agreement. Turning
        // propagatePending off breaks that on purpose, for PendingNotPropagatedIsReported.
        if (propagatePending && irp->PendingReturned)
            IoMarkIrpPending(irp);
        // context is the string passed to IoSetCompletionRoutine, and the suffix records whether
        // the routine got a device. One entry is added per completion.
        seen.push_back(static_cast<const char*>(context) + std::string(device ? " on filter" : " no device"));
        return STATUS_SUCCESS;
    }

    static NTSTATUS Dispatch(DEVICE_OBJECT* device, IRP* irp)
    {
        // The lower driver gets the same parameters. The three trues run the routine on success,
        // on error and on cancel.
        IoCopyCurrentIrpStackLocationToNext(irp);
        IoSetCompletionRoutine(irp, Complete, const_cast<char*>("completion"), true, true, true);
        // The extension's single pointer is the lower device, stored during Init.
        return IoCallDriver(static_cast<DEVICE_OBJECT**>(device->DeviceExtension)[0], irp);
    }

    static NTSTATUS Init(DRIVER_OBJECT* driver, const std::string&)
    {
        driver->MajorFunction[IRP_MJ_CREATE] = Dispatch;
        driver->MajorFunction[IRP_MJ_CLOSE] = Dispatch;
        driver->MajorFunction[IRP_MJ_CLEANUP] = Dispatch;
        driver->MajorFunction[IRP_MJ_READ] = Dispatch;
        FILE_OBJECT* file = nullptr;
        DEVICE_OBJECT* lower = nullptr;
        // Opens the lower device to get its pointer. The file reference is dropped after
        // attaching, so that close already passes through the filter.
        NTSTATUS s = IoGetDeviceObjectPointer("\\??\\LOWER", FILE_ALL_ACCESS, &file, &lower);
        if (!NT_SUCCESS(s))
            return s;
        DEVICE_OBJECT* filter = nullptr;
        // The extension is sized for exactly one pointer. The device has no name and copies the
        // lower device's type.
        s = IoCreateDevice(driver, sizeof(DEVICE_OBJECT*), nullptr, lower->DeviceType, 0, false, &filter);
        if (NT_SUCCESS(s)) {
            static_cast<DEVICE_OBJECT**>(filter->DeviceExtension)[0] = lower;
            s = IoAttachDeviceByPointer(filter, lower);
        }
        ObDereferenceObject(file);
        return s;
    }
};

class IoManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Lower::status = STATUS_SUCCESS;
        Lower::pend = false;
        Filter::propagatePending = true;
        Filter::seen.clear();
        // Debug output is captured so tests can check that the I/O manager stayed silent or
        // complained.
        previousSink_ = SetDebugPrintSink([this](const std::string& line) { debugLines_.push_back(line); });
        ASSERT_EQ(IoLoadDriver(Lower::Init, "lower", &lower_), STATUS_SUCCESS);
    }

    void TearDown() override
    {
        for (auto& t : Lower::completers)
            t.join();
        Lower::completers.clear();
        // Teardown runs in reverse order of setup: detach and remove the filter first, then the
        // link, the lower device and its driver.
        if (filter_) {
            IoDetachDevice(lower_->DeviceObject);
            IoDeleteDevice(filter_->DeviceObject);
            IoUnloadDriver(filter_);
        }
        IoDeleteSymbolicLink("\\??\\LOWER");
        IoDeleteDevice(lower_->DeviceObject);
        IoUnloadDriver(lower_);
        SetDebugPrintSink(previousSink_);
    }

    void loadFilter() { ASSERT_EQ(IoLoadDriver(Filter::Init, "filter", &filter_), STATUS_SUCCESS); }

    DRIVER_OBJECT* lower_ = nullptr;
    DRIVER_OBJECT* filter_ = nullptr;
    std::vector<std::string> debugLines_;
    DebugPrintSink previousSink_;
};

TEST_F(IoManagerTest, NamesAndLinksResolveAndCollide)
{
    FILE_OBJECT* file = nullptr;
    // Each call here fails for a different reason: a missing link, a link name taken, a device
    // name taken, and deleting a link that does not exist.
    EXPECT_EQ(NtCreateFile(&file, "\\??\\NOTHERE", FILE_ALL_ACCESS).Status, STATUS_OBJECT_NAME_NOT_FOUND);
    EXPECT_EQ(IoCreateSymbolicLink("\\??\\LOWER", "\\Device\\Other"), STATUS_OBJECT_NAME_COLLISION);
    DEVICE_OBJECT* device = nullptr;
    const std::string name = "\\Device\\Lower0";
    EXPECT_EQ(IoCreateDevice(lower_, 0, &name, 0, 0, false, &device), STATUS_OBJECT_NAME_COLLISION);
    EXPECT_EQ(IoDeleteSymbolicLink("\\??\\NOTHERE"), STATUS_OBJECT_NAME_NOT_FOUND);

    ASSERT_EQ(NtCreateFile(&file, "\\??\\LOWER", FILE_ALL_ACCESS).Status, STATUS_SUCCESS);
    NtClose(file);
}

TEST_F(IoManagerTest, DeviceCreationFailsWhenPoolFails)
{
    // Every allocation fails. IoCreateDevice must report insufficient resources and leave the
    // out-pointer null; the old predicate is restored so other tests keep working allocations.
    auto previous = ExSetPoolFailure([](POOL_TYPE, std::size_t, ULONG) { return true; });
    DEVICE_OBJECT* device = nullptr;
    EXPECT_EQ(IoCreateDevice(lower_, 16, nullptr, 0, 0, false, &device), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(device, nullptr);
    ExSetPoolFailure(previous);
}

TEST_F(IoManagerTest, UnregisteredRequestKindIsRefused)
{
    FILE_OBJECT* file = nullptr;
    ASSERT_EQ(NtCreateFile(&file, "\\??\\LOWER", FILE_ALL_ACCESS).Status, STATUS_SUCCESS);
    // Lower registers no handler for this request kind, so the default handler refuses it.
    EXPECT_EQ(NtSendRequest(file, IRP_MJ_QUERY_INFORMATION).Status, STATUS_INVALID_DEVICE_REQUEST);
    NtClose(file);
}

TEST_F(IoManagerTest, CompletionRoutineRunsOnTheFilterForEveryOutcome)
{
    loadFilter();
    // The attach's own file object closed through the new filter.
    EXPECT_EQ(Filter::seen, std::vector<std::string>{"completion on filter"});

    struct Case {
        bool pend;
        NTSTATUS status;
    };
    // Each case pairs immediate or pending completion with success or error.
    for (const Case c : {Case{false, STATUS_SUCCESS}, Case{false, STATUS_IO_DEVICE_ERROR},
                         Case{true, STATUS_SUCCESS}, Case{true, STATUS_IO_DEVICE_ERROR}}) {
        SCOPED_TRACE(testing::Message() << "pend " << c.pend << " status " << StatusName(c.status));
        // Create and close always complete at once with success, so only the read sees the case's
        // settings.
        Lower::pend = false;
        Lower::status = STATUS_SUCCESS;
        FILE_OBJECT* file = nullptr;
        ASSERT_EQ(NtCreateFile(&file, "\\??\\LOWER", FILE_ALL_ACCESS).Status, STATUS_SUCCESS);
        Lower::pend = c.pend;
        Lower::status = c.status;
        // Cleared after the create, so seen holds only the read's completion.
        Filter::seen.clear();
        char buffer[8] = {};
        const IoResult result = NtReadFile(file, buffer, 5);
        EXPECT_EQ(result.Status, c.status);
        // On failure the caller gets no byte count and no data, even though Lower set both. The
        // copy back to the caller's buffer happens only on success.
        EXPECT_EQ(result.Information, NT_SUCCESS(c.status) ? 5u : 0u);
        EXPECT_EQ(std::string(buffer), NT_SUCCESS(c.status) ? "rrrrr" : "");
        EXPECT_EQ(Filter::seen, std::vector<std::string>{"completion on filter"});
        Lower::pend = false;
        Lower::status = STATUS_SUCCESS;
        NtClose(file);
    }
    // With pending propagated correctly, the I/O manager prints nothing.
    EXPECT_TRUE(debugLines_.empty());
}

TEST_F(IoManagerTest, PendingNotPropagatedIsReported)
{
    loadFilter();
    FILE_OBJECT* file = nullptr;
    ASSERT_EQ(NtCreateFile(&file, "\\??\\LOWER", FILE_ALL_ACCESS).Status, STATUS_SUCCESS);
    Filter::propagatePending = false;
    Lower::pend = true;
    char buffer[4];
    // The read's own result is not checked here; only the complaint about the pending mismatch
    // matters.
    NtReadFile(file, buffer, sizeof buffer);
    // Reset before closing, so the close completes at once and adds no second message.
    Lower::pend = false;
    NtClose(file);
    ASSERT_EQ(debugLines_.size(), 1u);
    EXPECT_EQ(debugLines_[0], "I/O manager: pending returned and pending marked disagree\n");
}

TEST_F(IoManagerTest, DetachedFilterNoLongerSeesRequests)
{
    loadFilter();
    // Once detached, creates and closes go straight to the lower device, and the filter's
    // completion routine no longer runs.
    IoDetachDevice(lower_->DeviceObject);
    Filter::seen.clear();
    FILE_OBJECT* file = nullptr;
    ASSERT_EQ(NtCreateFile(&file, "\\??\\LOWER", FILE_ALL_ACCESS).Status, STATUS_SUCCESS);
    NtClose(file);
    EXPECT_TRUE(Filter::seen.empty());
    IoDeleteDevice(filter_->DeviceObject);
    IoUnloadDriver(filter_);
    // Cleared because the filter is already gone, so TearDown must not detach or delete it again.
    filter_ = nullptr;
}

}  // namespace
