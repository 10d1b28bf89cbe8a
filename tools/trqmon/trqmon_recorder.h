#pragma once
// The record store of the replacement-driver stand-in: what happens on the
// two selected ports becomes TrqMonRecord entries (type with the port bit,
// the time-stamp count, the payload of the type), handed out whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trqmon {

constexpr std::uint32_t kStatusSuccess = 0;
constexpr std::uint32_t kStatusInvalidParameter = 0xC000000D;
constexpr std::uint32_t kStatusInvalidDeviceRequest = 0xC0000010;
constexpr std::uint32_t kStatusBufferTooSmall = 0xC0000023;

// The input of the start request: port indexes (map entry + 1) of the two
// ports, equal for the internal monitor.
struct PortSelect {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
};
// The select of a start request's input; false when it is not 4 bytes with
// two non-zero indexes and zero padding.
bool ParsePortSelect(const std::uint8_t* input, std::size_t length, PortSelect& select);

class Recorder {
public:
    // Records beyond `limit` bytes are dropped, as a driver's full buffer
    // drops them, until a read makes room.
    explicit Recorder(std::size_t limit) : limit_(limit) {}

    // type: a TrqMonRecordType; secondPort sets the port bit; the payload
    // must be the type's own size.
    void Add(std::uint8_t type, bool secondPort, std::uint64_t counter, const std::uint8_t* payload,
             std::size_t payloadLength);
    // One record of type 2 for each byte heard.
    void AddBytes(bool secondPort, std::uint64_t counter, const std::uint8_t* bytes, std::size_t length);
    // Moves as many whole records as fit in `room` bytes to `out`.
    std::size_t Take(std::uint8_t* out, std::size_t room);
    void Clear();
    std::size_t size() const { return bytes_.size() - start_; }

private:
    std::size_t limit_;
    std::vector<std::uint8_t> bytes_;
    std::size_t start_ = 0;
};

}  // namespace trqmon
