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

// Starts at 2000 bytes and doubles, so that appending stays amortised
// constant time however large the capture; a fixed step would copy the
// whole output again every step.
bool FilterOutput::makeRoom(size_t count)
{
    if (failed_)
        return false;
    size_t next = capacity_ == 0 ? 2000 : capacity_;
    while (next - length_ < count && next < maxLength_)
        next = next < maxLength_ / 2 ? next * 2 : maxLength_;
    if (next > maxLength_)
        next = maxLength_;
    if (next - length_ >= count) {
        auto* data = static_cast<uint8_t*>(std::realloc(data_, next));
        if (data != nullptr) {
            data_ = data;
            auto* attrs = static_cast<uint8_t*>(std::realloc(attrs_, next));
            if (attrs != nullptr) {
                attrs_ = attrs;
                capacity_ = next;
                return true;
            }
        }
    }
    failed_ = true;
    // Nothing more fits: the inline appends see no room and come here.
    capacity_ = length_;
    return false;
}

}  // namespace decoders
