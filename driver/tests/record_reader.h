#pragma once
// Splits what a read of the record buffer returned into its records.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace trzmon_test {

struct Record {
    std::int32_t type;
    std::string data;
    bool operator==(const Record&) const = default;
};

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

}  // namespace trzmon_test
