/*
 * Encodes and decodes the fixed control-socket headers as little-endian 32-bit fields, and moves
 * whole byte runs over a stream socket. All four read and write helpers go through transfer: the
 * unbounded ones block in send and recv until done or the peer is gone, the bounded ones poll with
 * the time left before each non-blocking chunk.
 */
#include "platform/devices/control_frame.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::devices {

namespace {

// Appends the lowest byte first, so 0x10012004 becomes 04 20 01 10.
void putU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t getU32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace

std::string EncodeRequestHeader(const RequestHeader& header)
{
    std::string out;
    putU32(out, header.major);
    putU32(out, header.code);
    putU32(out, header.inputLength);
    putU32(out, header.outputLength);
    return out;
}

// The fields sit at offsets 0, 4, 8 and 12, in the order EncodeRequestHeader writes them.
RequestHeader DecodeRequestHeader(const unsigned char (&bytes)[kRequestHeaderSize])
{
    return {getU32(bytes), getU32(bytes + 4), getU32(bytes + 8), getU32(bytes + 12)};
}

std::string EncodeReplyHeader(std::uint32_t status, std::uint32_t information)
{
    std::string out;
    putU32(out, status);
    putU32(out, information);
    return out;
}

ReplyHeader DecodeReplyHeader(const unsigned char (&bytes)[kReplyHeaderSize])
{
    return {getU32(bytes), getU32(bytes + 4)};
}

namespace {

// Moves length bytes in or out, waiting for the socket between chunks until
// the deadline (none when it is Tick::max()).
bool transfer(int fd, char* at, std::size_t length, Clock::Tick deadline, bool out)
{
    const bool bounded = deadline != Clock::Tick::max();
    while (length > 0) {
        if (bounded) {
            // Rounded up, so 0.4 ms left still polls for 1 ms instead of giving up at zero.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SystemClock::Instance().Now());
            if (left.count() <= 0)
                return false;
            pollfd ready{fd, static_cast<short>(out ? POLLOUT : POLLIN), 0};
            // At most 60 s per poll; the loop recomputes what is left, so a longer deadline is
            // served in steps.
            const int n = ::poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60000)));
            if (n < 0 && errno != EINTR)
                return false;
            // A timeout or an interrupted poll goes back to the deadline check.
            if (n <= 0)
                continue;
        }
        // MSG_NOSIGNAL: a peer that went away is an error here, not a signal.
        const int flags = (bounded ? MSG_DONTWAIT : 0) | (out ? MSG_NOSIGNAL : 0);
        const ssize_t n = out ? ::send(fd, at, length, flags) : ::recv(fd, at, length, flags);
        // EAGAIN when bounded means the readiness poll reported has gone; the loop polls again.
        if (n < 0 && (errno == EINTR || (bounded && (errno == EAGAIN || errno == EWOULDBLOCK))))
            continue;
        // Zero from recv is an orderly close by the peer, which counts as failure.
        if (n <= 0)
            return false;
        at += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool ReadFully(int fd, void* buffer, std::size_t length)
{
    return transfer(fd, static_cast<char*>(buffer), length, Clock::Tick::max(), false);
}

bool WriteFully(int fd, const void* buffer, std::size_t length)
{
    // The const_cast only fits transfer's signature; with out set, transfer only sends from the
    // buffer.
    return transfer(fd, static_cast<char*>(const_cast<void*>(buffer)), length, Clock::Tick::max(), true);
}

bool ReadFullyBefore(int fd, void* buffer, std::size_t length, Clock::Tick deadline)
{
    return transfer(fd, static_cast<char*>(buffer), length, deadline, false);
}

bool WriteFullyBefore(int fd, const void* buffer, std::size_t length, Clock::Tick deadline)
{
    return transfer(fd, static_cast<char*>(const_cast<void*>(buffer)), length, deadline, true);
}

}  // namespace platform::devices
