#include <gtest/gtest.h>

#include "decoder_frame/named_numbers.h"
#include "decoder_testing.h"

namespace decoders {
namespace {

// Numbers that share hash slots, one listed twice, and numbers far apart.
constexpr NamedNumber kTable[] = {
    {5, "five"}, {7, "seven"}, {5, "five again"}, {0, "zero"}, {1029, "a"}, {2053, "b"}, {3077, "c"},
    {0xFFFF, "top"}, {0x10000, "above"},
};
constexpr NameIndex kIndex{kTable};

TEST(NameIndex, FindsTheLaterRowOfANumberAndNothingForOthers)
{
    EXPECT_EQ(kIndex.find(5), "five again");
    EXPECT_EQ(kIndex.find(0), "zero");
    EXPECT_EQ(kIndex.find(6), "");
    EXPECT_TRUE(testing::FindsWhatASearchFromTheEndFinds(kIndex, kTable, 0x10001));
}

}  // namespace
}  // namespace decoders
