/*
 * Keeps monitor records in one byte store with a read offset: Add and AddBytes append a 9-byte
 * header (type with port bit, then the counter least significant byte first) plus payload, within
 * a limit on unread bytes, and Take hands out whole records from the offset. Take finds each
 * record's end from its type alone through PayloadOf, so every added payload must match its type's
 * size.
 */
#include "trqmon_recorder.h"

#include <cstring>

namespace trqmon {

namespace {

constexpr std::size_t kHeaderSize = 9;

std::size_t PayloadOf(std::uint8_t type)
{
    switch (type & 0x7F) {
    case 2:
    case 3: return 1;
    case 6: return 4;
    case 7: return 3;
    default: return 0;
    }
}

}  // namespace

bool ParsePortSelect(const std::uint8_t* input, std::size_t length, PortSelect& select)
{
    if (input == nullptr || length != 4 || input[0] == 0 || input[1] == 0 || input[2] != 0 || input[3] != 0)
        return false;
    select.first = input[0];
    select.second = input[1];
    return true;
}

void Recorder::Add(std::uint8_t type, bool secondPort, std::uint64_t counter, const std::uint8_t* payload,
                   std::size_t payloadLength)
{
    // A record that would take the unread bytes past the limit is dropped whole, never cut.
    if (size() + kHeaderSize + payloadLength > limit_)
        return;
    std::uint8_t header[kHeaderSize];
    header[0] = static_cast<std::uint8_t>((type & 0x7F) | (secondPort ? 0x80 : 0));
    for (int i = 0; i < 8; ++i)
        header[1 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
    bytes_.insert(bytes_.end(), header, header + kHeaderSize);
    if (payloadLength != 0)
        bytes_.insert(bytes_.end(), payload, payload + payloadLength);
}

void Recorder::AddBytes(bool secondPort, std::uint64_t counter, const std::uint8_t* bytes, std::size_t length)
{
    // Room counts whole 10-byte records in the space left; with limit 25 and nothing unread it is
    // 2, so bytes past the second are dropped.
    const std::size_t room = limit_ > size() ? (limit_ - size()) / (kHeaderSize + 1) : 0;
    const std::size_t count = length < room ? length : room;
    const std::size_t at = bytes_.size();
    // The store grows once, then each record is filled from one header holding one shared counter.
    bytes_.resize(at + count * (kHeaderSize + 1));
    std::uint8_t* out = bytes_.data() + at;
    std::uint8_t header[kHeaderSize];
    header[0] = static_cast<std::uint8_t>(2 | (secondPort ? 0x80 : 0));
    for (int i = 0; i < 8; ++i)
        header[1 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
    for (std::size_t i = 0; i < count; ++i, out += kHeaderSize + 1) {
        std::memcpy(out, header, kHeaderSize);
        out[kHeaderSize] = bytes[i];
    }
}

std::size_t Recorder::Take(std::uint8_t* out, std::size_t room)
{
    std::size_t end = start_;
    while (end < bytes_.size()) {
        const std::size_t next = end + kHeaderSize + PayloadOf(bytes_[end]);
        // Stops at the first record that would pass room, so a room smaller than the next record
        // takes nothing.
        if (next - start_ > room)
            break;
        end = next;
    }
    const std::size_t taken = end - start_;
    if (taken != 0)
        std::memcpy(out, bytes_.data() + start_, taken);
    start_ = end;
    // Once everything is taken the store is emptied; with 20 bytes and start 10 nothing is moved,
    // since 10 is not above half.
    if (start_ == bytes_.size()) {
        Clear();
    } else if (start_ > bytes_.size() / 2) {
        // What a short read left is moved down once it is the smaller part,
        // so that the store never grows without bound under steady traffic.
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    return taken;
}

void Recorder::Clear()
{
    bytes_.clear();
    start_ = 0;
}

}  // namespace trqmon
