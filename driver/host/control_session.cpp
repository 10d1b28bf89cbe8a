#include "control_session.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <linux/sockios.h>
#include <string>
#include <thread>
#include <vector>

#include "driver/monitor_protocol.h"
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

enum class Waited { Request, Ending, Over };

// Waits until the peer sends something or hangs up, or `ending` (when it is
// a descriptor) becomes readable; until the deadline, when there is one.
Waited waitForRequest(int fd, int ending, std::optional<platform::Clock::Tick> deadline)
{
    pollfd ready[2] = {{fd, POLLIN, 0}, {ending, POLLIN, 0}};
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline -
                                                                           platform::SystemClock::Instance().Now());
            if (left.count() <= 0)
                return Waited::Over;
            timeout = static_cast<int>(std::min<std::int64_t>(left.count(), 60'000));
        }
        const int n = ::poll(ready, ending >= 0 ? 2 : 1, timeout);
        if (n < 0 && errno != EINTR)
            return Waited::Over;
        if (n > 0)
            return ready[0].revents ? Waited::Request : Waited::Ending;
    }
}

// Whether the peer has read everything sent to it before it has been quiet
// for the limit since `heard`, which moves on whenever it reads some. A stop
// has no notice of a peer's reads, so it looks every few milliseconds, for
// as long as a stop waits on one peer at most.
bool peerTookEverything(int fd, platform::Clock::Tick& heard, std::chrono::milliseconds limit)
{
    int before = -1;
    for (;;) {
        int unread = 0;
        if (::ioctl(fd, SIOCOUTQ, &unread) != 0 || unread == 0)
            return true;
        const auto now = platform::SystemClock::Instance().Now();
        if (before >= 0 && unread < before)
            heard = now;
        before = unread;
        if (now >= heard + limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// What the driver still holds for the peer once the host stops. The first
// block is taken to learn whether there is any, and handed out to the
// peer's next read.
class LastRecords {
public:
    explicit LastRecords(FILE_OBJECT* control) : control_(control) {}

    // Takes the first block; false when nothing is left.
    bool Take()
    {
        held_.resize(trzmon::MONITOR_READ_BUFFER_SIZE);
        const IoResult result = NtDeviceIoControlFile(control_, trzmon::IOCTL_MONITOR_READ, nullptr, 0, held_.data(),
                                                      static_cast<ULONG>(held_.size()));
        held_.resize(NT_SUCCESS(result.Status) ? result.Information : 0);
        return !held_.empty();
    }

    // A read answered from the block taken; none when it is not such a read.
    std::optional<IoResult> Answer(const RequestHeader& header, std::vector<char>& output)
    {
        if (header.major != IRP_MJ_DEVICE_CONTROL || held_.empty())
            return std::nullopt;
        // A stop discards what the driver held, this block with it.
        if (header.code == trzmon::IOCTL_MONITOR_STOP)
            held_.clear();
        if (header.code != trzmon::IOCTL_MONITOR_READ)
            return std::nullopt;
        if (header.outputLength < trzmon::MONITOR_READ_BUFFER_SIZE)
            return IoResult{STATUS_BUFFER_TOO_SMALL, 0};
        std::copy(held_.begin(), held_.end(), output.begin());
        const IoResult result{STATUS_SUCCESS, static_cast<ULONG>(held_.size())};
        held_.clear();
        return result;
    }

private:
    FILE_OBJECT* control_;
    std::vector<char> held_;
};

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

void ServeControlConnection(int fd, FILE_OBJECT* control, const ControlLimits& limits, BufferBudget& budget,
                            int ending)
{
    auto deadline = [&] { return platform::SystemClock::Instance().Now() + limits.requestTimeout; };
    std::optional<LastRecords> last;
    // When the peer last asked, or took some of its answers: stopping, a
    // peer quiet for the limit since then is not waited for, however much
    // of its quiet came before the stop.
    platform::Clock::Tick heard = platform::SystemClock::Instance().Now();
    for (;;) {
        // Stopping, a peer is answered only once it has taken its earlier
        // answers: one that goes on asking without reading them is not
        // waited for beyond the limit either.
        if (last && !peerTookEverything(fd, heard, limits.requestTimeout))
            return;
        unsigned char head[kRequestHeaderSize];
        const Waited waited =
            waitForRequest(fd, last ? -1 : ending, last ? std::optional(heard + limits.requestTimeout) : std::nullopt);
        if (waited == Waited::Over)
            return;
        if (waited == Waited::Ending) {
            last.emplace(control);
            if (!last->Take())
                return;
            continue;
        }
        heard = platform::SystemClock::Instance().Now();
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
            const auto answered = last ? last->Answer(header, output) : std::nullopt;
            result = answered ? *answered : perform(control, header, input, output);
        }
        const std::uint32_t information = std::min(result.Information, buffers ? header.outputLength : 0u);
        const std::string reply = EncodeReplyHeader(static_cast<std::uint32_t>(result.Status), information);
        const auto replyDeadline = deadline();
        if (!WriteFullyBefore(fd, reply.data(), reply.size(), replyDeadline) ||
            !WriteFullyBefore(fd, output.data(), information, replyDeadline))
            return;
        // Stopping, a read that finds nothing more is the peer's last.
        if (last && buffers && header.major == IRP_MJ_DEVICE_CONTROL && header.code == trzmon::IOCTL_MONITOR_READ &&
            NT_SUCCESS(result.Status) && result.Information == 0)
            return;
    }
}

}  // namespace trzmon_host
