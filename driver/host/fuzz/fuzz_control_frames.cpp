// What a program of the host's own user may send on a control connection,
// served by the driver in this process. Every complete request is answered
// by exactly one well-formed reply that carries no more than the request
// asked for, and the connection ends where the framing breaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "control_session.h"
#include "driver/trzmon.h"
#include "platform/devices/control_frame.h"
#include "platform/nt/io_manager.h"

using namespace platform::devices;

namespace {

struct Request {
    std::uint32_t outputLength;
};

std::uint32_t U32(const std::uint8_t* at)
{
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// The requests the input holds whole, up to the first one the host must
// hang up on.
std::vector<Request> CompleteRequests(const std::uint8_t* data, std::size_t size)
{
    std::vector<Request> requests;
    std::size_t at = 0;
    while (size - at >= kRequestHeaderSize) {
        const std::uint32_t input = U32(data + at + 8);
        const std::uint32_t output = U32(data + at + 12);
        if (input > kMaxFrameBuffer || output > kMaxFrameBuffer || size - at - kRequestHeaderSize < input)
            break;
        requests.push_back({output});
        at += kRequestHeaderSize + input;
    }
    return requests;
}

std::vector<std::uint8_t> ReadAll(int fd)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return bytes;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

nt::DRIVER_OBJECT* LoadDriver()
{
    nt::SetDebugPrintSink([](const std::string&) {});
    nt::DRIVER_OBJECT* driver = nullptr;
    if (!nt::NT_SUCCESS(nt::IoLoadDriver(trzmon::DriverEntry, "trzmon", &driver)))
        std::abort();
    return driver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static nt::DRIVER_OBJECT* driver = LoadDriver();
    (void)driver;
    // Small enough that the larger requests meet the refusal for buffers.
    static trzmon_host::ControlLimits limits = [] {
        trzmon_host::ControlLimits l;
        l.bufferBudget = 256 * 1024;
        return l;
    }();
    static trzmon_host::BufferBudget budget(limits.bufferBudget);

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    std::vector<std::uint8_t> replies;
    std::thread peer([&] {
        if (size)
            WriteFully(ends[0], data, size);
        ::shutdown(ends[0], SHUT_WR);
        replies = ReadAll(ends[0]);
    });

    nt::FILE_OBJECT* control = nullptr;
    if (!nt::NT_SUCCESS(nt::NtCreateFile(&control, "\\??\\TrzMon", nt::FILE_ALL_ACCESS).Status))
        std::abort();
    trzmon_host::ServeControlConnection(ends[1], control, limits, budget);
    nt::NtClose(control);
    ::close(ends[1]);
    peer.join();
    ::close(ends[0]);

    const std::vector<Request> requests = CompleteRequests(data, size);
    std::size_t at = 0;
    for (const Request& request : requests) {
        if (replies.size() - at < kReplyHeaderSize)
            std::abort();
        const std::uint32_t information = U32(replies.data() + at + 4);
        if (information > request.outputLength || replies.size() - at - kReplyHeaderSize < information)
            std::abort();
        at += kReplyHeaderSize + information;
    }
    if (at != replies.size())
        std::abort();
    return 0;
}
