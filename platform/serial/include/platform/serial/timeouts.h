#pragma once
// Read and write time-outs with the meaning serial programs of this system
// were written for:
//   - total: a read of n bytes ends after readTotalMultiplier * n +
//     readTotalConstant, with whatever has arrived; both 0 means no total
//     limit. Writes likewise with the write pair.
//   - interval: once a first byte has arrived, the read ends when the next
//     byte takes longer than readInterval; 0 means no interval limit.
// With neither limit a read waits until all n bytes have come. Reading only
// what is already there is Port::readAvailable, not a time-out setting.
#include <chrono>

namespace platform::serial {

struct Timeouts {
    std::chrono::milliseconds readInterval{0};
    std::chrono::milliseconds readTotalMultiplier{0};
    std::chrono::milliseconds readTotalConstant{0};
    std::chrono::milliseconds writeTotalMultiplier{0};
    std::chrono::milliseconds writeTotalConstant{0};

    bool operator==(const Timeouts&) const = default;
};

}  // namespace platform::serial
