#include "monitor_buffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace trzmon {

using namespace nt;

namespace {

struct MonitorBuffer {
    KSPIN_LOCK lock;
    MonitorBlock* head = nullptr;
    MonitorBlock* oldest = nullptr;  // the last block of the chain; the head when it is alone
    ULONG count = 0;
    MonitorBlock* spares = nullptr;  // emptied blocks kept for reuse, linked by next
    ULONG spareCount = 0;
    // Written by start and stop, read by completion routines without the lock.
    std::atomic<bool> monitoring{false};
    std::atomic<ULONG> port{0};
};

MonitorBuffer g_buffer;

void freeChain(MonitorBlock* block)
{
    while (block) {
        MonitorBlock* next = block->next;
        ExFreePoolWithTag(block, MONITOR_POOL_TAG);
        block = next;
    }
}

// A spare when there is one, else a block from the pool. Lock held once
// the buffer is set up.
MonitorBlock* allocateBlock()
{
    MonitorBlock* block = g_buffer.spares;
    if (block) {
        g_buffer.spares = block->next;
        --g_buffer.spareCount;
    } else {
        block = static_cast<MonitorBlock*>(ExAllocatePoolWithTag(NonPagedPool, MONITOR_BLOCK_SIZE, MONITOR_POOL_TAG));
        if (!block)
            return nullptr;
    }
    block->used = 0;
    block->next = nullptr;
    block->newer = nullptr;
    return block;
}

// Keeps a block that a read has handed out for reuse, unless the list and
// the spares already hold as many blocks as the buffer may have.
void releaseBlock(MonitorBlock* block)
{
    KIRQL irql;
    KeAcquireSpinLock(&g_buffer.lock, &irql);
    const bool keep = g_buffer.head && g_buffer.count + g_buffer.spareCount < MONITOR_MAX_BLOCKS;
    if (keep) {
        block->next = g_buffer.spares;
        g_buffer.spares = block;
        ++g_buffer.spareCount;
    }
    KeReleaseSpinLock(&g_buffer.lock, irql);
    if (!keep)
        ExFreePoolWithTag(block, MONITOR_POOL_TAG);
}

// Puts an empty block in front of a head that holds records; false when
// there is no block for it. Lock held, fewer than MONITOR_MAX_BLOCKS blocks.
bool pushEmptyHead()
{
    MonitorBlock* head = g_buffer.head;
    if (head->used == 0)
        return true;
    MonitorBlock* block = allocateBlock();
    if (!block)
        return false;
    block->next = head;
    head->newer = block;
    g_buffer.head = block;
    ++g_buffer.count;
    return true;
}

// Closes the records gathered so far into a block of their own, making
// room for the next record. Lock held.
void openNewBlock()
{
    if (g_buffer.count >= MONITOR_MAX_BLOCKS) {
        DbgPrint("TrzMon ***** Dropping data.\n");
        g_buffer.head->used = 0;
        return;
    }
    if (!pushEmptyHead())
        g_buffer.head->used = 0;
}

// One record of at most MONITOR_MAX_RECORD_DATA bytes. Lock held.
void appendOne(MonitorRecordType type, ULONG length, const UCHAR* data)
{
    if (g_buffer.head->used + length + MONITOR_RECORD_HEADER_SIZE > MONITOR_BLOCK_RECORD_LIMIT)
        openNewBlock();
    UCHAR* at = g_buffer.head->records + g_buffer.head->used;
    const std::int32_t typeValue = type;
    std::memcpy(at, &typeValue, 4);
    std::memcpy(at + 4, &length, 4);
    if (length)
        std::memcpy(at + MONITOR_RECORD_HEADER_SIZE, data, length);
    g_buffer.head->used += length + MONITOR_RECORD_HEADER_SIZE;
}

}  // namespace

NTSTATUS MonAllocateFirstBlock()
{
    KeInitializeSpinLock(&g_buffer.lock);
    g_buffer.monitoring = false;
    g_buffer.port = 0;
    g_buffer.spares = nullptr;
    g_buffer.spareCount = 0;
    g_buffer.head = allocateBlock();
    g_buffer.oldest = g_buffer.head;
    g_buffer.count = g_buffer.head ? 1 : 0;
    return g_buffer.head ? STATUS_SUCCESS : STATUS_INSUFFICIENT_RESOURCES;
}

void MonFreeAllBlocks()
{
    KIRQL irql;
    KeAcquireSpinLock(&g_buffer.lock, &irql);
    MonitorBlock* blocks = g_buffer.head;
    MonitorBlock* spares = g_buffer.spares;
    g_buffer.head = g_buffer.oldest = g_buffer.spares = nullptr;
    g_buffer.count = g_buffer.spareCount = 0;
    KeReleaseSpinLock(&g_buffer.lock, irql);
    freeChain(blocks);
    freeChain(spares);
}

void MonAppendRecord(MonitorRecordType type, ULONG length, const void* data)
{
    if (!g_buffer.monitoring.load(std::memory_order_relaxed))
        return;
    const auto* bytes = static_cast<const UCHAR*>(data);
    KIRQL irql;
    KeAcquireSpinLock(&g_buffer.lock, &irql);
    // A stop during unload leaves no block; a late completion then has
    // nowhere to write.
    if (g_buffer.head) {
        do {
            const ULONG chunk = std::min(length, MONITOR_MAX_RECORD_DATA);
            appendOne(type, chunk, bytes);
            bytes += chunk;
            length -= chunk;
        } while (length > 0);
    }
    KeReleaseSpinLock(&g_buffer.lock, irql);
}

void MonStartMonitoring(ULONG port)
{
    g_buffer.port = port;
    g_buffer.monitoring = true;
}

void MonClearSelection()
{
    g_buffer.monitoring = false;
    g_buffer.port = 0;
}

ULONG MonSelectedPort()
{
    return g_buffer.monitoring.load(std::memory_order_relaxed) ? g_buffer.port.load(std::memory_order_relaxed) : 0;
}

void MonStopMonitoring()
{
    MonClearSelection();
    KIRQL irql;
    KeAcquireSpinLock(&g_buffer.lock, &irql);
    MonitorBlock* older = nullptr;
    MonitorBlock* spares = g_buffer.spares;
    g_buffer.spares = nullptr;
    g_buffer.spareCount = 0;
    if (g_buffer.head) {
        older = g_buffer.head->next;
        g_buffer.head->next = nullptr;
        g_buffer.head->used = 0;
        g_buffer.oldest = g_buffer.head;
        g_buffer.count = 1;
    }
    KeReleaseSpinLock(&g_buffer.lock, irql);
    freeChain(older);
    freeChain(spares);
}

NTSTATUS MonReadRecords(void* output, ULONG outputLength, ULONG* bytesReturned)
{
    *bytesReturned = 0;
    if (outputLength < MONITOR_READ_BUFFER_SIZE)
        return STATUS_BUFFER_TOO_SMALL;
    KIRQL irql;
    KeAcquireSpinLock(&g_buffer.lock, &irql);
    MonitorBlock* head = g_buffer.head;
    if (!head || (head->used == 0 && !head->next)) {
        KeReleaseSpinLock(&g_buffer.lock, irql);
        return STATUS_SUCCESS;
    }
    // With the list full, or with no pool for a new block, the oldest block
    // is handed out as it is: emptying the head to make room would throw its
    // records away although the reader is here to take them.
    if (g_buffer.count < MONITOR_MAX_BLOCKS)
        pushEmptyHead();
    head = g_buffer.head;
    if (!head->next) {
        std::memcpy(output, head->records, head->used);
        *bytesReturned = head->used;
        head->used = 0;
        KeReleaseSpinLock(&g_buffer.lock, irql);
        return STATUS_SUCCESS;
    }
    MonitorBlock* oldest = g_buffer.oldest;
    g_buffer.oldest = oldest->newer;
    g_buffer.oldest->next = nullptr;
    --g_buffer.count;
    KeReleaseSpinLock(&g_buffer.lock, irql);
    std::memcpy(output, oldest->records, oldest->used);
    *bytesReturned = oldest->used;
    releaseBlock(oldest);
    return STATUS_SUCCESS;
}

}  // namespace trzmon
