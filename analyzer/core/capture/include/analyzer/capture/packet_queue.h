#pragma once
// CData: the first-in first-out queue of packets between the capture threads
// and the user-interface thread. Each packet is a private copy of a block of
// bytes with one attribute and one timestamp for the whole block.
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "analyzer/common/data_attr.h"
#include "analyzer/common/timestamp.h"

namespace analyzer {

class CData {
public:
    CData() = default;
    virtual ~CData() = default;
    CData(const CData&) = delete;
    CData& operator=(const CData&) = delete;

    // Appends a copy of the bytes. Always true.
    bool Put(const std::uint8_t* bytes, std::uint32_t length, DataAttr attribute, std::uint32_t timeLow,
             std::uint32_t timeHigh);

    // Takes the oldest packet into buffer, which holds bufferSize bytes. A
    // packet longer than the buffer is handed out in pieces of at most
    // bufferSize bytes, in order, before any later packet; the pieces after the
    // first carry the attribute as the following bytes of a block do (without
    // the colour and new-row marks), so the store sees the same bytes as from
    // one block. On an empty queue length is 0 and attribute and time are left
    // as they were. Always true.
    bool Get(std::uint8_t* buffer, std::uint32_t bufferSize, std::uint32_t& length, DataAttr& attribute,
             Timestamp& time);

private:
    struct obj {
        std::vector<std::uint8_t> bytes;
        DataAttr attribute;
        Timestamp time;
        std::size_t handedOut = 0;  // bytes already given out in earlier pieces
    };

    // Private to this queue and to this process: no other program can take
    // it and stall the capture. Held only for one copy in or out.
    std::mutex lock_;
    std::deque<obj> packets_;
};

}  // namespace analyzer
