#include "decoder_frame/filter_output.h"

#include <cstdlib>

namespace decoders {

FilterOutput::~FilterOutput() { clear(); }

void FilterOutput::clear()
{
    std::free(data_);
    std::free(attrs_);
    data_ = attrs_ = nullptr;
    length_ = capacity_ = 0;
    failed_ = false;
}

// Doubles from 2000 up to 100000 bytes, then grows linearly by 100000, so a
// large capture is decoded without a reallocation per byte and without
// doubling far beyond what it needs.
bool FilterOutput::grow()
{
    size_t next;
    if (capacity_ == 0)
        next = 2000;
    else if (capacity_ > 99999)
        next = capacity_ + 100000;
    else
        next = capacity_ * 2;
    if (next > maxLength_)
        next = maxLength_;
    if (next <= capacity_)
        return false;

    auto* data = static_cast<uint8_t*>(std::realloc(data_, next));
    if (data == nullptr)
        return false;
    data_ = data;
    auto* attrs = static_cast<uint8_t*>(std::realloc(attrs_, next));
    if (attrs == nullptr)
        return false;
    attrs_ = attrs;
    capacity_ = next;
    return true;
}

void FilterOutput::AppendOutput(uint8_t byte, uint8_t attr)
{
    if (failed_)
        return;
    if (length_ >= capacity_ && !grow()) {
        failed_ = true;
        return;
    }
    data_[length_] = byte;
    attrs_[length_] = attr;
    ++length_;
}

void FilterOutput::AppendOutput(const uint8_t* data, const uint8_t* attrs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        AppendOutput(data[i], attrs[i]);
}

void FilterOutput::AppendOutputText(std::string_view text, uint8_t attr)
{
    for (size_t i = 0; i < text.size(); ++i)
        AppendOutput(static_cast<uint8_t>(text[i]), i == 0 ? attr : uint8_t(attr & kAttrFollowingMask));
}

}  // namespace decoders
