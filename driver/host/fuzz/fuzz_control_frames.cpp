// What a program of the host's own user may send on a control connection,
// served by the driver in this process, and what the connection does when
// the host stops while it is open. Every complete request is answered by
// exactly one well-formed reply that carries no more than the request
// asked for, and the connection ends where the framing breaks. After the
// stop the reader is served until a read of its comes back empty, at once
// when nothing is left for it, or when it stays silent too long; the records
// it reads then are whole and none is lost or handed out twice.
//
// Input: one plan byte, then request frames.
//   plan bits 0-1  0: no stop; the host stops after the first `before`
//                  complete requests have been answered, and then the peer
//                  1: sends the rest and hangs up, 2: sends the rest and
//                  stays silent, 3: hangs up at once
//   plan bits 2-3  line traffic on COM1 just before the stop: 0 none,
//                  1 an open, a short write and read and a close, 2 a write
//                  longer than one block of records, 3 both
//   plan bits 4-7  before (0 to 15)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "control_session.h"
#include "driver/monitor_protocol.h"
#include "driver/trzmon.h"
#include "platform/devices/control_frame.h"
#include "platform/nt/io_manager.h"

using namespace platform::devices;

namespace {

std::uint32_t U32(const std::uint8_t* at)
{
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_control_frames: %s\n", what);
    std::abort();
}

struct Request {
    RequestHeader header;
    const std::uint8_t* input = nullptr;
    std::size_t end = 0;  // offset behind the request in the stream
};

// The requests the stream holds whole, up to the first one the host must
// hang up on.
std::vector<Request> CompleteRequests(const std::uint8_t* data, std::size_t size)
{
    std::vector<Request> requests;
    std::size_t at = 0;
    while (size - at >= kRequestHeaderSize) {
        const RequestHeader header{U32(data + at), U32(data + at + 4), U32(data + at + 8), U32(data + at + 12)};
        if (header.inputLength > kMaxFrameBuffer || header.outputLength > kMaxFrameBuffer ||
            size - at - kRequestHeaderSize < header.inputLength)
            break;
        at += kRequestHeaderSize + header.inputLength;
        requests.push_back({header, data + at - header.inputLength, at});
    }
    return requests;
}

struct Reply {
    std::uint32_t status = 0;
    std::vector<std::uint8_t> output;
};

// Reads one reply whole; false when the connection ends first.
bool ReadReply(int fd, Reply& reply)
{
    unsigned char head[kReplyHeaderSize];
    if (!ReadFully(fd, head, sizeof head))
        return false;
    const ReplyHeader header = DecodeReplyHeader(head);
    if (header.information > kMaxFrameBuffer)
        Fail("a reply carries more than any request may ask for");
    reply.status = header.status;
    reply.output.resize(header.information);
    return header.information == 0 || ReadFully(fd, reply.output.data(), header.information);
}

// The bytes left after the replies, up to the hang-up.
std::size_t Leftover(int fd)
{
    std::size_t total = 0;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return total;
        total += static_cast<std::size_t>(n);
    }
}

// COM1 and COM2 as the monitor finds them at its load: ports in memory that
// take every write whole and give "xyz" to every read.
nt::NTSTATUS LineDispatch(nt::DEVICE_OBJECT*, nt::IRP* irp)
{
    nt::IO_STACK_LOCATION* at = nt::IoGetCurrentIrpStackLocation(irp);
    nt::ULONG information = 0;
    if (at->MajorFunction == nt::IRP_MJ_WRITE) {
        information = at->Parameters.Write.Length;
    } else if (at->MajorFunction == nt::IRP_MJ_READ) {
        information = std::min<nt::ULONG>(3, at->Parameters.Read.Length);
        std::memcpy(irp->AssociatedIrp.SystemBuffer, "xyz", information);
    }
    irp->IoStatus.Status = nt::STATUS_SUCCESS;
    irp->IoStatus.Information = information;
    nt::IoCompleteRequest(irp, nt::IO_NO_INCREMENT);
    return nt::STATUS_SUCCESS;
}

nt::NTSTATUS LoadLines(nt::DRIVER_OBJECT* driver, const std::string&)
{
    for (nt::UCHAR major : {nt::IRP_MJ_CREATE, nt::IRP_MJ_CLOSE, nt::IRP_MJ_READ, nt::IRP_MJ_WRITE,
                            nt::IRP_MJ_FLUSH_BUFFERS, nt::IRP_MJ_CLEANUP, nt::IRP_MJ_DEVICE_CONTROL})
        driver->MajorFunction[major] = LineDispatch;
    for (int com = 1; com <= 2; ++com) {
        const std::string name = "\\Device\\Serial" + std::to_string(com - 1);
        nt::DEVICE_OBJECT* device = nullptr;
        if (!nt::NT_SUCCESS(
                nt::IoCreateDevice(driver, 0, &name, nt::FILE_DEVICE_SERIAL_PORT, 0, false, &device)))
            return nt::STATUS_INSUFFICIENT_RESOURCES;
        device->Flags &= ~nt::DO_DEVICE_INITIALIZING;
        device->Flags |= nt::DO_BUFFERED_IO;
        nt::IoCreateSymbolicLink("\\??\\COM" + std::to_string(com), name);
    }
    return nt::STATUS_SUCCESS;
}

// Reads of records asked of the driver, counted so that the peer knows when
// the session has taken what the driver held at the stop.
std::mutex g_lock;
std::condition_variable g_changed;
std::uint64_t g_recordReads = 0;
bool g_sessionOver = false;
nt::PDRIVER_DISPATCH g_deviceControl = nullptr;

nt::NTSTATUS CountingDeviceControl(nt::DEVICE_OBJECT* device, nt::IRP* irp)
{
    const bool read =
        nt::IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl.IoControlCode == trzmon::IOCTL_MONITOR_READ;
    const nt::NTSTATUS status = g_deviceControl(device, irp);
    if (read) {
        std::lock_guard guard(g_lock);
        ++g_recordReads;
        g_changed.notify_all();
    }
    return status;
}

void LoadDrivers()
{
    nt::SetDebugPrintSink([](const std::string&) {});
    nt::DRIVER_OBJECT* lines = nullptr;
    nt::DRIVER_OBJECT* monitor = nullptr;
    if (!nt::NT_SUCCESS(nt::IoLoadDriver(LoadLines, "fuzzline", &lines)) ||
        !nt::NT_SUCCESS(nt::IoLoadDriver(trzmon::DriverEntry, "trzmon", &monitor)))
        Fail("the drivers do not load");
    g_deviceControl = monitor->MajorFunction[nt::IRP_MJ_DEVICE_CONTROL];
    monitor->MajorFunction[nt::IRP_MJ_DEVICE_CONTROL] = CountingDeviceControl;
}

constexpr std::size_t kLongWrite = 70000;

// What the line carried on COM1, for the records the reader gets.
struct Traffic {
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
};

Traffic Exchange(int kind)
{
    Traffic traffic;
    nt::FILE_OBJECT* port = nullptr;
    if (!kind || !nt::NT_SUCCESS(nt::NtCreateFile(&port, "\\??\\COM1", nt::FILE_ALL_ACCESS).Status))
        return traffic;
    if (kind & 1) {
        char buffer[16];
        traffic.sent += nt::NtWriteFile(port, "ABCDE", 5).Information;
        traffic.received += nt::NtReadFile(port, buffer, sizeof buffer).Information;
    }
    if (kind & 2) {
        static const std::vector<char> longWrite(kLongWrite, 'L');
        traffic.sent += nt::NtWriteFile(port, longWrite.data(), static_cast<nt::ULONG>(longWrite.size())).Information;
    }
    nt::NtClose(port);
    return traffic;
}

// The data bytes of the sent and received records in one read's output;
// false when the output does not hold whole records.
bool CountRecords(const std::vector<std::uint8_t>& output, Traffic& seen)
{
    std::size_t at = 0;
    while (at < output.size()) {
        if (output.size() - at < trzmon::MONITOR_RECORD_HEADER_SIZE)
            return false;
        const std::uint32_t type = U32(output.data() + at);
        const std::uint32_t length = U32(output.data() + at + 4);
        at += trzmon::MONITOR_RECORD_HEADER_SIZE;
        if (output.size() - at < length)
            return false;
        if (type == trzmon::MONREC_TX_DATA)
            seen.sent += length;
        if (type == trzmon::MONREC_RX_DATA)
            seen.received += length;
        at += length;
    }
    return true;
}

bool IsRecordRead(const RequestHeader& header)
{
    return header.major == nt::IRP_MJ_DEVICE_CONTROL && header.code == trzmon::IOCTL_MONITOR_READ;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool loaded = (LoadDrivers(), true);
    (void)loaded;
    if (size == 0)
        return 0;
    const int mode = data[0] & 3;
    const int trafficKind = (data[0] >> 2) & 3;
    const std::size_t before = data[0] >> 4;
    ++data;
    --size;

    // Small enough that the larger requests meet the refusal for buffers;
    // a peer silent after the stop is let go after a short wait.
    static trzmon_host::ControlLimits limits = [] {
        trzmon_host::ControlLimits l;
        l.bufferBudget = 256 * 1024;
        return l;
    }();
    static trzmon_host::ControlLimits silentLimits = [] {
        trzmon_host::ControlLimits l = limits;
        l.requestTimeout = std::chrono::milliseconds(20);
        return l;
    }();
    static trzmon_host::BufferBudget budget(limits.bufferBudget);

    const std::vector<Request> requests = CompleteRequests(data, size);
    const std::size_t first = mode ? std::min(before, requests.size()) : requests.size();
    const std::size_t split = mode && first ? requests[first - 1].end : mode ? 0 : size;

    int ends[2];
    int stop[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 || ::pipe(stop) != 0)
        Fail("no socket pair");
    {
        std::lock_guard guard(g_lock);
        g_sessionOver = false;
    }

    std::vector<Reply> replies;
    std::size_t leftover = 0;
    std::size_t repliesBeforeStop = 0;
    Traffic traffic;
    std::thread peer([&] {
        if (split)
            WriteFully(ends[0], data, split);
        if (!mode) {
            ::shutdown(ends[0], SHUT_WR);
        } else {
            // Every request before the stop is answered before the host stops.
            for (Reply reply; replies.size() < first && ReadReply(ends[0], reply);)
                replies.push_back(std::move(reply));
            repliesBeforeStop = replies.size();
            traffic = Exchange(trafficKind);
            std::unique_lock guard(g_lock);
            const std::uint64_t reads = g_recordReads;
            if (::write(stop[1], "s", 1) != 1)
                Fail("the stop cannot be told");
            // The session takes what the driver holds as soon as it sees the
            // stop; the rest comes after that.
            if (!g_changed.wait_for(guard, std::chrono::seconds(30),
                                    [&] { return g_recordReads != reads || g_sessionOver; }))
                Fail("the session did not see the stop within 30 s");
            guard.unlock();
            if (mode != 3 && size > split)
                WriteFully(ends[0], data + split, size - split);
            if (mode != 2)
                ::shutdown(ends[0], SHUT_WR);
        }
        for (Reply reply; ReadReply(ends[0], reply);)
            replies.push_back(std::move(reply));
        leftover = Leftover(ends[0]);
    });

    nt::FILE_OBJECT* control = nullptr;
    if (!nt::NT_SUCCESS(nt::NtCreateFile(&control, "\\??\\TrzMon", nt::FILE_ALL_ACCESS).Status))
        Fail("the control device does not open");
    trzmon_host::ServeControlConnection(ends[1], control, mode == 2 ? silentLimits : limits, budget,
                                        mode ? stop[0] : -1);
    {
        std::lock_guard guard(g_lock);
        g_sessionOver = true;
        g_changed.notify_all();
    }
    nt::NtClose(control);
    ::close(ends[1]);
    peer.join();
    ::close(ends[0]);
    ::close(stop[0]);
    ::close(stop[1]);

    if (leftover)
        Fail("bytes after the last whole reply");
    if (replies.size() > requests.size())
        Fail("more replies than requests");
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (replies[i].output.size() > requests[i].header.outputLength)
            Fail("a reply carries more than its request asked for");
    }
    if (!mode) {
        if (replies.size() != requests.size())
            Fail("a complete request went unanswered");
        return 0;
    }
    if (mode != 2 && repliesBeforeStop != first)
        Fail("a request before the stop went unanswered");

    // After the stop: the replies end after an empty read, or where the
    // peer stopped sending, or at once.
    const std::size_t after = replies.size();
    bool endedByEmptyRead = false;
    for (std::size_t i = first; i < after; ++i) {
        const bool emptyRead = IsRecordRead(requests[i].header) && replies[i].status == nt::STATUS_SUCCESS &&
                               replies[i].output.empty();
        if (emptyRead) {
            if (i + 1 != after)
                Fail("the connection went on after an empty read at the stop");
            endedByEmptyRead = true;
        }
    }
    if (mode == 1 && after < requests.size() && after > first && !endedByEmptyRead)
        Fail("the connection ended after the stop with no empty read and the peer still sending");

    // A reader that started COM1 before the traffic and only reads: what it
    // reads is what the line carried, all of it once it has read until empty.
    bool onlyReads = repliesBeforeStop == first;
    std::size_t starts = 0;
    for (std::size_t i = 0; i < requests.size() && onlyReads; ++i) {
        const RequestHeader& header = requests[i].header;
        const bool start = header.major == nt::IRP_MJ_DEVICE_CONTROL && header.code == trzmon::IOCTL_MONITOR_START;
        if (start && i < first && header.inputLength == 4 && U32(requests[i].input) == 1 &&
            replies[i].status == nt::STATUS_SUCCESS && starts++ == 0)
            continue;
        onlyReads = IsRecordRead(header);
    }
    onlyReads = onlyReads && starts == 1;
    Traffic seen;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (IsRecordRead(requests[i].header) && replies[i].status == nt::STATUS_SUCCESS &&
            !CountRecords(replies[i].output, seen))
            Fail("a read handed out a part of a record");
    }
    if (!onlyReads)
        return 0;
    if (seen.sent > traffic.sent || seen.received > traffic.received)
        Fail("a record was handed out twice");
    const bool heldSome = traffic.sent + traffic.received > 0;
    if (mode == 1 && heldSome && requests.size() > first && after == first)
        Fail("the connection ended at the stop while the driver held records for it");
    if (endedByEmptyRead && (seen.sent != traffic.sent || seen.received != traffic.received))
        Fail("records were lost at the stop");
    return 0;
}
