#include "analyzer/document/growable_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace analyzer;

namespace {

// Fills [from, to) with a pattern that tells every position apart.
void Fill(std::uint32_t* p, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        p[i] = static_cast<std::uint32_t>(i * 2654435761u);
}

bool Holds(const std::uint32_t* p, std::size_t to)
{
    for (std::size_t i = 0; i < to; ++i)
        if (p[i] != static_cast<std::uint32_t>(i * 2654435761u))
            return false;
    return true;
}

}  // namespace

// A block keeps what it holds through every kind of growth: on the heap,
// from the heap into a mapping of its own, and from one mapping to a
// larger one, also when the new size stays within the large page held.
TEST(GrowableBlock, KeepsItsContentsThroughEveryGrowth)
{
    constexpr std::size_t kPage = std::size_t{1} << 21;
    const std::vector<std::vector<std::size_t>> steps = {
        {100, 200, 4096},
        {100, kPage - 4, kPage, kPage + 4},
        {kPage / 2, 3 * kPage + 12, 3 * kPage + 400, 8 * kPage},
        {4 * kPage, 9 * kPage, 9 * kPage},
    };
    for (const auto& sizes : steps) {
        GrowableArray<std::uint32_t> block;
        std::size_t held = 0;
        for (const std::size_t bytes : sizes) {
            ASSERT_TRUE(block.Grow(static_cast<std::int64_t>(bytes / 4))) << bytes;
            Fill(block.get(), held, bytes / 4);
            held = bytes / 4;
            EXPECT_TRUE(Holds(block.get(), held)) << "after growing to " << bytes;
        }
    }
}

TEST(GrowableBlock, AZeroedBlockIsZeroOnTheHeapAndMapped)
{
    for (const std::size_t bytes : {std::size_t{1000}, std::size_t{3} << 21}) {
        GrowableBlock block;
        ASSERT_TRUE(block.GrowZeroed(bytes)) << bytes;
        const std::vector<std::uint8_t> zeros(bytes, 0);
        EXPECT_EQ(std::memcmp(block.get(), zeros.data(), bytes), 0) << bytes;
        EXPECT_FALSE(block.GrowZeroed(bytes)) << "only an empty block is set up zeroed";
        ASSERT_TRUE(block.Grow(bytes * 2)) << bytes;
        EXPECT_EQ(std::memcmp(block.get(), zeros.data(), bytes), 0) << "growing keeps the zeros";
    }
}
