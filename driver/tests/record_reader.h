#pragma once
// Splits what a read of the record buffer returned into its records, and
// reads a reader's buffer until it is empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver/monitor_protocol.h"

namespace trzmon_test {

struct Record {
    std::int32_t type;
    std::string data;
    bool operator==(const Record&) const = default;
};

inline void PrintTo(const Record& r, std::ostream* os)
{
    *os << "{" << r.type << ", " << ::testing::PrintToString(r.data) << "}";
}

inline std::vector<Record> splitRecords(const char* bytes, std::size_t size)
{
    std::vector<Record> records;
    std::size_t at = 0;
    while (at + 8 <= size) {
        Record r;
        std::uint32_t length;
        std::memcpy(&r.type, bytes + at, 4);
        std::memcpy(&length, bytes + at + 4, 4);
        if (at + 8 + length > size)
            break;  // reported below as a malformed tail
        r.data.assign(bytes + at + 8, length);
        records.push_back(std::move(r));
        at += 8 + length;
    }
    if (at != size)
        records.push_back({-1, "malformed tail"});
    return records;
}

// Calls `readOnce` (a read of one block: its byte count, 0 for nothing)
// until a read gives nothing. What a reader's buffer held when the reads
// began takes at most one read per block and one for the loss record behind
// them; reads that go on past that would never end (a loss told again at
// every read), so the test fails there instead of reading until it runs out
// of memory. False when the reads did not end.
template <typename ReadOnce>
bool readUntilEmpty(ReadOnce readOnce)
{
    constexpr std::uint32_t kMostReads = trzmon::MONITOR_MAX_BLOCKS + 1;
    for (std::uint32_t reads = 0; reads <= kMostReads; ++reads)
        if (readOnce() == 0)
            return true;
    ADD_FAILURE() << "the reads did not end: more than " << kMostReads
                  << " reads gave records, more than the buffer held when they began";
    return false;
}

}  // namespace trzmon_test
