#pragma once
// The plug-in-owned output of one decoder run: data bytes and their DataAttr
// bytes in two parallel arrays with one length. The host reads the arrays
// after Filter returns, until the next Filter call or the unloading.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace decoders {

// Attribute bits of the captured data that the decoders use.
inline constexpr uint8_t kAttrSent = 0x01;
inline constexpr uint8_t kAttrInfo = 0x02;
// Bits 2 and 3 (direction colour, new row) belong to a line's first byte only.
inline constexpr uint8_t kAttrFollowingMask = 0xF3;

namespace output_detail {

// Most appends are a line or a packet's data, a few dozen bytes: these copy
// them with a few overlapping moves where a library call would cost more
// than the copy.
template <size_t N>
inline void Move(uint8_t* to, const uint8_t* from)
{
    uint8_t chunk[N];
    std::memcpy(chunk, from, N);
    std::memcpy(to, chunk, N);
}

inline void Copy(uint8_t* to, const uint8_t* from, size_t n)
{
    if (n > 64) {
        std::memcpy(to, from, n);
    } else if (n > 32) {
        Move<32>(to, from);
        Move<32>(to + n - 32, from + n - 32);
    } else if (n > 16) {
        Move<16>(to, from);
        Move<16>(to + n - 16, from + n - 16);
    } else if (n >= 8) {
        Move<8>(to, from);
        Move<8>(to + n - 8, from + n - 8);
    } else if (n >= 4) {
        Move<4>(to, from);
        Move<4>(to + n - 4, from + n - 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

inline void Fill(uint8_t* to, uint8_t value, size_t n)
{
    if (n > 64) {
        std::memset(to, value, n);
        return;
    }
    uint8_t pattern[32];
    std::memset(pattern, value, sizeof pattern);
    if (n > 32) {
        std::memcpy(to, pattern, 32);
        std::memcpy(to + n - 32, pattern, 32);
    } else if (n >= 8) {
        for (size_t i = 0; i + 8 <= n; i += 8)
            std::memcpy(to + i, pattern, 8);
        std::memcpy(to + n - 8, pattern, 8);
    } else {
        for (size_t i = 0; i < n; ++i)
            to[i] = value;
    }
}

}  // namespace output_detail

class FilterOutput {
public:
    // Largest count that the interface's signed 32-bit outCount can carry.
    static constexpr size_t kMaxLength = 0x7FFFFFFF;

    FilterOutput() = default;
    // An output that never holds more than maxLength bytes.
    explicit FilterOutput(size_t maxLength) : maxLength_(maxLength < kMaxLength ? maxLength : kMaxLength) {}
    ~FilterOutput();
    FilterOutput(const FilterOutput&) = delete;
    FilterOutput& operator=(const FilterOutput&) = delete;

    // Frees both arrays; length and capacity go back to 0.
    void clear();
    // Sets address space aside for an output of about this many bytes, so
    // that growing up to there moves nothing; memory is taken only as the
    // output is written. The capacity does not change.
    void expect(size_t bytes);

    // Appends one byte and its attribute, growing first when full. Once the
    // arrays cannot grow (no memory, or past what a 32-bit count can hold)
    // the output is failed: the append that did not fit and every later one
    // are dropped, and what fitted before stays.
    void AppendOutput(uint8_t byte, uint8_t attr)
    {
        if (length_ == capacity_ && !makeRoom(1))
            return;
        data_[length_] = byte;
        attrs_[length_] = attr;
        ++length_;
    }
    // Appends count bytes with their own attributes.
    void AppendOutput(const uint8_t* data, const uint8_t* attrs, size_t count)
    {
        if (count == 0 || (count > capacity_ - length_ && !makeRoom(count)))
            return;
        output_detail::Copy(data_ + length_, data, count);
        output_detail::Copy(attrs_ + length_, attrs, count);
        length_ += count;
    }
    // Appends count bytes that all carry attr.
    void AppendOutput(const uint8_t* data, uint8_t attr, size_t count)
    {
        if (count == 0 || (count > capacity_ - length_ && !makeRoom(count)))
            return;
        output_detail::Copy(data_ + length_, data, count);
        output_detail::Fill(attrs_ + length_, attr, count);
        length_ += count;
    }
    // A text line: the first character with attr, every further one with
    // attr & 0xF3, so only a line's first byte can start a row or keep the
    // direction colour. An empty text appends nothing.
    void AppendOutputText(std::string_view text, uint8_t attr)
    {
        const size_t count = text.size();
        if (count == 0 || (count > capacity_ - length_ && !makeRoom(count)))
            return;
        output_detail::Copy(data_ + length_, reinterpret_cast<const uint8_t*>(text.data()), count);
        output_detail::Fill(attrs_ + length_, attr & kAttrFollowingMask, count);
        attrs_[length_] = attr;
        length_ += count;
    }

    bool failed() const { return failed_; }
    size_t size() const { return length_; }
    size_t capacity() const { return capacity_; }
    uint8_t* data() const { return data_; }
    uint8_t* attrs() const { return attrs_; }

private:
    // Grows so that count more bytes fit; false when they cannot, and the
    // output is failed.
    bool makeRoom(size_t count);

    uint8_t* data_ = nullptr;
    uint8_t* attrs_ = nullptr;
    // Bytes mapped for each array: at least the capacity.
    size_t dataMapped_ = 0;
    size_t attrsMapped_ = 0;
    size_t length_ = 0;
    size_t capacity_ = 0;
    bool failed_ = false;
    size_t maxLength_ = kMaxLength;
};

}  // namespace decoders
