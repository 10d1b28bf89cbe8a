/*
 * Emulates a tagged kernel pool on top of malloc. Each block starts with a header holding its tag,
 * and the caller gets the bytes just past it. One mutex guards a per-tag count of live blocks and
 * an optional failure predicate; when that predicate is set through ExSetPoolFailure, it can
 * refuse chosen allocations. ExFreePoolWithTag checks the header's tag, then hands the block to
 * ExFreePool, which lowers the count and frees from the header.
 */
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/nt/kernel.h"

namespace nt {

namespace {

// Every allocation carries its tag in a header in front of the caller's bytes,
// so that a free can be checked against it and counted.
struct alignas(std::max_align_t) PoolHeader {
    ULONG Tag;
};

// Function-local statics are built on first call, so the lock, predicate and counts exist whenever
// any pool function first runs.
std::mutex& poolLock()
{
    static std::mutex lock;
    return lock;
}

PoolFailurePredicate& failurePredicate()
{
    static PoolFailurePredicate predicate;
    return predicate;
}

std::map<ULONG, std::size_t>& outstanding()
{
    static std::map<ULONG, std::size_t> counts;
    return counts;
}

}  // namespace

PVOID ExAllocatePoolWithTag(POOL_TYPE PoolType, std::size_t NumberOfBytes, ULONG Tag)
{
    std::lock_guard lock(poolLock());
    // An empty predicate means no injection. A refused allocation returns null before malloc and
    // is not counted.
    if (failurePredicate() && failurePredicate()(PoolType, NumberOfBytes, Tag))
        return nullptr;
    // The header's alignas makes its size a multiple of max_align_t, so header + 1 keeps malloc's
    // alignment for the caller's bytes.
    auto* header = static_cast<PoolHeader*>(std::malloc(sizeof(PoolHeader) + NumberOfBytes));
    if (!header)
        return nullptr;
    header->Tag = Tag;
    // operator[] creates a tag's entry at zero on its first allocation.
    ++outstanding()[Tag];
    return header + 1;
}

void ExFreePool(PVOID P)
{
    if (!P)
        return;
    auto* header = static_cast<PoolHeader*>(P) - 1;
    {
        // Only the bookkeeping needs the lock; the free itself runs after it is released.
        std::lock_guard lock(poolLock());
        --outstanding()[header->Tag];
    }
    std::free(header);
}

void ExFreePoolWithTag(PVOID P, ULONG Tag)
{
    if (P && (static_cast<PoolHeader*>(P) - 1)->Tag != Tag) {
        DbgPrint("pool: block freed with the wrong tag\n");
        std::abort();
    }
    ExFreePool(P);
}

PoolFailurePredicate ExSetPoolFailure(PoolFailurePredicate predicate)
{
    std::lock_guard lock(poolLock());
    // The swap installs the new predicate and hands back the old one, so a caller can restore it
    // afterwards, as the tests do.
    std::swap(failurePredicate(), predicate);
    return predicate;
}

std::size_t ExOutstandingAllocations(ULONG Tag)
{
    std::lock_guard lock(poolLock());
    // find rather than operator[], so asking about an unknown tag returns 0 without adding an
    // entry.
    const auto found = outstanding().find(Tag);
    return found == outstanding().end() ? 0 : found->second;
}

}  // namespace nt
