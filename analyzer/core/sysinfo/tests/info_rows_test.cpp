/*
 * Checks ProcessorSpeedText on clock rates in hertz against exact texts, from zero through
 * fractional megahertz to a rate shown in exponent form.
 */
#include "analyzer/sysinfo/info_rows.h"

#include <gtest/gtest.h>

using namespace analyzer;

namespace {

TEST(InfoRows, SpeedText)
{
    const std::pair<std::uint64_t, const char*> cases[] = {
        {2600000000ull, "2600 MHz"}, {2394567890ull, "2395 MHz"}, {999999ull, "0.99 MHz"}, {0, "0 MHz"},
        {123456789ull, "123.5 MHz"}, {2412345678ull, "2412 MHz"}, {12345678ull, "12.34 MHz"},
        {35000000000ull, "3.5e+04 MHz"}};
    for (const auto& [rate, text] : cases)
        EXPECT_EQ(ProcessorSpeedText(rate), text) << rate;
}

}  // namespace
