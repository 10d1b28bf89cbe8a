#include "control_session.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <poll.h>
#include <string>
#include <vector>

#include "platform/devices/control_frame.h"

namespace trzmon_host {

using namespace nt;
using namespace platform::devices;

namespace {

// One request on the connection's open of the control device; the output
// bytes, never more than the peer asked for, are left in output.
IoResult perform(FILE_OBJECT* control, const RequestHeader& header, const std::vector<char>& input,
                 std::vector<char>& output)
{
    switch (header.major) {
    case IRP_MJ_DEVICE_CONTROL:
        return NtDeviceIoControlFile(control, header.code, input.data(), header.inputLength, output.data(),
                                     header.outputLength);
    case IRP_MJ_READ:
        return NtReadFile(control, output.data(), header.outputLength);
    case IRP_MJ_WRITE: {
        IoResult result = NtWriteFile(control, input.data(), header.inputLength);
        result.Information = 0;
        return result;
    }
    case IRP_MJ_CREATE:
    case IRP_MJ_CLOSE:
        // The connection itself is the open; it is closed by hanging up.
        return {STATUS_INVALID_DEVICE_REQUEST, 0};
    default:
        if (header.major > IRP_MJ_MAXIMUM_FUNCTION)
            return {STATUS_INVALID_DEVICE_REQUEST, 0};
        return NtSendRequest(control, static_cast<UCHAR>(header.major));
    }
}

// Waits, without a limit, until the peer sends something or hangs up.
bool waitForRequest(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

// Reads and drops the input of a request that is refused, so that the next
// frame is found where the peer put it.
bool skipInput(int fd, std::size_t length, platform::Clock::Tick deadline)
{
    char sink[4096];
    while (length > 0) {
        const std::size_t part = std::min(length, sizeof sink);
        if (!ReadFullyBefore(fd, sink, part, deadline))
            return false;
        length -= part;
    }
    return true;
}

// A request's share of the budget, given back when the request is done.
class Reservation {
public:
    Reservation(BufferBudget& budget, std::size_t bytes) : budget_(budget), bytes_(bytes), granted_(budget.Take(bytes)) {}
    ~Reservation()
    {
        if (granted_)
            budget_.Give(bytes_);
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    bool granted() const { return granted_; }

private:
    BufferBudget& budget_;
    const std::size_t bytes_;
    const bool granted_;
};

}  // namespace

bool BufferBudget::Take(std::size_t bytes)
{
    std::size_t left = left_.load();
    do {
        if (left < bytes)
            return false;
    } while (!left_.compare_exchange_weak(left, left - bytes));
    return true;
}

void ServeControlConnection(int fd, FILE_OBJECT* control, const ControlLimits& limits, BufferBudget& budget)
{
    auto deadline = [&] { return platform::SystemClock::Instance().Now() + limits.requestTimeout; };
    for (;;) {
        unsigned char head[kRequestHeaderSize];
        if (!waitForRequest(fd))
            return;
        const auto requestDeadline = deadline();
        if (!ReadFullyBefore(fd, head, sizeof head, requestDeadline))
            return;
        const RequestHeader header = DecodeRequestHeader(head);
        // Lengths come from the peer: bound them before allocating.
        if (header.inputLength > kMaxFrameBuffer || header.outputLength > kMaxFrameBuffer)
            return;

        IoResult result{STATUS_INSUFFICIENT_RESOURCES, 0};
        std::vector<char> input, output;
        Reservation reservation(budget, std::size_t{header.inputLength} + header.outputLength);
        bool buffers = reservation.granted();
        if (buffers) {
            try {
                input.resize(header.inputLength);
                output.resize(header.outputLength);
            } catch (const std::bad_alloc&) {
                buffers = false;
            }
        }
        if (!buffers) {
            if (!skipInput(fd, header.inputLength, requestDeadline))
                return;
        } else {
            if (!ReadFullyBefore(fd, input.data(), input.size(), requestDeadline))
                return;
            result = perform(control, header, input, output);
        }
        const std::uint32_t information = std::min(result.Information, buffers ? header.outputLength : 0u);
        const std::string reply = EncodeReplyHeader(static_cast<std::uint32_t>(result.Status), information);
        const auto replyDeadline = deadline();
        if (!WriteFullyBefore(fd, reply.data(), reply.size(), replyDeadline) ||
            !WriteFullyBefore(fd, output.data(), information, replyDeadline))
            return;
    }
}

}  // namespace trzmon_host
