#pragma once
// The item record that the workspace file and the private clipboard block
// "CF_TRZ_GROUP_ITEM" share. Packed, little-endian:
//
//   kind        1 byte   1 group, 2 message
//   item id     4 bytes  the item's identity while written; links children
//   parent id   4 bytes  the id of the item's parent
//   name length 4 bytes  n
//   name        n bytes  Windows-1252, no terminator
//   data length 4 bytes  messages only: m
//   data        m bytes  messages only: the bytes, no attributes, no times
//
// An item is followed by the records of everything below it, depth first,
// before its next sibling; a sequence has no count and no end marker.
// Example, a group "G" holding the message "M" with the bytes 41 42, ids as
// this writer gives them (the root is 1):
//   01 02000000 01000000 01000000 47
//   02 03000000 02000000 01000000 4D 02000000 41 42
#include "analyzer/workspace/send_tree.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace trz::plugins {
class Progress;
}

namespace analyzer {

inline constexpr std::size_t kRecordFixedSize = 13;  // kind, ids, name length
// Longer names count as a damaged record. Far above anything typed into the
// tree, and small enough that a damaged length cannot make the reader
// allocate much.
inline constexpr std::uint32_t kMaxItemNameLength = 65535;

// The records of every item below item (not item itself), as the workspace
// file holds them after its header. progress, when given, is stepped with
// basePosition plus the bytes written after each message; false when it was
// cancelled (out then holds what was written so far).
bool AppendChildRecords(std::string& out, const SendTreeItem& item, trz::plugins::Progress* progress = nullptr,
                        std::uint32_t basePosition = 0);

// The byte count of the records AppendChildRecords writes for item.
std::uint64_t ChildRecordsSize(const SendTreeItem& item);

// The records of item itself, as a group (also for the root, whose parent id
// is then 0), and of everything below it: what cut, copy and drag put after
// the count of a "CF_TRZ_GROUP_ITEM" block. A message gives its own record.
std::string SerializeItem(const SendTreeItem& item);
// The whole block: a 32-bit little-endian byte count, then SerializeItem.
std::string GroupItemBlock(const SendTreeItem& item);

// Why reading stopped.
enum class RecordError {
    None,
    BadKind,          // a kind other than 1 or 2
    CutShort,         // a field runs past the end of the bytes
    NameTooLong,      // a name longer than kMaxItemNameLength
    Cancelled,        // the progress was cancelled
    OutOfMemory,      // a message's store could not take its bytes
};

struct RecordReadResult {
    RecordError error = RecordError::None;
    // Offset of the record that could not be read.
    std::size_t offset = 0;
    bool ok() const { return error == RecordError::None; }
};

// Reads records from bytes until they end. A record whose parent id names
// no earlier record of these bytes goes to defaultParent (its insertion
// parent, when that is a message); items with a known parent go below it.
// Every group that received items is sorted by name afterwards. Reading
// stops at the first damaged record; the items read before it stay.
// progress, when given, is stepped with basePosition plus the offset after
// each message.
RecordReadResult ReadRecords(const std::uint8_t* bytes, std::size_t size, SendTreeItem& defaultParent,
                             const StoreOptions& options, trz::plugins::Progress* progress = nullptr,
                             std::uint32_t basePosition = 0);

// A sentence for the user on why the records could not be read.
std::string RecordErrorText(const RecordReadResult& result);

}  // namespace analyzer
