#pragma once
// The record buffers: one for each open of the control device, so that two
// readers watching two ports (or the same one) each get their own port's
// records, all of them, and a stop or a start of one takes nothing from the
// other. A buffer is a bounded list of blocks, newest first, that the
// completion routines append to and its reader reads from, oldest block
// first. One spin lock guards every buffer and the list of them; whether a
// port is watched at all is read without it.
//
// A block that a read has emptied is kept as a spare for the next new block,
// so a steady stream that the reader keeps up with allocates nothing; the
// list and the spares together hold at most MONITOR_MAX_BLOCKS blocks, and a
// stop gives the spares back to the pool.
//
// A buffer whose blocks are all taken drops the records that come, counts
// them, and puts one MONREC_DATA_LOST record where they were once a read has
// made room. Writes to a watched port wait for that room first (see
// MonHoldWriter), so that only what the line receives is ever dropped.
#include <cstdint>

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
// The readers themselves, apart from their blocks.
constexpr nt::ULONG MONITOR_READER_TAG = nt::PoolTag("DdkR");

// One open of the control device: its selection and its records.
struct MonitorReader;

// Load: the block the first reader will take, so that a driver without pool
// fails to load instead of failing every open.
nt::NTSTATUS MonAllocateFirstBlock();
// Unload: every block freed, with the readers still open.
void MonFreeAllBlocks();

// An open of the control device: one empty block, monitoring off, no port
// selected. None when the pool has no room for it.
MonitorReader* MonOpenReader();
// Its close: its records and blocks are gone, and writes it held go on.
void MonCloseReader(MonitorReader* reader);

// Adds one record for each reader watching `port`. Data longer than one
// record can carry goes out as consecutive records of the same type.
void MonAppendRecord(nt::ULONG port, MonitorRecordType type, nt::ULONG length, const void* data);
// Whether a reader watches the COM number; read without the lock, so that
// the ports nobody watches cost nothing.
bool MonPortWatched(nt::ULONG port);

// The bytes of the write `write` (an id other than 0, new for each write)
// going down on `port`, recorded as sent for every reader watching it; each
// reader keeps how much of them it holds. False when none holds any.
bool MonRecordWrite(nt::ULONG port, nt::ULONG write, nt::ULONG length, const void* data);
// The write `write` on `port` came back with `sent` of its `length` bytes
// gone out and `status`: each reader that recorded it, still holds that
// record and watches the port is told the part of what it recorded that did
// not go out (MONREC_TX_UNSENT). A reader holds the last write of its port
// only: of two writes under way at once, the first is told to nobody.
void MonTellUnsent(nt::ULONG port, nt::ULONG write, nt::NTSTATUS status, nt::ULONG length, nt::ULONG sent);

void MonStartMonitoring(MonitorReader* reader, nt::ULONG port);
// Monitoring off and no port selected, with the records kept.
void MonClearSelection(MonitorReader* reader);
// Monitoring off, no port selected, every record discarded.
void MonStopMonitoring(MonitorReader* reader);
// The selected COM number, 0 when none.
nt::ULONG MonSelectedPort(MonitorReader* reader);

// Hands out the oldest block's records; STATUS_BUFFER_TOO_SMALL when the
// output is below MONITOR_READ_BUFFER_SIZE.
nt::NTSTATUS MonReadRecords(MonitorReader* reader, void* output, nt::ULONG outputLength, nt::ULONG* bytesReturned);

// Called before a write on `port` goes down (PASSIVE_LEVEL): waits while a
// reader of the port has every block full, so that the writer's bytes are
// recorded instead of dropped. A reader that lets the hold limit pass
// without reading counts as stalled: writes no longer wait for it, and what
// does not fit its buffer is dropped and counted, until it reads again.
void MonHoldWriter(nt::ULONG port);
// Signalled while no reader of the port (COM number - 1) that writers wait
// for has every block full: what a write on the port waits for.
extern nt::KEVENT g_monRoomEvent[MONITOR_MAX_PORTS];
// The hold limit in 100 ns units; MONITOR_HOLD_LIMIT unless a test sets it.
void MonSetHoldLimit(std::int64_t hundredNanoseconds);
constexpr std::int64_t MONITOR_HOLD_LIMIT = 5 * 10'000'000;

}  // namespace trzmon
