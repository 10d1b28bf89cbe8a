#include "analyzer/sysinfo/info_rows.h"
#include "recorded_cpuid.h"

#include <gtest/gtest.h>

using namespace analyzer;

namespace {

TEST(InfoRows, SpeedText)
{
    const std::pair<std::uint64_t, const char*> cases[] = {
        {2600000000ull, "2600 MHz"}, {2394567890ull, "2395 MHz"}, {999999ull, "0.99 MHz"}, {0, "0 MHz"},
        {123456789ull, "123.5 MHz"}};
    for (const auto& [rate, text] : cases)
        EXPECT_EQ(ProcessorSpeedText(rate), text) << rate;
}

TEST(InfoRows, ProcessorRowsLeaveOutUnknownCaches)
{
    RecordedCpuid cpuid;
    cpuid.Vendor("AuthenticAMD");
    cpuid.Signature(0x0580);
    cpuid.Set(0x80000000u, {0x80000006u, 0, 0, 0});
    cpuid.Set(0x80000005u, {0, 0, 0x20000000, 0x20000000});
    cpuid.Set(0x80000006u, {0, 0, 0, 0});
    const auto rows = ProcessorInfoRows(CProcessorInfo(cpuid), 300000000);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].caption, "Processor");
    EXPECT_EQ(rows[0].value, "K6-2");
    EXPECT_EQ(rows[1].caption, "                  Speed");
    EXPECT_EQ(rows[1].value, "300 MHz");
    EXPECT_EQ(rows[2].caption, "                  L1 Cache");
    EXPECT_EQ(rows[2].value, "64 kb");
}

TEST(InfoRows, AdapterRowsSkipEmptyAdaptersAndKeepTheirNumbers)
{
    const std::vector<AdapterInfoText> adapters = {
        {"eth0", "10.0.0.1", "255.0.0.0", "00-1A-2B-3C-4D-5E"}, {}, {"eth2", "10.0.0.2", "255.255.0.0", "02-00-00-00-00-01"}};
    const auto rows = AdapterInfoRows(adapters);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].caption, "Adapter 0: Description");
    EXPECT_EQ(rows[0].value, "eth0");
    EXPECT_EQ(rows[1].caption, "                  IP address");
    EXPECT_EQ(rows[2].caption, "                  Subnet mask");
    EXPECT_EQ(rows[3].caption, "                  MAC address");
    EXPECT_EQ(rows[3].value, "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(rows[4].caption, "Adapter 2: Description");
    EXPECT_EQ(rows[6].value, "255.255.0.0");
}

}  // namespace
