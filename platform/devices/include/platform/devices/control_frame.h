#pragma once
// The frames of a driver host's control socket, little-endian:
//
//   request  0e 00 00 00   major function (14: device control)
//            04 20 01 10   control code
//            04 00 00 00   input length
//            00 00 00 00   output buffer length
//            01 00 00 00   the input bytes
//
//   reply    00 00 00 00   NTSTATUS
//            00 00 00 00   information: the output bytes that follow
#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock/clock.h"

namespace platform::devices {

constexpr std::uint32_t kMajorDeviceControl = 14;
// The most a request may carry in or ask for; a peer that asks more is cut off.
constexpr std::uint32_t kMaxFrameBuffer = 1u << 20;

struct RequestHeader {
    std::uint32_t major = kMajorDeviceControl;
    std::uint32_t code = 0;
    std::uint32_t inputLength = 0;
    std::uint32_t outputLength = 0;
};
constexpr std::size_t kRequestHeaderSize = 16;
constexpr std::size_t kReplyHeaderSize = 8;

std::string EncodeRequestHeader(const RequestHeader& header);
RequestHeader DecodeRequestHeader(const unsigned char (&bytes)[kRequestHeaderSize]);
std::string EncodeReplyHeader(std::uint32_t status, std::uint32_t information);
struct ReplyHeader {
    std::uint32_t status = 0;
    std::uint32_t information = 0;
};
ReplyHeader DecodeReplyHeader(const unsigned char (&bytes)[kReplyHeaderSize]);

// Whole reads and writes on a stream socket; false when the peer is gone.
bool ReadFully(int fd, void* buffer, std::size_t length);
bool WriteFully(int fd, const void* buffer, std::size_t length);
// The same, but also false when the whole length has not gone through by
// `deadline` on the system clock: a peer cannot hold the caller by sending
// or taking a frame halfway.
bool ReadFullyBefore(int fd, void* buffer, std::size_t length, Clock::Tick deadline);
bool WriteFullyBefore(int fd, const void* buffer, std::size_t length, Clock::Tick deadline);

}  // namespace platform::devices
