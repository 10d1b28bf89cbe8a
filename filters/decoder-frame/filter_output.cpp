#include "decoder_frame/filter_output.h"

#include <sys/mman.h>
#include <unistd.h>

namespace decoders {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Whole pages; from 2 MB on whole huge pages, which keeps a moved array on
// a huge page boundary.
size_t MappedSize(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t unit = bytes >= kHugePage ? kHugePage : page;
    return (bytes + unit - 1) / unit * unit;
}

// The arrays are mappings of their own: growing one moves its pages to a
// larger range without copying them, and a large one is backed by huge
// pages where the system has them, so that filling it takes a fault per
// 2 MB rather than per 4 KB.
bool Resize(uint8_t*& array, size_t& mapped, size_t bytes)
{
    const size_t size = MappedSize(bytes);
    if (size <= mapped)
        return true;
    void* p = array == nullptr ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                               : mremap(array, mapped, size, MREMAP_MAYMOVE);
    if (p == MAP_FAILED)
        return false;
    if (size >= kHugePage)
        madvise(p, size, MADV_HUGEPAGE);
    array = static_cast<uint8_t*>(p);
    mapped = size;
    return true;
}

void Release(uint8_t*& array, size_t& mapped)
{
    if (array != nullptr)
        munmap(array, mapped);
    array = nullptr;
    mapped = 0;
}

}  // namespace

FilterOutput::~FilterOutput() { clear(); }

void FilterOutput::clear()
{
    Release(data_, dataMapped_);
    Release(attrs_, attrsMapped_);
    length_ = capacity_ = 0;
    failed_ = false;
}

void FilterOutput::expect(size_t bytes)
{
    if (bytes > maxLength_)
        bytes = maxLength_;
    if (!failed_ && bytes > capacity_)
        if (Resize(data_, dataMapped_, bytes))
            Resize(attrs_, attrsMapped_, bytes);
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
    if (next - length_ >= count && Resize(data_, dataMapped_, next) && Resize(attrs_, attrsMapped_, next)) {
        capacity_ = next;
        return true;
    }
    failed_ = true;
    // Nothing more fits: the inline appends see no room and come here.
    capacity_ = length_;
    return false;
}

}  // namespace decoders
