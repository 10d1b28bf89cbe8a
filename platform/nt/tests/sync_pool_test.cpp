// Events, interlocked counters and the pool's tag accounting and failure
// injection.
#include <gtest/gtest.h>

#include <thread>

#include "platform/nt/kernel.h"
#include "testing/pty_pair.h"

using namespace nt;

TEST(Event, NotificationReleasesEveryWaiterAndStaysSet)
{
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, false);
    std::thread a([&] { KeWaitForSingleObject(&event, Executive, KernelMode, false, nullptr); });
    std::thread b([&] { KeWaitForSingleObject(&event, Executive, KernelMode, false, nullptr); });
    // Waits until both threads are counted as waiters, so the set reaches two blocked threads
    // instead of racing their start.
    ASSERT_TRUE(testing_support::waitFor([&] { return event.Waiters.load() == 2; }));
    // Returns 0 because the event was clear before the set.
    EXPECT_EQ(KeSetEvent(&event, IO_NO_INCREMENT, false), 0);
    a.join();
    b.join();
    // A notification event stays set after releasing its waiters.
    EXPECT_EQ(KeReadStateEvent(&event), 1);
    EXPECT_EQ(KeResetEvent(&event), 1);
    EXPECT_EQ(KeReadStateEvent(&event), 0);
}

TEST(Event, SynchronizationEventResetsOnRelease)
{
    KEVENT event;
    KeInitializeEvent(&event, SynchronizationEvent, true);
    // The event starts signalled, so the wait returns at once and clears it.
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, false, nullptr), STATUS_SUCCESS);
    EXPECT_EQ(KeReadStateEvent(&event), 0);
    const std::int64_t immediately = 0;
    // A zero timeout only polls. The event was just cleared, so the wait times out.
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, false, &immediately), STATUS_TIMEOUT);
}

TEST(Interlocked, CountsAcrossThreads)
{
    LONG count = 0;
    std::vector<std::thread> threads;
    // Each iteration adds one in net, so 4 threads × 10000 iterations give 40000; any lost update
    // would change the total.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                InterlockedIncrement(&count);
                InterlockedIncrement(&count);
                InterlockedDecrement(&count);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(count, 40000);
}

TEST(Pool, TagsAreCountedAndFailuresInjected)
{
    constexpr ULONG tag = PoolTag("Test");
    EXPECT_EQ(tag, 0x74736554u);  // reads "Test" in memory
    // Counts are process-wide, so the test checks changes from this starting value.
    const std::size_t before = ExOutstandingAllocations(tag);
    void* first = ExAllocatePoolWithTag(NonPagedPool, 100, tag);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ExOutstandingAllocations(tag), before + 1);

    // Fails only this tag's requests above 50 bytes: the 100-byte request is refused, the 10-byte
    // one succeeds.
    auto previous = ExSetPoolFailure([](POOL_TYPE, std::size_t size, ULONG t) { return t == tag && size > 50; });
    EXPECT_EQ(ExAllocatePoolWithTag(NonPagedPool, 100, tag), nullptr);
    void* small = ExAllocatePoolWithTag(NonPagedPool, 10, tag);
    EXPECT_NE(small, nullptr);
    ExSetPoolFailure(previous);

    // One block is freed with its tag checked and one without; either way the count returns to
    // where it started.
    ExFreePoolWithTag(small, tag);
    ExFreePool(first);
    EXPECT_EQ(ExOutstandingAllocations(tag), before);
}
