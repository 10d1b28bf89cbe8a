#include "monitor_buffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>

namespace trzmon {

using namespace nt;

struct MonitorReader {
    MonitorBlock* head = nullptr;
    MonitorBlock* oldest = nullptr;  // the last block of the chain; the head when it is alone
    ULONG count = 0;
    MonitorBlock* spares = nullptr;  // emptied blocks kept for reuse, linked by next
    ULONG spareCount = 0;
    bool monitoring = false;
    ULONG port = 0;
    // Dropped since the last MONREC_DATA_LOST record.
    ULONG lostBytes = 0;
    ULONG lostRecords = 0;
    // A writer stopped waiting for this reader; cleared by its next read.
    bool stalled = false;
    // The last write on the watched port whose bytes this reader recorded
    // (0: none to tell of), and how many of its first bytes it holds.
    ULONG write = 0;
    ULONG writeRecorded = 0;
    MonitorReader* next = nullptr;  // in the list of readers
};

namespace {

struct Readers {
    KSPIN_LOCK lock;
    MonitorReader* first = nullptr;
    // The block that load allocated, for the next reader to open.
    MonitorBlock* reserve = nullptr;
    // Readers watching each port; changed under the lock, read without it.
    std::atomic<ULONG> watchers[MONITOR_MAX_PORTS] = {};
    std::atomic<std::int64_t> holdLimit{MONITOR_HOLD_LIMIT};
};

Readers g_readers;

}  // namespace

KEVENT g_monRoomEvent[MONITOR_MAX_PORTS];

namespace {

bool validPort(ULONG port)
{
    return port >= 1 && port <= MONITOR_MAX_PORTS;
}

void freeChain(MonitorBlock* block)
{
    while (block) {
        MonitorBlock* next = block->next;
        ExFreePoolWithTag(block, MONITOR_POOL_TAG);
        block = next;
    }
}

MonitorBlock* emptyBlock(MonitorBlock* block)
{
    block->used = 0;
    block->next = nullptr;
    block->newer = nullptr;
    return block;
}

// A spare when there is one, else a block from the pool. Lock held.
MonitorBlock* allocateBlock(MonitorReader* reader)
{
    MonitorBlock* block = reader->spares;
    if (block) {
        reader->spares = block->next;
        --reader->spareCount;
    } else {
        block = static_cast<MonitorBlock*>(ExAllocatePoolWithTag(NonPagedPool, MONITOR_BLOCK_SIZE, MONITOR_POOL_TAG));
        if (!block)
            return nullptr;
    }
    return emptyBlock(block);
}

// Keeps a block that a read has handed out for reuse, unless the list and
// the spares already hold as many blocks as the buffer may have.
void releaseBlock(MonitorReader* reader, MonitorBlock* block)
{
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    const bool keep = reader->head && reader->count + reader->spareCount < MONITOR_MAX_BLOCKS;
    if (keep) {
        block->next = reader->spares;
        reader->spares = block;
        ++reader->spareCount;
    }
    KeReleaseSpinLock(&g_readers.lock, irql);
    if (!keep)
        ExFreePoolWithTag(block, MONITOR_POOL_TAG);
}

// Puts an empty block in front of a head that holds records; false when
// there is no block for it. Lock held, fewer than MONITOR_MAX_BLOCKS blocks.
bool pushEmptyHead(MonitorReader* reader)
{
    MonitorBlock* head = reader->head;
    if (head->used == 0)
        return true;
    MonitorBlock* block = allocateBlock(reader);
    if (!block)
        return false;
    block->next = head;
    head->newer = block;
    reader->head = block;
    ++reader->count;
    return true;
}

bool watches(const MonitorReader* reader, ULONG port)
{
    return reader->monitoring && reader->port == port;
}

bool full(const MonitorReader* reader)
{
    return reader->count >= MONITOR_MAX_BLOCKS;
}

// Sets the port's room event while no reader that a writer waits for has
// every block full, and resets it otherwise. Lock held.
void updateRoom(ULONG port)
{
    if (!validPort(port))
        return;
    bool room = true;
    for (const MonitorReader* r = g_readers.first; r && room; r = r->next)
        room = !(watches(r, port) && !r->stalled && full(r));
    if (room)
        KeSetEvent(&g_monRoomEvent[port - 1], IO_NO_INCREMENT, false);
    else
        KeResetEvent(&g_monRoomEvent[port - 1]);
}

// One record of at most MONITOR_MAX_RECORD_DATA bytes at the end of the
// head, or in a new block; false when there is no room for it. Lock held.
bool place(MonitorReader* reader, std::int32_t type, ULONG length, const void* data)
{
    if (reader->head->used + length + MONITOR_RECORD_HEADER_SIZE > MONITOR_BLOCK_RECORD_LIMIT &&
        (full(reader) || !pushEmptyHead(reader)))
        return false;
    UCHAR* at = reader->head->records + reader->head->used;
    std::memcpy(at, &type, 4);
    std::memcpy(at + 4, &length, 4);
    if (length)
        std::memcpy(at + MONITOR_RECORD_HEADER_SIZE, data, length);
    reader->head->used += length + MONITOR_RECORD_HEADER_SIZE;
    return true;
}

bool losing(const MonitorReader* reader)
{
    return reader->lostBytes != 0 || reader->lostRecords != 0;
}

// The record of what was dropped, where the gap is; false when there is
// still no room for it. Lock held.
bool placeLost(MonitorReader* reader)
{
    if (!losing(reader))
        return true;
    const ULONG counts[2] = {reader->lostBytes, reader->lostRecords};
    if (!place(reader, MONREC_DATA_LOST, sizeof counts, counts))
        return false;
    reader->lostBytes = reader->lostRecords = 0;
    return true;
}

void countLost(MonitorReader* reader, MonitorRecordType type, ULONG length)
{
    constexpr ULONG kMost = std::numeric_limits<ULONG>::max();
    if (!losing(reader))
        DbgPrint("TrzMon ***** Dropping data.\n");
    if (type == MONREC_RX_DATA || type == MONREC_TX_DATA)
        reader->lostBytes = length > kMost - reader->lostBytes ? kMost : reader->lostBytes + length;
    else if (reader->lostRecords < kMost)
        ++reader->lostRecords;
}

// Once a record has been dropped, every one after it is, until a read has
// made room and placed the record that says so: one gap, told once, not a
// record squeezed into what is left of the newest block now and then. False
// when it was dropped. Lock held.
bool appendOne(MonitorReader* reader, MonitorRecordType type, ULONG length, const UCHAR* data)
{
    if (!losing(reader) && place(reader, type, length, data))
        return true;
    countLost(reader, type, length);
    return false;
}

// Data longer than one record can carry goes out as consecutive records of
// the same type; the bytes placed, a part from the start since dropping
// goes on once it has begun. Lock held.
ULONG appendSplit(MonitorReader* reader, MonitorRecordType type, ULONG length, const void* data)
{
    const auto* bytes = static_cast<const UCHAR*>(data);
    ULONG left = length;
    ULONG placed = 0;
    do {
        const ULONG chunk = std::min(left, MONITOR_MAX_RECORD_DATA);
        if (appendOne(reader, type, chunk, bytes))
            placed += chunk;
        bytes += chunk;
        left -= chunk;
    } while (left > 0);
    return placed;
}

void setSelection(MonitorReader* reader, bool monitoring, ULONG port)
{
    const ULONG before = reader->monitoring ? reader->port : 0;
    const ULONG after = monitoring ? port : 0;
    reader->monitoring = monitoring;
    reader->port = port;
    if (before == after)
        return;
    if (validPort(before))
        --g_readers.watchers[before - 1];
    if (validPort(after))
        ++g_readers.watchers[after - 1];
    updateRoom(before);
    updateRoom(after);
}

}  // namespace

NTSTATUS MonAllocateFirstBlock()
{
    KeInitializeSpinLock(&g_readers.lock);
    for (auto& room : g_monRoomEvent)
        KeInitializeEvent(&room, NotificationEvent, true);
    g_readers.first = nullptr;
    auto* block = static_cast<MonitorBlock*>(ExAllocatePoolWithTag(NonPagedPool, MONITOR_BLOCK_SIZE, MONITOR_POOL_TAG));
    g_readers.reserve = block ? emptyBlock(block) : nullptr;
    return block ? STATUS_SUCCESS : STATUS_INSUFFICIENT_RESOURCES;
}

void MonFreeAllBlocks()
{
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    MonitorReader* readers = g_readers.first;
    MonitorBlock* reserve = g_readers.reserve;
    g_readers.first = nullptr;
    g_readers.reserve = nullptr;
    for (auto& watchers : g_readers.watchers)
        watchers = 0;
    KeReleaseSpinLock(&g_readers.lock, irql);
    freeChain(reserve);
    while (readers) {
        MonitorReader* next = readers->next;
        freeChain(readers->head);
        freeChain(readers->spares);
        readers->~MonitorReader();
        ExFreePoolWithTag(readers, MONITOR_READER_TAG);
        readers = next;
    }
}

MonitorReader* MonOpenReader()
{
    void* memory = ExAllocatePoolWithTag(NonPagedPool, sizeof(MonitorReader), MONITOR_READER_TAG);
    if (!memory)
        return nullptr;
    auto* reader = new (memory) MonitorReader;
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    reader->head = g_readers.reserve;
    g_readers.reserve = nullptr;
    KeReleaseSpinLock(&g_readers.lock, irql);
    if (!reader->head) {
        reader->head = allocateBlock(reader);
        if (!reader->head) {
            reader->~MonitorReader();
            ExFreePoolWithTag(memory, MONITOR_READER_TAG);
            return nullptr;
        }
    }
    reader->oldest = reader->head;
    reader->count = 1;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    reader->next = g_readers.first;
    g_readers.first = reader;
    KeReleaseSpinLock(&g_readers.lock, irql);
    return reader;
}

void MonCloseReader(MonitorReader* reader)
{
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    for (MonitorReader** link = &g_readers.first; *link; link = &(*link)->next) {
        if (*link == reader) {
            *link = reader->next;
            break;
        }
    }
    setSelection(reader, false, 0);
    MonitorBlock* older = reader->head->next;
    // The next reader to open takes the head, as it took the load's block.
    if (!g_readers.reserve) {
        g_readers.reserve = emptyBlock(reader->head);
        reader->head = nullptr;
    }
    KeReleaseSpinLock(&g_readers.lock, irql);
    if (reader->head)
        reader->head->next = nullptr;
    freeChain(reader->head);
    freeChain(older);
    freeChain(reader->spares);
    reader->~MonitorReader();
    ExFreePoolWithTag(reader, MONITOR_READER_TAG);
}

bool MonPortWatched(ULONG port)
{
    return validPort(port) && g_readers.watchers[port - 1].load(std::memory_order_relaxed) > 0;
}

namespace {

// Calls add(reader) for each reader watching `port`, and has writers wait
// for a reader that it fills. Lock held.
template <class Add>
void forEachWatching(ULONG port, Add add)
{
    bool filled = false;
    for (MonitorReader* reader = g_readers.first; reader; reader = reader->next) {
        if (!watches(reader, port))
            continue;
        const bool wasFull = full(reader);
        add(reader);
        filled = filled || (!wasFull && full(reader));
    }
    if (filled)
        updateRoom(port);
}

}  // namespace

void MonAppendRecord(ULONG port, MonitorRecordType type, ULONG length, const void* data)
{
    if (!MonPortWatched(port))
        return;
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    forEachWatching(port, [&](MonitorReader* reader) { appendSplit(reader, type, length, data); });
    KeReleaseSpinLock(&g_readers.lock, irql);
}

bool MonRecordWrite(ULONG port, ULONG write, ULONG length, const void* data)
{
    if (!MonPortWatched(port))
        return false;
    bool recorded = false;
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    forEachWatching(port, [&](MonitorReader* reader) {
        reader->write = write;
        reader->writeRecorded = appendSplit(reader, MONREC_TX_DATA, length, data);
        recorded = recorded || reader->writeRecorded > 0;
    });
    KeReleaseSpinLock(&g_readers.lock, irql);
    return recorded;
}

void MonTellUnsent(ULONG port, ULONG write, NTSTATUS status, ULONG length, ULONG sent)
{
    if (sent >= length || !MonPortWatched(port))
        return;
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    forEachWatching(port, [&](MonitorReader* reader) {
        if (reader->write != write)
            return;
        reader->write = 0;
        // The bytes from `sent` on did not go out; the reader is told of
        // those among the ones it holds.
        if (reader->writeRecorded <= sent)
            return;
        const ULONG unsent[] = {static_cast<ULONG>(status), reader->writeRecorded - sent};
        appendOne(reader, MONREC_TX_UNSENT, sizeof unsent, reinterpret_cast<const UCHAR*>(unsent));
    });
    KeReleaseSpinLock(&g_readers.lock, irql);
}

void MonStartMonitoring(MonitorReader* reader, ULONG port)
{
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    // What the old port lost is told before the new port's records, if
    // there is room for it now.
    if (reader->monitoring && reader->port != port)
        placeLost(reader);
    setSelection(reader, true, port);
    KeReleaseSpinLock(&g_readers.lock, irql);
}

void MonClearSelection(MonitorReader* reader)
{
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    setSelection(reader, false, 0);
    KeReleaseSpinLock(&g_readers.lock, irql);
}

ULONG MonSelectedPort(MonitorReader* reader)
{
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    const ULONG port = reader->monitoring ? reader->port : 0;
    KeReleaseSpinLock(&g_readers.lock, irql);
    return port;
}

void MonStopMonitoring(MonitorReader* reader)
{
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    setSelection(reader, false, 0);
    MonitorBlock* older = nullptr;
    MonitorBlock* spares = reader->spares;
    reader->spares = nullptr;
    reader->spareCount = 0;
    reader->lostBytes = reader->lostRecords = 0;
    reader->stalled = false;
    // The write's record is gone with the others.
    reader->write = 0;
    if (reader->head) {
        older = reader->head->next;
        reader->head->next = nullptr;
        reader->head->used = 0;
        reader->oldest = reader->head;
        reader->count = 1;
    }
    KeReleaseSpinLock(&g_readers.lock, irql);
    freeChain(older);
    freeChain(spares);
}

NTSTATUS MonReadRecords(MonitorReader* reader, void* output, ULONG outputLength, ULONG* bytesReturned)
{
    *bytesReturned = 0;
    if (outputLength < MONITOR_READ_BUFFER_SIZE)
        return STATUS_BUFFER_TOO_SMALL;
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    MonitorBlock* head = reader->head;
    if (!head) {
        KeReleaseSpinLock(&g_readers.lock, irql);
        return STATUS_SUCCESS;
    }
    // The reader is here: writers wait for it again, and once this read
    // has made room they go on.
    const bool wasBlocking = reader->stalled || full(reader);
    reader->stalled = false;
    if (head->used == 0 && !head->next && !(losing(reader) && placeLost(reader))) {
        if (wasBlocking || full(reader))
            updateRoom(reader->port);
        KeReleaseSpinLock(&g_readers.lock, irql);
        return STATUS_SUCCESS;
    }
    // With the list full, or with no pool for a new block, the oldest block
    // is handed out as it is: emptying the head to make room would throw its
    // records away although the reader is here to take them.
    if (!full(reader))
        pushEmptyHead(reader);
    head = reader->head;
    if (!head->next) {
        std::memcpy(output, head->records, head->used);
        *bytesReturned = head->used;
        head->used = 0;
        placeLost(reader);
        if (wasBlocking || full(reader))
            updateRoom(reader->port);
        KeReleaseSpinLock(&g_readers.lock, irql);
        return STATUS_SUCCESS;
    }
    MonitorBlock* oldest = reader->oldest;
    reader->oldest = oldest->newer;
    reader->oldest->next = nullptr;
    --reader->count;
    placeLost(reader);
    if (wasBlocking || full(reader))
        updateRoom(reader->port);
    KeReleaseSpinLock(&g_readers.lock, irql);
    std::memcpy(output, oldest->records, oldest->used);
    *bytesReturned = oldest->used;
    releaseBlock(reader, oldest);
    return STATUS_SUCCESS;
}

void MonHoldWriter(ULONG port)
{
    if (!MonPortWatched(port))
        return;
    const std::int64_t timeout = -g_readers.holdLimit.load(std::memory_order_relaxed);
    if (KeWaitForSingleObject(&g_monRoomEvent[port - 1], Executive, KernelMode, false, &timeout) != STATUS_TIMEOUT)
        return;
    KIRQL irql;
    KeAcquireSpinLock(&g_readers.lock, &irql);
    for (MonitorReader* reader = g_readers.first; reader; reader = reader->next)
        if (watches(reader, port) && full(reader))
            reader->stalled = true;
    updateRoom(port);
    KeReleaseSpinLock(&g_readers.lock, irql);
}

void MonSetHoldLimit(std::int64_t hundredNanoseconds)
{
    g_readers.holdLimit = hundredNanoseconds;
}

}  // namespace trzmon
