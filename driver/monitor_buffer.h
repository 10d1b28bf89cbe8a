#pragma once
// The record buffer: a bounded list of blocks, newest first, that the
// completion routines append to and the control device reads from, oldest
// block first. One spin lock guards the list; the monitoring flag and the
// selected port are read without it.
//
// A block that a read has emptied is kept as a spare for the next new block,
// so a steady stream that the reader keeps up with allocates nothing; the
// list and the spares together hold at most MONITOR_MAX_BLOCKS blocks, and a
// stop gives the spares back to the pool.
#include "driver/monitor_protocol.h"
#include "platform/nt/kernel.h"

namespace trzmon {

struct MonitorBlock {
    nt::ULONG used;       // bytes of records in this block
    MonitorBlock* next;   // the next older block; in the spare list, the next spare
    MonitorBlock* newer;  // the next newer block, so the oldest can be unlinked at once
    nt::UCHAR records[MONITOR_BLOCK_RECORD_LIMIT];
};
// With 64-bit references the header is larger than the 8 bytes a block of
// 0xFFFC bytes was laid out for, so the block is sized by its record area.
constexpr std::size_t MONITOR_BLOCK_SIZE = sizeof(MonitorBlock);
constexpr nt::ULONG MONITOR_POOL_TAG = nt::PoolTag("Ddk ");

// Load: one empty block, monitoring off, no port selected.
nt::NTSTATUS MonAllocateFirstBlock();
// Unload: every block freed.
void MonFreeAllBlocks();

// Adds one record to the newest block while monitoring is on. Data longer
// than one record can carry goes out as consecutive records of the same type.
void MonAppendRecord(MonitorRecordType type, nt::ULONG length, const void* data);

void MonStartMonitoring(nt::ULONG port);
// Monitoring off and no port selected, with the records kept.
void MonClearSelection();
// Monitoring off, no port selected, every record discarded.
void MonStopMonitoring();
// The selected COM number, 0 when none.
nt::ULONG MonSelectedPort();

// Hands out the oldest block's records; STATUS_BUFFER_TOO_SMALL when the
// output is below MONITOR_READ_BUFFER_SIZE.
nt::NTSTATUS MonReadRecords(void* output, nt::ULONG outputLength, nt::ULONG* bytesReturned);

}  // namespace trzmon
