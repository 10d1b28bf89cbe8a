#pragma once
// A line of text built in place from pieces and decimal numbers, for the
// lines that decoders write for every unit they show: no allocation and no
// format string to parse. What does not fit in N characters is cut off.
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace decoders {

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
        const auto result = std::to_chars(buffer_ + size_, buffer_ + N, value);
        if (result.ec == std::errc())
            size_ = size_t(result.ptr - buffer_);
        return *this;
    }
    std::string_view view() const { return {buffer_, size_}; }
    size_t size() const { return size_; }

private:
    char buffer_[N];
    size_t size_ = 0;
};

}  // namespace decoders
