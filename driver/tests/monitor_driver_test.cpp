// The driver loaded over simulated serial ports: what it records for each
// request on the selected port, its control device, the open count and
// unload, and its load failures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include "driver/serial_ioctl.h"
#include "driver/trzmon.h"
#include "monitor_buffer.h"
#include "monitor_driver.h"
#include "platform/nt/io_manager.h"
#include "record_reader.h"
#include "simulated_serial.h"
#include "testing/pty_pair.h"

using namespace nt;
using namespace trzmon;
using namespace serial_ioctl;
using lower::SimulatedReply;
using trzmon_test::Record;

namespace {

// The value's 4 bytes in host byte order; used for port numbers given to start and for the words
// that records carry.
std::string u32(std::uint32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// Each test loads the driver over simulated ports of its choosing and opens the control device.
// TearDown closes and unloads, and checks that no block is left allocated.
class MonitorDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Completions may run on other threads, so lines are appended under debugLock_, and
        // debugLines() copies them under the same lock.
        previousSink_ = SetDebugPrintSink([this](const std::string& line) {
            std::lock_guard guard(debugLock_);
            debugLines_.push_back(line);
        });
    }

    void TearDown() override
    {
        // Closed before unload. A test that has already unloaded sets driver_ to null so that it
        // is not unloaded twice.
        if (control_)
            NtClose(control_);
        if (driver_)
            IoUnloadDriver(driver_);
        // Unloading must free every block of the record buffer.
        EXPECT_EQ(ExOutstandingAllocations(MONITOR_POOL_TAG), 0u);
        SetDebugPrintSink(previousSink_);
    }

    void load(std::initializer_list<int> ports)
    {
        // Ports are added before loading because filters attach only to ports present at load; a
        // port added later is never attached.
        for (int com : ports)
            sim_.addPort(com);
        ASSERT_EQ(IoLoadDriver(DriverEntry, "trzmon", &driver_), STATUS_SUCCESS);
        ASSERT_EQ(NtCreateFile(&control_, "\\??\\TrzMon", FILE_ALL_ACCESS).Status, STATUS_SUCCESS);
    }

    // output_ is sized to outputLength before the call, and the result's Information is the number
    // of bytes written there.
    IoResult control(ULONG code, const std::string& input = {}, ULONG outputLength = 0)
    {
        output_.assign(outputLength, 0);
        return NtDeviceIoControlFile(control_, code, input.data(), static_cast<ULONG>(input.size()),
                                     output_.data(), outputLength);
    }

    // The port number goes as a 4-byte input; inputs of other lengths are refused.
    NTSTATUS start(std::uint32_t port) { return control(IOCTL_MONITOR_START, u32(port)).Status; }

    // Reads at full buffer size until a read returns no bytes, and collects all records in order.
    std::vector<Record> readAll()
    {
        std::vector<Record> all;
        trzmon_test::readUntilEmpty([&] {
            const IoResult result = control(IOCTL_MONITOR_READ, {}, MONITOR_READ_BUFFER_SIZE);
            EXPECT_EQ(result.Status, STATUS_SUCCESS);
            for (auto& r : trzmon_test::splitRecords(output_.data(), result.Information))
                all.push_back(r);
            return result.Information;
        });
        return all;
    }

    FILE_OBJECT* open(int com)
    {
        FILE_OBJECT* file = nullptr;
        EXPECT_EQ(NtCreateFile(&file, "\\??\\COM" + std::to_string(com), FILE_ALL_ACCESS).Status, STATUS_SUCCESS);
        return file;
    }

    std::vector<std::string> debugLines()
    {
        std::lock_guard guard(debugLock_);
        return debugLines_;
    }

    lower::SimulatedSerialPorts sim_;
    DRIVER_OBJECT* driver_ = nullptr;
    FILE_OBJECT* control_ = nullptr;
    std::vector<char> output_;
    std::mutex debugLock_;
    std::vector<std::string> debugLines_;
    DebugPrintSink previousSink_;
};

using Action = std::function<void(FILE_OBJECT*, lower::SimulatedSerialPorts&)>;

// sent: the bytes the port reports as sent; unset, all of a write that
// succeeds and none of one that fails.
Action write(std::string data, NTSTATUS status = STATUS_SUCCESS, std::optional<ULONG> sent = {})
{
    // The reply is scripted on port 1 before the write, so the next write that port sees gets it.
    return [data, status, sent](FILE_OBJECT* file, lower::SimulatedSerialPorts& sim) {
        sim.script(1, IRP_MJ_WRITE, {status, sent, {}, false});
        EXPECT_EQ(NtWriteFile(file, data.data(), static_cast<ULONG>(data.size())).Status, status);
    };
}

Action read(std::string data, ULONG length = 64)
{
    return [data, length](FILE_OBJECT* file, lower::SimulatedSerialPorts& sim) {
        sim.script(1, IRP_MJ_READ, {STATUS_SUCCESS, {}, data, false});
        std::vector<char> buffer(length);
        // The port returns at most length bytes, so "abcdef" into 4 gives "abcd", and only that is
        // recorded.
        EXPECT_EQ(NtReadFile(file, buffer.data(), length).Information, std::min<ULONG>(length, data.size()));
    };
}

Action ioctl(ULONG code, std::string input = {}, NTSTATUS status = STATUS_SUCCESS)
{
    // The answer is scripted for this code on port 1 only; no output buffer is passed.
    return [code, input, status](FILE_OBJECT* file, lower::SimulatedSerialPorts& sim) {
        sim.scriptControl(1, code, {status, {}, {}, false});
        EXPECT_EQ(NtDeviceIoControlFile(file, code, input.data(), static_cast<ULONG>(input.size()), nullptr, 0).Status,
                  status);
    };
}

// Each case opens port 1, makes one request and closes, so its records always sit between an
// opened and a closed record. readAll drains them before the next case.
TEST_F(MonitorDriverTest, EachRequestOnTheSelectedPortGivesItsRecord)
{
    load({1});
    ASSERT_EQ(start(1), STATUS_SUCCESS);
    const std::string lineControl("\x02\x01\x07", 3);
    struct Case {
        const char* name;
        Action action;
        std::vector<Record> records;  // between the open and the close
    };
    // Setting requests are recorded as they go down, so a refused baud rate is still recorded, but
    // input too short for its code gives no record. A failed write gets a port error record for a
    // device error or a gone device, not for an invalid parameter. Every write that did not go out
    // whole gets an unsent record of status and bytes not sent: 3 - 1 = 2 and 3 - 2 = 1 in the
    // partial cases.
    const Case cases[] = {
        {"write", write("xyz"), {{MONREC_TX_DATA, "xyz"}}},
        // Recorded as they go down, then told as not sent.
        {"failed write",
         write("xyz", STATUS_IO_DEVICE_ERROR),
         {{MONREC_TX_DATA, "xyz"}, {MONREC_PORT_ERROR, u32(0xC0000185)}, {MONREC_TX_UNSENT, u32(0xC0000185) + u32(3)}}},
        {"refused write",
         write("xyz", STATUS_INVALID_PARAMETER),
         {{MONREC_TX_DATA, "xyz"}, {MONREC_TX_UNSENT, u32(0xC000000D) + u32(3)}}},
        {"write that sent 1 of 3", write("xyz", STATUS_SUCCESS, 1),
         {{MONREC_TX_DATA, "xyz"}, {MONREC_TX_UNSENT, u32(0) + u32(2)}}},
        {"write that failed after 2 of 3",
         write("xyz", STATUS_IO_DEVICE_ERROR, 2),
         {{MONREC_TX_DATA, "xyz"}, {MONREC_PORT_ERROR, u32(0xC0000185)}, {MONREC_TX_UNSENT, u32(0xC0000185) + u32(1)}}},
        {"write to a device that is gone",
         write("xyz", STATUS_NO_SUCH_DEVICE),
         {{MONREC_TX_DATA, "xyz"}, {MONREC_PORT_ERROR, u32(0xC000000E)}, {MONREC_TX_UNSENT, u32(0xC000000E) + u32(3)}}},
        {"refused request", ioctl(IOCTL_SERIAL_GET_BAUD_RATE, {}, STATUS_INVALID_PARAMETER), {}},
        {"read", read("abc"), {{MONREC_RX_DATA, "abc"}}},
        {"read time-out", read(""), {}},
        {"read longer than its buffer", read("abcdef", 4), {{MONREC_RX_DATA, "abcd"}}},
        {"baud rate", ioctl(IOCTL_SERIAL_SET_BAUD_RATE, u32(9600)), {{MONREC_BAUDRATE_SET, u32(9600)}}},
        {"refused baud rate", ioctl(IOCTL_SERIAL_SET_BAUD_RATE, u32(12345), STATUS_INVALID_PARAMETER),
         {{MONREC_BAUDRATE_SET, u32(12345)}}},
        {"short baud rate", ioctl(IOCTL_SERIAL_SET_BAUD_RATE, "\x80\x25"), {}},
        {"line control", ioctl(IOCTL_SERIAL_SET_LINE_CONTROL, lineControl), {{MONREC_PORT_PARAMETERS_SET, lineControl}}},
        {"short line control", ioctl(IOCTL_SERIAL_SET_LINE_CONTROL, lineControl.substr(0, 2)), {}},
        {"break on", ioctl(IOCTL_SERIAL_SET_BREAK_ON), {{MONREC_BREAK_SET, ""}}},
        {"break off", ioctl(IOCTL_SERIAL_SET_BREAK_OFF), {}},
        {"dtr set", ioctl(IOCTL_SERIAL_SET_DTR), {{MONREC_DTR_SET, ""}}},
        {"dtr clear", ioctl(IOCTL_SERIAL_CLR_DTR), {{MONREC_DTR_CLEAR, ""}}},
        {"rts set", ioctl(IOCTL_SERIAL_SET_RTS), {{MONREC_RTS_SET, ""}}},
        {"rts clear", ioctl(IOCTL_SERIAL_CLR_RTS), {{MONREC_RTS_CLEAR, ""}}},
        {"xoff", ioctl(IOCTL_SERIAL_SET_XOFF), {{MONREC_XOFF_SET, ""}}},
        {"xon", ioctl(IOCTL_SERIAL_SET_XON), {{MONREC_XON_SET, ""}}},
        {"reading a setting", ioctl(IOCTL_SERIAL_GET_BAUD_RATE), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FILE_OBJECT* file = open(1);
        c.action(file, sim_);
        NtClose(file);
        std::vector<Record> expected{{MONREC_PORT_OPENED, ""}};
        expected.insert(expected.end(), c.records.begin(), c.records.end());
        expected.push_back({MONREC_PORT_CLOSED, ""});
        EXPECT_EQ(readAll(), expected);
    }
}

// A device that stays gone is told once, not at every request that fails;
// once a request succeeds again, the next gap is told anew.
TEST_F(MonitorDriverTest, AGoneDeviceIsRecordedOnceUntilThePortWorksAgain)
{
    load({1});
    ASSERT_EQ(start(1), STATUS_SUCCESS);
    FILE_OBJECT* file = open(1);
    // a and b fail with the device gone, c succeeds, and d fails with the device gone again.
    for (const Action& action : {write("a", STATUS_NO_SUCH_DEVICE), write("b", STATUS_NO_SUCH_DEVICE),
                                 write("c"), write("d", STATUS_NO_SUCH_DEVICE)})
        action(file, sim_);
    NtClose(file);
    // Only a and d bring a port error: b finds the gone state already recorded, and c's success
    // clears it. Each failed write still gets its unsent record of 1 byte.
    const std::string gone = u32(0xC000000E);
    const std::string oneUnsent = gone + u32(1);
    EXPECT_EQ(readAll(), (std::vector<Record>{{MONREC_PORT_OPENED, ""},
                                              {MONREC_TX_DATA, "a"},
                                              {MONREC_PORT_ERROR, gone},
                                              {MONREC_TX_UNSENT, oneUnsent},
                                              {MONREC_TX_DATA, "b"},
                                              {MONREC_TX_UNSENT, oneUnsent},
                                              {MONREC_TX_DATA, "c"},
                                              {MONREC_TX_DATA, "d"},
                                              {MONREC_PORT_ERROR, gone},
                                              {MONREC_TX_UNSENT, oneUnsent},
                                              {MONREC_PORT_CLOSED, ""}}));
}

// Capture that starts while a write is under way has not recorded its
// bytes, so their failure is not told as bytes unsent either.
TEST_F(MonitorDriverTest, AWriteUnderWayWhenCaptureStartsIsNotToldAsUnsent)
{
    // The port is opened before any start, so no opened record is made.
    load({1});
    FILE_OBJECT* file = open(1);
    SimulatedReply failing{STATUS_IO_DEVICE_ERROR, {}, {}, false};
    // The start runs while the write is at the port, after it went down unrecorded.
    failing.meanwhile = [this] { EXPECT_EQ(start(1), STATUS_SUCCESS); };
    sim_.script(1, IRP_MJ_WRITE, failing);
    EXPECT_EQ(NtWriteFile(file, "xyz", 3).Status, STATUS_IO_DEVICE_ERROR);
    NtClose(file);
    // Capture is on when the write completes, so its error is recorded. No bytes were recorded, so
    // there is no unsent record; the close follows.
    EXPECT_EQ(readAll(), (std::vector<Record>{{MONREC_PORT_ERROR, u32(0xC0000185)}, {MONREC_PORT_CLOSED, ""}}));
}

TEST_F(MonitorDriverTest, OtherPortsPassThroughWithoutRecords)
{
    // Port 2 is attached but not selected, so its traffic is passed on without records.
    load({1, 2});
    ASSERT_EQ(start(1), STATUS_SUCCESS);
    FILE_OBJECT* file = open(2);
    write("to two")(file, sim_);
    NtClose(file);
    EXPECT_TRUE(readAll().empty());
    // The close on port 2 still reached the simulated port.
    EXPECT_EQ(sim_.requests(2).back().major, IRP_MJ_CLOSE);
}

TEST_F(MonitorDriverTest, StartAnswersNoSuchDeviceForPortsWithoutFilter)
{
    load({1});
    sim_.addPort(3);  // appears after load: never attached
    // None of these ports has a filter: 2 was never present, 3 appeared after load, and 0, 33 and
    // 0xFFFFFFFF are the other numbers tried.
    for (std::uint32_t port : {0u, 2u, 3u, 33u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(start(port), STATUS_NO_SUCH_DEVICE);
    }
    EXPECT_EQ(start(1), STATUS_SUCCESS);
}

// Each case first starts port 1 successfully. An empty capture afterwards shows that the failed
// start turned monitoring off, rather than leaving the earlier start in place.
TEST_F(MonitorDriverTest, FailedStartLeavesMonitoringOff)
{
    load({1});
    struct Case {
        const char* name;
        std::string input;
        NTSTATUS status;
    };
    // Three bytes are one short of the 4-byte port number.
    const Case cases[] = {
        {"absent port", u32(5), STATUS_NO_SUCH_DEVICE},
        {"no input", "", STATUS_INVALID_PARAMETER},
        {"three bytes", std::string("\x01\x00\x00", 3), STATUS_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(start(1), STATUS_SUCCESS);
        EXPECT_EQ(control(IOCTL_MONITOR_START, c.input).Status, c.status);
        FILE_OBJECT* file = open(1);
        NtClose(file);
        EXPECT_TRUE(readAll().empty());
    }
}

TEST_F(MonitorDriverTest, WithoutPortsOnlyTheControlDeviceExists)
{
    load({});
    for (std::uint32_t port = 1; port <= 32; ++port)
        EXPECT_EQ(start(port), STATUS_NO_SUCH_DEVICE);
    // The driver's device list holds only the control device, with nothing after it.
    EXPECT_EQ(g_monDriverObject->DeviceObject, g_monControlDevice);
    EXPECT_EQ(g_monControlDevice->NextDevice, nullptr);
}

TEST_F(MonitorDriverTest, ControlDeviceRequests)
{
    load({});
    struct Case {
        const char* name;
        std::function<IoResult()> request;
        NTSTATUS status;
    };
    // Reads, writes and flushes of the control device succeed with no bytes, and a stop succeeds
    // even though nothing was started. Other request kinds and unknown control codes are refused.
    // A read buffer of 65522 is too small; one of 65523 succeeds with zero bytes, since nothing
    // was captured.
    const Case cases[] = {
        {"read", [&] { char b[4]; return NtReadFile(control_, b, 4); }, STATUS_SUCCESS},
        {"write", [&] { return NtWriteFile(control_, "ab", 2); }, STATUS_SUCCESS},
        {"flush", [&] { return NtSendRequest(control_, IRP_MJ_FLUSH_BUFFERS); }, STATUS_SUCCESS},
        {"query information", [&] { return NtSendRequest(control_, IRP_MJ_QUERY_INFORMATION); },
         STATUS_INVALID_DEVICE_REQUEST},
        {"stop", [&] { return control(IOCTL_MONITOR_STOP, u32(0)); }, STATUS_SUCCESS},
        {"read 65522", [&] { return control(IOCTL_MONITOR_READ, {}, MONITOR_READ_BUFFER_SIZE - 1); },
         STATUS_BUFFER_TOO_SMALL},
        {"read 65523", [&] { return control(IOCTL_MONITOR_READ, {}, MONITOR_READ_BUFFER_SIZE); }, STATUS_SUCCESS},
        {"serial code", [&] { return control(IOCTL_SERIAL_SET_DTR); }, STATUS_INVALID_DEVICE_REQUEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IoResult result = c.request();
        EXPECT_EQ(result.Status, c.status);
        EXPECT_EQ(result.Information, 0u);
    }
    // Only the unknown control code prints a message, besides DriverEntry's at load.
    EXPECT_EQ(debugLines(), (std::vector<std::string>{"DriverEntry\n", "TrzMon: unknown IRP_MJ_DEVICE_CONTROL\n"}));
}

TEST_F(MonitorDriverTest, UnregisteredRequestKindIsRefusedOnAnAttachedPort)
{
    load({1});
    FILE_OBJECT* file = open(1);
    // The filter refuses this kind of request itself.
    EXPECT_EQ(NtSendRequest(file, IRP_MJ_QUERY_INFORMATION).Status, STATUS_INVALID_DEVICE_REQUEST);
    NtClose(file);
    // The refused request never reached the simulated port.
    EXPECT_NE(sim_.requests(1).back().major, IRP_MJ_QUERY_INFORMATION);
}

TEST_F(MonitorDriverTest, PortHeldElsewhereAtLoadIsNotAttached)
{
    sim_.addPort(2);
    // A port held open elsewhere at load gets no filter, so starting on it fails as for an absent
    // port.
    sim_.holdOpenElsewhere(2);
    load({1});
    EXPECT_EQ(start(2), STATUS_NO_SUCH_DEVICE);
    EXPECT_EQ(start(1), STATUS_SUCCESS);
}

TEST_F(MonitorDriverTest, PendingCompletionsFromAnotherThreadAreRecorded)
{
    load({1});
    ASSERT_EQ(start(1), STATUS_SUCCESS);
    // Each scripted reply arrives later from another thread, so every completion routine runs
    // after its dispatch has returned.
    const SimulatedReply later{STATUS_SUCCESS, {}, "late", true};
    for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_READ, IRP_MJ_WRITE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE})
        sim_.script(1, major, later);
    sim_.scriptControl(1, IOCTL_SERIAL_SET_BAUD_RATE, later);

    FILE_OBJECT* file = open(1);
    char buffer[16];
    // The scripted "late" data is 4 bytes.
    EXPECT_EQ(NtReadFile(file, buffer, sizeof buffer).Information, 4u);
    EXPECT_EQ(NtWriteFile(file, "out", 3).Information, 3u);
    EXPECT_EQ(NtDeviceIoControlFile(file, IOCTL_SERIAL_SET_BAUD_RATE, u32(19200).data(), 4, nullptr, 0).Status,
              STATUS_SUCCESS);
    NtClose(file);

    // Every record arrives in order even though all replies came late, including the open's and
    // the close's.
    EXPECT_EQ(readAll(), (std::vector<Record>{{MONREC_PORT_OPENED, ""},
                                              {MONREC_RX_DATA, "late"},
                                              {MONREC_TX_DATA, "out"},
                                              {MONREC_BAUDRATE_SET, u32(19200)},
                                              {MONREC_PORT_CLOSED, ""}}));
    // Every completion routine passed the pending flag on.
    EXPECT_EQ(debugLines(), std::vector<std::string>{"DriverEntry\n"});
    // The open was counted and its close uncounted: unload will not wait.
    EXPECT_EQ(g_monOpenCount, 0);
    // The idle event is signalled because the count is back at zero.
    EXPECT_EQ(KeReadStateEvent(&g_monIdleEvent), 1);
}

TEST_F(MonitorDriverTest, UnloadWaitsWhileAPortIsHeldOpen)
{
    load({1, 2});
    // With the control device closed, only the open of port 1 is left to wait for.
    NtClose(control_);
    control_ = nullptr;
    // An open and close of another port leave nothing to wait for.
    NtClose(open(2));
    FILE_OBJECT* file = open(1);

    std::atomic<bool> unloaded{false};
    std::thread unload([&] {
        IoUnloadDriver(driver_);
        unloaded = true;
    });
    // Unload is waiting on the idle event while port 1 is still open.
    ASSERT_TRUE(testing_support::waitFor([&] { return g_monIdleEvent.Waiters.load() == 1; }));
    EXPECT_FALSE(unloaded);
    // Until unload ends, the filter still passes requests down.
    write("still monitored port")(file, sim_);
    NtClose(file);
    EXPECT_TRUE(testing_support::waitFor([&] { return unloaded.load(); }));
    unload.join();
    // Already unloaded, so TearDown must not unload again.
    driver_ = nullptr;

    // The filters are gone: requests reach the port directly.
    FILE_OBJECT* again = open(1);
    // No device is attached above the port any more.
    EXPECT_EQ(again->DeviceObject->AttachedDevice, nullptr);
    NtClose(again);
}

// After opens of two ports, one of them opened twice, the count returns to 0, not below it. Per
// the firstClose rule, the close each filter's own attach causes is not counted as an
// application's close.
TEST_F(MonitorDriverTest, UnloadWithTwoPortsUsedAndClosedDoesNotWait)
{
    load({1, 2, 7});
    NtClose(open(1));
    NtClose(open(7));
    NtClose(open(1));
    EXPECT_EQ(g_monOpenCount, 0);
    EXPECT_EQ(KeReadStateEvent(&g_monIdleEvent), 1);
}

TEST_F(MonitorDriverTest, LoadFailsCleanlyWithoutItsLinkOrFirstBlock)
{
    sim_.addPort(1);
    // The link name is taken before load, so the control device's link fails with a name
    // collision.
    ASSERT_EQ(IoCreateSymbolicLink("\\??\\TrzMon", "\\Device\\Elsewhere"), STATUS_SUCCESS);
    DRIVER_OBJECT* driver = nullptr;
    EXPECT_EQ(IoLoadDriver(DriverEntry, "trzmon", &driver), STATUS_OBJECT_NAME_COLLISION);
    // Removed so that the second attempt can fail only at the pool.
    IoDeleteSymbolicLink("\\??\\TrzMon");

    // Failing MONITOR_POOL_TAG refuses the first block, and the load fails with insufficient
    // resources.
    auto previous = ExSetPoolFailure([](POOL_TYPE, std::size_t, ULONG tag) { return tag == MONITOR_POOL_TAG; });
    EXPECT_EQ(IoLoadDriver(DriverEntry, "trzmon", &driver), STATUS_INSUFFICIENT_RESOURCES);
    ExSetPoolFailure(previous);

    // Neither attempt left a device, a link or a filter behind.
    FILE_OBJECT* file = nullptr;
    // Neither the link nor the device name is left after the failed loads.
    EXPECT_EQ(NtCreateFile(&file, "\\??\\TrzMon", FILE_ALL_ACCESS).Status, STATUS_OBJECT_NAME_NOT_FOUND);
    EXPECT_EQ(NtCreateFile(&file, "\\Device\\TrzMon", FILE_ALL_ACCESS).Status, STATUS_OBJECT_NAME_NOT_FOUND);
    FILE_OBJECT* port = open(1);
    // Port 1 has no filter attached after either failed load.
    EXPECT_EQ(port->DeviceObject->AttachedDevice, nullptr);
    NtClose(port);
}

}  // namespace
