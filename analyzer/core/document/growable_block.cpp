#include "analyzer/document/growable_block.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace analyzer {
namespace {

constexpr std::size_t kLargePage = std::size_t{1} << 21;
// From this size on an array is mapped on its own; below it the heap serves
// better. A mapped array takes at least one large page.
constexpr std::size_t kMapFrom = std::size_t{1} << 18;

std::size_t MappedLength(std::size_t bytes)
{
    return (bytes + kLargePage - 1) & ~(kLargePage - 1);
}

// Maps length bytes (whole large pages), zero-filled, at an address aligned
// to a large page.
void* MapAligned(std::size_t length)
{
    void* base = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
    if (aligned > start)
        ::munmap(base, aligned - start);
    const std::uintptr_t end = start + length + kLargePage;
    if (end > aligned + length)
        ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    // Only advice: without large pages the block works on small ones.
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

GrowableBlock::~GrowableBlock()
{
    if (mapped_)
        ::munmap(p_, MappedLength(bytes_));
    else
        std::free(p_);
}

bool GrowableBlock::Grow(std::size_t bytes)
{
    if (bytes <= bytes_ && p_)
        return true;
    if (bytes < kMapFrom) {
        void* p = std::realloc(p_, bytes ? bytes : 1);
        if (!p)
            return false;
        p_ = p;
        bytes_ = bytes;
        return true;
    }
    const std::size_t length = MappedLength(bytes);
    if (mapped_ && length == MappedLength(bytes_)) {
        bytes_ = bytes;
        return true;
    }
    void* target = MapAligned(length);
    if (!target)
        return false;
    if (mapped_) {
        // The held pages move to the start of the new block, replacing its
        // first pages: nothing is copied.
        const std::size_t held = MappedLength(bytes_);
        if (::mremap(p_, held, held, MREMAP_MAYMOVE | MREMAP_FIXED, target) == MAP_FAILED) {
            ::munmap(target, length);
            return false;
        }
    } else {
        if (p_)
            std::memcpy(target, p_, bytes_);
        std::free(p_);
        mapped_ = true;
    }
    p_ = target;
    bytes_ = bytes;
    return true;
}

bool GrowableBlock::GrowZeroed(std::size_t bytes)
{
    if (p_)
        return false;
    const bool map = bytes >= kMapFrom;
    p_ = map ? MapAligned(MappedLength(bytes)) : std::calloc(bytes ? bytes : 1, 1);
    if (!p_)
        return false;
    bytes_ = bytes;
    mapped_ = map;
    return true;
}

}  // namespace analyzer
