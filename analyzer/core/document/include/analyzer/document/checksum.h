#pragma once
// The twelve checksums an engineer can take over selected bytes to check or
// build the check field of a serial frame by hand. The index is the order of
// the "Checksum type" menu and the value of "Selected checksum type".
//
//   index  result                                   bytes
//   0      8-bit sum                                1
//   1, 2   16-bit sum, low / high byte first        2
//   3      0 - 8-bit sum                            1
//   4, 5   0 - 16-bit sum, low / high byte first    2
//   6      low byte of the Modbus CRC-16            1
//   7, 8   Modbus CRC-16, low / high byte first     2
//   9      XOR of the bytes                         1
//   10, 11 XOR as 16 bits (high byte 0), low / high 2
//
// Sums and XORs start at 0, the CRC at 0xFFFF, so an empty range has a
// defined result too.
#include <array>
#include <cstddef>
#include <cstdint>

namespace analyzer {

class CCommData;

enum ChecksumType : int {
    CHECKSUM_SUM8 = 0,
    CHECKSUM_SUM16_LE,
    CHECKSUM_SUM16_BE,
    CHECKSUM_SUM8_NEG,
    CHECKSUM_SUM16_NEG_LE,
    CHECKSUM_SUM16_NEG_BE,
    CHECKSUM_CRC8,
    CHECKSUM_CRC16_LE,
    CHECKSUM_CRC16_BE,
    CHECKSUM_LRC8,
    CHECKSUM_LRC16_LE,
    CHECKSUM_LRC16_BE,
};
inline constexpr int kChecksumTypes = 12;

struct ChecksumResult {
    std::array<std::uint8_t, 2> bytes{};
    // 1 or 2; 0 for an index outside 0 to 11.
    int length = 0;
};

// Folds bytes in as they come, in pieces of any size.
class ChecksumAccumulator {
public:
    explicit ChecksumAccumulator(int type);
    void Add(const std::uint8_t* bytes, std::size_t count);
    ChecksumResult Result() const;

private:
    enum class Kind { Sum, Crc, Xor, None };
    int type_;
    Kind kind_;
    std::uint64_t sum_ = 0;
    std::uint8_t xor_ = 0;
    std::uint16_t crc_ = 0xFFFF;
};

ChecksumResult ComputeChecksum(int type, const std::uint8_t* bytes, std::size_t count);
// Over the store's data bytes [first, end); indexes past the store's end
// are skipped, as is a range that starts before 0.
ChecksumResult ComputeChecksum(int type, const CCommData& store, std::int32_t first, std::int32_t end);

}  // namespace analyzer
