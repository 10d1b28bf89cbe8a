/*
 * Computes checksums of one or two bytes: byte sums, their negations, a CRC from the decoder
 * library, and a byte XOR. ChecksumAccumulator maps its type to a kind at construction. Add folds
 * blocks in and may be called any number of times, and Result shapes the running value into the
 * type's width and byte order. ComputeChecksum runs one accumulator either over a buffer or over a
 * range of the comm data store, copied out in 64 KiB pieces.
 */
#include "analyzer/document/checksum.h"

#include "analyzer/document/comm_data.h"
#include "decoder_frame/checksums.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace analyzer {
namespace {

#if defined(__SSE2__)
// The byte sum of a block, sixteen bytes per step: the sum of absolute
// differences against zero adds each half's eight bytes into a 64-bit lane.
std::uint64_t ByteSum(const std::uint8_t* bytes, std::size_t count)
{
    // lanes holds two 64-bit running sums, one for each half of the 16-byte block.
    __m128i lanes = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    // count - i cannot wrap because i never passes count; the loop stops with fewer than 16 bytes
    // left, which the byte loop below adds.
    for (; count - i >= 16; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        lanes = _mm_add_epi64(lanes, _mm_sad_epu8(block, zero));
    }
    std::uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), lanes);
    std::uint64_t total = halves[0] + halves[1];
    for (; i < count; ++i)
        total += bytes[i];
    return total;
}
#else
// The byte sum of a block, eight bytes per step: each word's bytes go
// into four 16-bit lanes, which are folded out before they can overflow.
std::uint64_t ByteSum(const std::uint8_t* bytes, std::size_t count)
{
    // Masking the word, and the word shifted by 8, splits its eight bytes into two sets of four
    // 16-bit lanes.
    constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    std::uint64_t total = 0;
    std::size_t i = 0;
    // A lane takes at most 2 x 255 per word: 128 words stay below 65536.
    constexpr std::size_t kWordsPerFold = 128;
    while (count - i >= 8) {
        const std::size_t words = std::min(kWordsPerFold, (count - i) / 8);
        std::uint64_t lanes = 0;
        for (std::size_t w = 0; w < words; ++w, i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            // Each lane gains at most 510 per word, and 128 words give at most 65280, which still
            // fits in a 16-bit lane.
            lanes += (word & kLowBytes) + ((word >> 8) & kLowBytes);
        }
        // The four lanes are added into the total, and the next fold starts its lanes from zero.
        total += (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
    }
    for (; i < count; ++i)
        total += bytes[i];
    return total;
}
#endif

std::uint8_t ByteXor(const std::uint8_t* bytes, std::size_t count)
{
    std::uint64_t folded = 0;
    std::size_t i = 0;
    // XOR works byte by byte, so XORing eight bytes at a time into one word keeps each byte
    // position's XOR separate.
    for (; count - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        folded ^= word;
    }
    // Folding the halves down to one byte XORs all eight positions together; any bytes left over
    // follow one at a time.
    folded ^= folded >> 32;
    folded ^= folded >> 16;
    folded ^= folded >> 8;
    auto result = static_cast<std::uint8_t>(folded);
    for (; i < count; ++i)
        result ^= bytes[i];
    return result;
}

ChecksumResult OneByte(unsigned value)
{
    ChecksumResult result;
    result.bytes[0] = static_cast<std::uint8_t>(value);
    result.length = 1;
    return result;
}

ChecksumResult TwoBytes(unsigned value, bool lowFirst)
{
    ChecksumResult result;
    const auto low = static_cast<std::uint8_t>(value);
    const auto high = static_cast<std::uint8_t>(value >> 8);
    // lowFirst gives little-endian order, so 0x1234 comes out as 34 12; otherwise it comes out as
    // 12 34.
    result.bytes = lowFirst ? std::array<std::uint8_t, 2>{low, high} : std::array<std::uint8_t, 2>{high, low};
    result.length = 2;
    return result;
}

}  // namespace

ChecksumAccumulator::ChecksumAccumulator(int type) : type_(type)
{
    switch (type) {
    case CHECKSUM_SUM8:
    case CHECKSUM_SUM16_LE:
    case CHECKSUM_SUM16_BE:
    case CHECKSUM_SUM8_NEG:
    case CHECKSUM_SUM16_NEG_LE:
    // Each group of types shares one running value; Result then uses the type alone to choose
    // width, negation and byte order.
    case CHECKSUM_SUM16_NEG_BE: kind_ = Kind::Sum; break;
    case CHECKSUM_CRC8:
    case CHECKSUM_CRC16_LE:
    case CHECKSUM_CRC16_BE: kind_ = Kind::Crc; break;
    case CHECKSUM_LRC8:
    case CHECKSUM_LRC16_LE:
    case CHECKSUM_LRC16_BE: kind_ = Kind::Xor; break;
    default: kind_ = Kind::None; break;
    }
}

void ChecksumAccumulator::Add(const std::uint8_t* bytes, std::size_t count)
{
    // An empty block leaves the state unchanged.
    if (count == 0)
        return;
    switch (kind_) {
    case Kind::Sum: sum_ += ByteSum(bytes, count); break;
    // The CRC continues from its previous value, so blocks added one after another give the same
    // result as one large block.
    case Kind::Crc: crc_ = decoders::ModbusCrc16Update(crc_, bytes, count); break;
    case Kind::Xor: xor_ ^= ByteXor(bytes, count); break;
    case Kind::None: break;
    }
}

ChecksumResult ChecksumAccumulator::Result() const
{
    // Only the low 16 bits of the sum are used, and the 8-bit types take the low byte of those.
    const auto sum = static_cast<unsigned>(sum_ & 0xFFFF);
    // This is the two's complement of the sum within 16 bits: a sum of 0x0001 gives 0xFFFF, and a
    // sum of 0 gives 0.
    const unsigned negated = (0x10000u - sum) & 0xFFFF;
    switch (type_) {
    case CHECKSUM_SUM8: return OneByte(sum);
    case CHECKSUM_SUM16_LE: return TwoBytes(sum, true);
    case CHECKSUM_SUM16_BE: return TwoBytes(sum, false);
    case CHECKSUM_SUM8_NEG: return OneByte(negated);
    case CHECKSUM_SUM16_NEG_LE: return TwoBytes(negated, true);
    case CHECKSUM_SUM16_NEG_BE: return TwoBytes(negated, false);
    case CHECKSUM_CRC8: return OneByte(crc_);
    case CHECKSUM_CRC16_LE: return TwoBytes(crc_, true);
    case CHECKSUM_CRC16_BE: return TwoBytes(crc_, false);
    case CHECKSUM_LRC8: return OneByte(xor_);
    case CHECKSUM_LRC16_LE: return TwoBytes(xor_, true);
    case CHECKSUM_LRC16_BE: return TwoBytes(xor_, false);
    // An unknown type gives an empty result.
    default: return {};
    }
}

ChecksumResult ComputeChecksum(int type, const std::uint8_t* bytes, std::size_t count)
{
    ChecksumAccumulator accumulator(type);
    accumulator.Add(bytes, count);
    return accumulator.Result();
}

ChecksumResult ComputeChecksum(int type, const CCommData& store, std::int32_t first, std::int32_t end)
{
    ChecksumAccumulator accumulator(type);
    // The range is clamped to the store: a negative first starts at 0 and an end past the store
    // stops at its count. An empty or reversed range adds nothing and gives the empty-input
    // result.
    first = std::max<std::int32_t>(first, 0);
    end = std::min(end, store.GetCount());
    // The store hands out copies; a piece at a time keeps the copy in cache.
    constexpr std::int32_t kPiece = 64 * 1024;
    // The piece buffer is sized once, to at most 64 KiB, and reused for every copy.
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::clamp(end - first, 0, kPiece)));
    for (std::int32_t at = first; at < end;) {
        const std::int32_t count = std::min(kPiece, end - at);
        // A failed copy ends the loop, so the result covers only the pieces added before it.
        if (!store.CopyData(at, piece.data(), count))
            break;
        accumulator.Add(piece.data(), static_cast<std::size_t>(count));
        at += count;
    }
    return accumulator.Result();
}

}  // namespace analyzer
