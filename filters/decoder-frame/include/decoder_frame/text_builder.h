#pragma once
// A line of text built in place from pieces and decimal numbers, for the
// lines that decoders write for every unit they show: no allocation and no
// format string to parse. What does not fit in N characters is cut off.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace decoders {

namespace text_detail {

// "00" to "99": two digits at a time.
inline constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = char('0' + i / 10);
        pairs[2 * i + 1] = char('0' + i % 10);
    }
    return pairs;
}();

inline size_t DecimalLength(uint32_t v)
{
    size_t n = 1;
    for (; v >= 10000; v /= 10000)
        n += 4;
    return n + (v >= 10) + (v >= 100) + (v >= 1000);
}

// Writes the digits of v so that they end just before end.
inline void WriteDecimal(char* end, uint32_t v)
{
    for (; v >= 100; v /= 100) {
        end -= 2;
        std::memcpy(end, &kDigitPairs[(v % 100) * 2], 2);
    }
    if (v >= 10)
        std::memcpy(end - 2, &kDigitPairs[v * 2], 2);
    else
        end[-1] = char('0' + v);
}

}  // namespace text_detail

template <size_t N>
class TextBuilder {
public:
    TextBuilder& operator<<(std::string_view text)
    {
        // Tested apart from the copy, so that a literal's copy has a fixed
        // size and compiles to a few moves.
        if (text.size() <= N - size_) {
            std::memcpy(buffer_ + size_, text.data(), text.size());
            size_ += text.size();
        } else {
            std::memcpy(buffer_ + size_, text.data(), N - size_);
            size_ = N;
        }
        return *this;
    }
    TextBuilder& operator<<(unsigned value)
    {
        const size_t n = text_detail::DecimalLength(value);
        if (n <= N - size_) {
            size_ += n;
            text_detail::WriteDecimal(buffer_ + size_, value);
        }
        return *this;
    }
    // The four numbers of an IPv4 address, dotted.
    TextBuilder& address(const uint8_t* a)
    {
        if (N - size_ < 16)
            return *this << unsigned(a[0]) << "." << unsigned(a[1]) << "." << unsigned(a[2]) << "." << unsigned(a[3]);
        for (int i = 0; i < 4; ++i) {
            const auto& octet = kOctets[a[i]];
            std::memcpy(buffer_ + size_, octet.data(), 4);
            size_ += size_t(octet[4]);
        }
        --size_;  // the last octet's dot
        return *this;
    }
    std::string_view view() const { return {buffer_, size_}; }
    size_t size() const { return size_; }

private:
    // Each byte value's digits and a dot in the first four bytes, copied
    // whole and then partly written over, and their count in the fifth.
    static constexpr auto kOctets = [] {
        std::array<std::array<char, 5>, 256> octets{};
        for (size_t v = 0; v < 256; ++v) {
            char* p = octets[v].data();
            if (v >= 100)
                *p++ = char('0' + v / 100);
            if (v >= 10)
                *p++ = char('0' + v / 10 % 10);
            *p++ = char('0' + v % 10);
            *p++ = '.';
            octets[v][4] = char(p - octets[v].data());
        }
        return octets;
    }();

    char buffer_[N];
    size_t size_ = 0;
};

}  // namespace decoders
