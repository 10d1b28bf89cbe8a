#pragma once
// Tables of protocol numbers and their display names.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace decoders {

struct NamedNumber {
    uint32_t number;
    const char* name;
};

// A table's names by number, sorted when the program is built: a decoder
// looks names up for every packet, and the port table has hundreds of rows.
// Where a number is listed twice, the later row's name counts.
template <size_t N>
class NameIndex {
public:
    consteval explicit NameIndex(const NamedNumber (&table)[N])
    {
        std::array<size_t, N> order{};
        for (size_t i = 0; i < N; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return table[a].number != table[b].number ? table[a].number < table[b].number : a > b;
        });
        for (size_t i = 0; i < N; ++i) {
            numbers_[i] = table[order[i]].number;
            names_[i] = table[order[i]].name;
        }
    }

    // The name listed for number, or empty.
    std::string_view find(uint32_t number) const
    {
        const auto it = std::lower_bound(numbers_.begin(), numbers_.end(), number);
        return it != numbers_.end() && *it == number ? names_[size_t(it - numbers_.begin())] : std::string_view();
    }

private:
    std::array<uint32_t, N> numbers_{};
    std::array<std::string_view, N> names_{};
};

}  // namespace decoders
