#pragma once
// Tables of protocol numbers and their display names.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace decoders {

struct NamedNumber {
    uint32_t number;
    const char* name;
};

// A table's names by number, hashed when the program is built: a decoder
// looks names up for every packet, and the port table has hundreds of rows.
// Where a number is listed twice, the later row's name counts.
template <size_t N>
class NameIndex {
public:
    consteval explicit NameIndex(const NamedNumber (&table)[N])
    {
        for (size_t row = 0; row < N; ++row) {
            size_t slot = Hash(table[row].number);
            while (rows_[slot] != 0 && table[rows_[slot] - 1].number != table[row].number)
                slot = (slot + 1) & kMask;
            rows_[slot] = uint16_t(row + 1);
            numbers_[row] = table[row].number;
            names_[row] = table[row].name;
        }
    }

    // The name listed for number, or empty.
    std::string_view find(uint32_t number) const
    {
        for (size_t slot = Hash(number); rows_[slot] != 0; slot = (slot + 1) & kMask)
            if (numbers_[rows_[slot] - 1] == number)
                return names_[rows_[slot] - 1];
        return {};
    }

private:
    // At most a quarter of the slots in use, so that a number that is not
    // listed, the common case for ports, meets an empty slot at once.
    static constexpr size_t kSlots = std::bit_ceil(N * 4);
    static constexpr size_t kMask = kSlots - 1;
    static_assert(N < 0xFFFF);

    static constexpr size_t Hash(uint32_t number) { return size_t(number * 2654435761u >> 16) & kMask; }

    std::array<uint16_t, kSlots> rows_{};
    std::array<uint32_t, N> numbers_{};
    std::array<std::string_view, N> names_{};
};

}  // namespace decoders
