#pragma once
// Tables of protocol numbers and their display names.
#include <cstdint>
#include <span>

namespace decoders {

struct NamedNumber {
    uint32_t number;
    const char* name;
};

// The name listed for number, or nullptr.
inline const char* NameOf(std::span<const NamedNumber> table, uint32_t number)
{
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->number == number)
            return it->name;
    return nullptr;
}

}  // namespace decoders
