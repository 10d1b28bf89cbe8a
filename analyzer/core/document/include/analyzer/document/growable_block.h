#pragma once
// Memory for one of the capture store's arrays, which only ever grow.
// Small arrays live on the heap; large ones are mapped on their own,
// aligned so that the system can back them with large pages, and grow by
// moving their pages instead of copying them. A capture that grows to
// hundreds of megabytes then costs one page fault per large page instead
// of one per small page.
#include <cstddef>
#include <cstdint>

namespace analyzer {

class GrowableBlock {
public:
    GrowableBlock() = default;
    ~GrowableBlock();
    GrowableBlock(const GrowableBlock&) = delete;
    GrowableBlock& operator=(const GrowableBlock&) = delete;

    // Room for at least bytes, keeping what the block holds; the new room
    // is not cleared. False, with the block unchanged, when memory runs out.
    bool Grow(std::size_t bytes);
    // Sets up an empty block with room for bytes, all zero.
    bool GrowZeroed(std::size_t bytes);

    void* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    void* p_ = nullptr;
    std::size_t bytes_ = 0;
    bool mapped_ = false;
};

// The same, typed, with room counted in elements.
template <class T>
class GrowableArray {
public:
    bool Grow(std::int64_t count) { return block_.Grow(static_cast<std::size_t>(count) * sizeof(T)); }
    bool GrowZeroed(std::int64_t count) { return block_.GrowZeroed(static_cast<std::size_t>(count) * sizeof(T)); }
    T* get() const { return static_cast<T*>(block_.get()); }
    T& operator[](std::int64_t i) const { return get()[i]; }
    explicit operator bool() const { return static_cast<bool>(block_); }

private:
    GrowableBlock block_;
};

}  // namespace analyzer
