#include "platform/devices/control_frame.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::devices {

namespace {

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

bool ReadFully(int fd, void* buffer, std::size_t length)
{
    auto* at = static_cast<char*>(buffer);
    while (length > 0) {
        const ssize_t n = ::read(fd, at, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteFully(int fd, const void* buffer, std::size_t length)
{
    const auto* at = static_cast<const char*>(buffer);
    while (length > 0) {
        // MSG_NOSIGNAL: a peer that went away is an error here, not a signal.
        const ssize_t n = ::send(fd, at, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace platform::devices
