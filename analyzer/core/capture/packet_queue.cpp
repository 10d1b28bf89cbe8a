/*
 * CData is a locked FIFO of packets: Put copies the bytes with an attribute and time, and Get
 * hands the front packet out in pieces no larger than the caller's buffer, dropping it once every
 * byte is out.
 */
#include "analyzer/capture/packet_queue.h"

#include <algorithm>
#include <cstring>

namespace analyzer {

bool CData::Put(const std::uint8_t* bytes, std::uint32_t length, DataAttr attribute, std::uint32_t timeLow,
                std::uint32_t timeHigh)
{
    obj packet{std::vector<std::uint8_t>(bytes, bytes + length), attribute, TimestampFromHalves(timeLow, timeHigh)};
    std::lock_guard guard(lock_);
    packets_.push_back(std::move(packet));
    return true;
}

bool CData::Get(std::uint8_t* buffer, std::uint32_t bufferSize, std::uint32_t& length, DataAttr& attribute,
                Timestamp& time)
{
    std::lock_guard guard(lock_);
    length = 0;
    if (packets_.empty())
        return true;
    obj& head = packets_.front();
    const std::size_t left = head.bytes.size() - head.handedOut;
    if (left > 0 && bufferSize == 0)
        return true;
    const std::size_t piece = std::min<std::size_t>(left, bufferSize);
    if (piece > 0)
        std::memcpy(buffer, head.bytes.data() + head.handedOut, piece);
    length = static_cast<std::uint32_t>(piece);
    attribute = head.attribute;
    time = head.time;
    head.handedOut += piece;
    // Later pieces keep only the attribute bits in kFollowingByteMask: a 10-byte packet read
    // through a 4-byte buffer comes out as 4, 4 and 2 bytes, only the first with the full
    // attribute.
    if (head.handedOut == head.bytes.size())
        packets_.pop_front();
    else
        head.attribute &= kFollowingByteMask;
    return true;
}

}  // namespace analyzer
