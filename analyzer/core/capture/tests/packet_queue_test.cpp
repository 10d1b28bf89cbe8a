/*
 * Tests the CData packet queue. Put stores a packet's bytes with its attribute and its timestamp
 * as two halves. Get copies out the oldest packet, or as much of it as fits the caller's buffer,
 * and keeps the rest for later calls. The file replaces the global operator new and delete to
 * count live blocks, so a test can see whether destroying a queue gives every packet's memory
 * back. The last test drives Put from three threads while one thread calls Get. It checks that
 * every packet arrives whole and in order per producer.
 */
#include "analyzer/capture/packet_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

using namespace analyzer;

// Blocks from operator new not yet given back, so that a test can see what an
// object leaves behind in any build, with or without the leak checker. Only
// this program (the packet-queue tests) counts.
namespace {
// Atomic because the threaded test allocates from several threads at once.
std::atomic<long> liveBlocks{0};

void* allocate(std::size_t size)
{
    // Asks malloc for at least 1 byte, so new of size 0 still gets a distinct block it can count
    // and later free.
    void* block = std::malloc(size ? size : 1);
    if (block)
        ++liveBlocks;
    return block;
}

// Kept out of line: inlined into operator delete, free would meet the
// pointer from operator new and the compiler would take it for a mismatch.
[[gnu::noinline]] void release(void* block)
{
    if (!block)
        return;
    --liveBlocks;
    std::free(block);
}
}  // namespace

void* operator new(std::size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }

namespace {

struct Taken {
    std::string bytes;
    DataAttr attribute;
    Timestamp time;
};

Taken Take(CData& queue, std::uint32_t bufferSize = 10000)
{
    // One extra byte of 0xEE past bufferSize catches any write beyond the size passed to Get. The
    // odd starting values for length, attribute and time show which outputs Get left alone.
    std::vector<std::uint8_t> buffer(bufferSize + 1, 0xEE);
    std::uint32_t length = 0xDEAD;
    DataAttr attribute = 0xAA;
    Timestamp time = 777;
    queue.Get(buffer.data(), bufferSize, length, attribute, time);
    EXPECT_EQ(buffer[bufferSize], 0xEE) << "wrote past the buffer";
    // An empty queue sets length to 0, so no bytes are taken.
    return {std::string(buffer.begin(), buffer.begin() + length), attribute, time};
}

void PutText(CData& queue, const std::string& text, DataAttr attribute, Timestamp time)
{
    queue.Put(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size()),
              attribute, TimestampLow(time), TimestampHigh(time));
}

}  // namespace

TEST(PacketQueue, EmptyQueueGivesLengthZeroAndLeavesTheOtherOutputs)
{
    CData queue;
    const Taken t = Take(queue);
    EXPECT_EQ(t.bytes, "");
    EXPECT_EQ(t.attribute, 0xAA);
    EXPECT_EQ(t.time, 777);
}

TEST(PacketQueue, PacketsComeOutInOrderWithTheirOwnAttributeAndTime)
{
    CData queue;
    PutText(queue, "abc", ATTR_SENT, 0x100000001LL);
    PutText(queue, "de", 0, 0);
    PutText(queue, "f", ATTR_EVENT_BYTE, -5);
    const Taken first = Take(queue), second = Take(queue), third = Take(queue);
    EXPECT_EQ(first.bytes, "abc");
    EXPECT_EQ(first.attribute, ATTR_SENT);
    EXPECT_EQ(first.time, 0x100000001LL);
    EXPECT_EQ(second.bytes, "de");
    EXPECT_EQ(second.attribute, 0);
    EXPECT_EQ(second.time, 0);
    EXPECT_EQ(third.bytes, "f");
    EXPECT_EQ(third.attribute, ATTR_EVENT_BYTE);
    EXPECT_EQ(third.time, -5);
    EXPECT_EQ(Take(queue).bytes, "");
}

TEST(PacketQueue, ZeroLengthPacketReadsAsEmptyAndKeepsTheNextForLater)
{
    CData queue;
    // A null pointer with length 0 still queues a packet, carrying attribute and time.
    queue.Put(nullptr, 0, ATTR_SENT, 1, 0);
    PutText(queue, "x", 0, 0);
    const Taken empty = Take(queue);
    EXPECT_EQ(empty.bytes, "");
    EXPECT_EQ(Take(queue).bytes, "x");
}

TEST(PacketQueue, LongPacketIsHandedOutInPiecesThatFitTheBuffer)
{
    CData queue;
    // Splitting 10 bytes into a 4-byte buffer gives pieces of 4, 4 and 2. Only the first piece
    // keeps ATTR_DIR_COLOUR and ATTR_NEW_ROW. Every piece keeps ATTR_SENT, ATTR_INFO and time 42.
    const DataAttr attr = ATTR_SENT | ATTR_INFO | ATTR_DIR_COLOUR | ATTR_NEW_ROW;
    PutText(queue, "0123456789", attr, 42);
    PutText(queue, "next", 0, 0);
    const Taken a = Take(queue, 4), b = Take(queue, 4), c = Take(queue, 4), d = Take(queue, 4);
    EXPECT_EQ(a.bytes, "0123");
    EXPECT_EQ(a.attribute, attr);
    EXPECT_EQ(b.bytes, "4567");
    EXPECT_EQ(b.attribute, ATTR_SENT | ATTR_INFO);
    EXPECT_EQ(c.bytes, "89");
    EXPECT_EQ(c.attribute, ATTR_SENT | ATTR_INFO);
    EXPECT_EQ(c.time, 42);
    EXPECT_EQ(d.bytes, "next");
}

TEST(PacketQueue, DestroyingAQueueFreesItsPackets)
{
    // The leak checker of the sanitizer build fails this test too if any
    // packet or its bytes outlive the queue.
    const long before = liveBlocks;
    auto queue = std::make_unique<CData>();
    for (int i = 0; i < 100; ++i)
        PutText(*queue, std::string(100, 'z'), 0, i);
    // Each of the 100 packets must hold at least one counted block before the queue goes.
    ASSERT_GE(liveBlocks - before, 100) << "every packet's bytes are a block of their own";
    queue.reset();
    // Back to the starting count once the queue is destroyed, so no packet or byte block remains.
    EXPECT_EQ(liveBlocks - before, 0);
}

TEST(PacketQueue, ProducersAndConsumerAcrossThreadsKeepEveryPacketInOrder)
{
    CData queue;
    constexpr int kProducers = 3;
    constexpr int kPacketsEach = 5000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < kPacketsEach; ++i) {
                // Packet: producer number, then its sequence number; length
                // varies so that the consumer's small buffer splits some.
                std::string text = std::to_string(p) + ":" + std::to_string(i) + std::string(i % 7, '.');
                // The attribute names the producer and the time is its sequence plus 1, so the
                // consumer can tell whose packet it holds and where it falls.
                PutText(queue, text, static_cast<DataAttr>(p), i + 1);
            }
        });

    std::vector<int> next(kProducers, 0);
    int received = 0;
    std::string partial;
    std::vector<std::uint8_t> buffer(8);
    while (received < kProducers * kPacketsEach) {
        std::uint32_t length = 0;
        DataAttr attribute = 0;
        Timestamp time = 0;
        queue.Get(buffer.data(), static_cast<std::uint32_t>(buffer.size()), length, attribute, time);
        // Length 0 means the queue is empty for now, so the consumer yields instead of spinning
        // hard.
        if (length == 0) {
            std::this_thread::yield();
            continue;
        }
        partial.append(buffer.begin(), buffer.begin() + length);
        // partial collects pieces from every producer into one string, so the test requires the
        // pieces of a split packet to come out back to back, with no other packet between them.
        const int p = attribute;
        ASSERT_LT(p, kProducers);
        const std::string expected =
            std::to_string(p) + ":" + std::to_string(next[p]) + std::string(next[p] % 7, '.');
        // Each producer's packets must arrive in the order it put them, even though the three
        // producers interleave.
        ASSERT_EQ(time, next[p] + 1);
        ASSERT_LE(partial.size(), expected.size());
        ASSERT_EQ(partial, expected.substr(0, partial.size()));
        if (partial.size() == expected.size()) {
            partial.clear();
            ++next[p];
            ++received;
        }
    }
    // Join only after everything is read, because the consumer loop ends as soon as it has counted
    // every packet.
    for (auto& t : producers)
        t.join();
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(next[p], kPacketsEach);
}
