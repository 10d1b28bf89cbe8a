// The record buffer on its own: block boundaries, the bound of 16 blocks,
// the read's buffer size, long records and concurrent use.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>

#include "monitor_buffer.h"
#include "record_reader.h"

using namespace trzmon;
using trzmon_test::Record;

namespace {

class MonitorBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousSink_ = nt::SetDebugPrintSink([this](const std::string& line) { debugLines_.push_back(line); });
        ASSERT_EQ(MonAllocateFirstBlock(), nt::STATUS_SUCCESS);
        MonStartMonitoring(1);
    }

    void TearDown() override
    {
        MonFreeAllBlocks();
        EXPECT_EQ(nt::ExOutstandingAllocations(MONITOR_POOL_TAG), 0u);
        nt::SetDebugPrintSink(previousSink_);
    }

    static void append(MonitorRecordType type, const std::string& data)
    {
        MonAppendRecord(type, static_cast<nt::ULONG>(data.size()), data.data());
    }

    // Every read until one returns nothing: the byte count of each.
    std::vector<nt::ULONG> readSizes()
    {
        std::vector<nt::ULONG> sizes;
        for (;;) {
            nt::ULONG bytes = 0;
            EXPECT_EQ(MonReadRecords(buffer_.data(), MONITOR_READ_BUFFER_SIZE, &bytes), nt::STATUS_SUCCESS);
            if (bytes == 0)
                return sizes;
            sizes.push_back(bytes);
            records_.push_back(trzmon_test::splitRecords(buffer_.data(), bytes));
        }
    }

    std::vector<char> buffer_ = std::vector<char>(MONITOR_READ_BUFFER_SIZE);
    std::vector<std::vector<Record>> records_;  // per read
    std::vector<std::string> debugLines_;
    nt::DebugPrintSink previousSink_;
};

TEST_F(MonitorBufferTest, RecordsFillABlockUpTo65522Bytes)
{
    struct Case {
        std::size_t first, second;
        std::vector<nt::ULONG> reads;
    };
    const Case cases[] = {
        {65506, 0, {65522}},           // the second record ends exactly at the limit
        {65507, 0, {65515, 8}},        // one byte more opens a new block
        {65514, 0, {65522, 8}},        // the longest record fills an empty block alone
        {65514, 65514, {65522, 65522}},
        {10, 20, {18 + 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
        records_.clear();
        append(MONREC_TX_DATA, std::string(c.first, 'a'));
        append(MONREC_RX_DATA, std::string(c.second, 'b'));
        EXPECT_EQ(readSizes(), c.reads);
        std::vector<Record> all;
        for (const auto& read : records_)
            all.insert(all.end(), read.begin(), read.end());
        EXPECT_EQ(all, (std::vector<Record>{{MONREC_TX_DATA, std::string(c.first, 'a')},
                                            {MONREC_RX_DATA, std::string(c.second, 'b')}}));
    }
}

TEST_F(MonitorBufferTest, ReadNeedsAtLeast65523Bytes)
{
    append(MONREC_TX_DATA, "abc");
    nt::ULONG bytes = 99;
    EXPECT_EQ(MonReadRecords(buffer_.data(), MONITOR_READ_BUFFER_SIZE - 1, &bytes), nt::STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(MonReadRecords(buffer_.data(), MONITOR_READ_BUFFER_SIZE, &bytes), nt::STATUS_SUCCESS);
    EXPECT_EQ(trzmon_test::splitRecords(buffer_.data(), bytes), (std::vector<Record>{{MONREC_TX_DATA, "abc"}}));
}

TEST_F(MonitorBufferTest, NothingToReadGivesZeroBytes)
{
    EXPECT_TRUE(readSizes().empty());
    append(MONREC_TX_DATA, "abc");
    append(MONREC_TX_DATA, std::string(65514, 'x'));
    MonStopMonitoring();
    EXPECT_TRUE(readSizes().empty());
    append(MONREC_TX_DATA, "after stop");
    EXPECT_TRUE(readSizes().empty());
}

TEST_F(MonitorBufferTest, FullListDropsTheNewestBlockButAReadKeepsIt)
{
    // 17 full records: the 16th block fills, and the 17th record empties it.
    for (char c = 'a'; c < 'a' + 17; ++c)
        append(MONREC_RX_DATA, std::string(MONITOR_MAX_RECORD_DATA, c));
    EXPECT_EQ(debugLines_, std::vector<std::string>{"TrzMon ***** Dropping data.\n"});

    readSizes();
    std::string firstBytes;
    for (const auto& read : records_) {
        ASSERT_EQ(read.size(), 1u);
        firstBytes += read[0].data[0];
    }
    // 'p' was dropped; 'q' stays although the reader came while the list was full.
    EXPECT_EQ(firstBytes, "abcdefghijklmnoq");
    EXPECT_EQ(debugLines_.size(), 1u);
}

TEST_F(MonitorBufferTest, BlocksComeOutOldestFirstWhileAppendsGoOn)
{
    append(MONREC_TX_DATA, std::string(40000, '1'));
    append(MONREC_TX_DATA, std::string(40000, '2'));
    nt::ULONG bytes = 0;
    ASSERT_EQ(MonReadRecords(buffer_.data(), MONITOR_READ_BUFFER_SIZE, &bytes), nt::STATUS_SUCCESS);
    EXPECT_EQ(trzmon_test::splitRecords(buffer_.data(), bytes)[0].data[0], '1');
    append(MONREC_TX_DATA, "3");
    readSizes();
    // A read closes the head first, so the record appended after the first
    // read comes in a block of its own.
    EXPECT_EQ(records_, (std::vector<std::vector<Record>>{{{MONREC_TX_DATA, std::string(40000, '2')}},
                                                          {{MONREC_TX_DATA, "3"}}}));
}

TEST_F(MonitorBufferTest, LongTransferIsSplitIntoRecordsOfTheSameType)
{
    std::string data(2 * MONITOR_MAX_RECORD_DATA + 5, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    append(MONREC_RX_DATA, data);
    readSizes();
    std::string joined;
    std::vector<std::size_t> lengths;
    for (const auto& read : records_)
        for (const auto& record : read) {
            EXPECT_EQ(record.type, MONREC_RX_DATA);
            lengths.push_back(record.data.size());
            joined += record.data;
        }
    EXPECT_EQ(lengths, (std::vector<std::size_t>{MONITOR_MAX_RECORD_DATA, MONITOR_MAX_RECORD_DATA, 5}));
    EXPECT_EQ(joined, data);
}

TEST_F(MonitorBufferTest, NoPoolForANewBlockEmptiesTheHead)
{
    append(MONREC_TX_DATA, std::string(65000, 'a'));
    auto previous = nt::ExSetPoolFailure([](nt::POOL_TYPE, std::size_t, nt::ULONG tag) { return tag == MONITOR_POOL_TAG; });
    append(MONREC_TX_DATA, std::string(1000, 'b'));
    nt::ExSetPoolFailure(previous);
    readSizes();
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_EQ(records_[0], (std::vector<Record>{{MONREC_TX_DATA, std::string(1000, 'b')}}));
}

TEST_F(MonitorBufferTest, NoPoolAtAReadLosesNoRecord)
{
    struct Case {
        const char* name;
        std::vector<std::string> appended;
    };
    const Case cases[] = {
        {"head alone", {"abc"}},
        {"head and an older block", {std::string(MONITOR_MAX_RECORD_DATA, 'a'), "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        records_.clear();
        for (const std::string& data : c.appended)
            append(MONREC_RX_DATA, data);
        auto previous =
            nt::ExSetPoolFailure([](nt::POOL_TYPE, std::size_t, nt::ULONG tag) { return tag == MONITOR_POOL_TAG; });
        readSizes();
        nt::ExSetPoolFailure(previous);
        std::vector<Record> expected;
        for (const std::string& data : c.appended)
            expected.push_back({MONREC_RX_DATA, data});
        std::vector<Record> all;
        for (const auto& read : records_)
            all.insert(all.end(), read.begin(), read.end());
        EXPECT_EQ(all, expected);
    }
}

TEST_F(MonitorBufferTest, SteadyStreamReusesTheBlocksItRead)
{
    // Records of a size that straddles block ends, read as the analyzer
    // does: a few blocks' worth, then reads until nothing is left.
    const std::size_t kRecord = 5000;
    std::uint32_t next = 0;
    auto appendRound = [&](int records) {
        for (int i = 0; i < records; ++i, ++next) {
            std::string data(kRecord, static_cast<char>('a' + next % 26));
            std::memcpy(data.data(), &next, sizeof next);
            append(MONREC_RX_DATA, data);
        }
    };
    std::uint32_t expected = 0;
    auto drainAndCheck = [&] {
        records_.clear();
        readSizes();
        for (const auto& read : records_)
            for (const Record& r : read) {
                ASSERT_EQ(r.data.size(), kRecord);
                std::uint32_t value = 0;
                std::memcpy(&value, r.data.data(), sizeof value);
                EXPECT_EQ(value, expected++);
            }
    };
    appendRound(60);  // about five blocks
    drainAndCheck();

    std::atomic<int> poolRequests{0};
    auto previous = nt::ExSetPoolFailure([&](nt::POOL_TYPE, std::size_t, nt::ULONG tag) {
        poolRequests += tag == MONITOR_POOL_TAG;
        return false;
    });
    for (int round = 0; round < 20; ++round) {
        appendRound(40);
        drainAndCheck();
    }
    nt::ExSetPoolFailure(previous);
    EXPECT_EQ(poolRequests, 0);
    EXPECT_EQ(expected, next);
    EXPECT_TRUE(debugLines_.empty());
}

TEST_F(MonitorBufferTest, KeptBlocksStayWithinTheBoundAndAStopGivesThemBack)
{
    for (int i = 0; i < 40; ++i)
        append(MONREC_RX_DATA, std::string(MONITOR_MAX_RECORD_DATA, 'x'));
    EXPECT_LE(nt::ExOutstandingAllocations(MONITOR_POOL_TAG), MONITOR_MAX_BLOCKS);
    readSizes();
    EXPECT_LE(nt::ExOutstandingAllocations(MONITOR_POOL_TAG), MONITOR_MAX_BLOCKS);
    for (int i = 0; i < 40; ++i)
        append(MONREC_RX_DATA, std::string(MONITOR_MAX_RECORD_DATA, 'y'));
    EXPECT_LE(nt::ExOutstandingAllocations(MONITOR_POOL_TAG), MONITOR_MAX_BLOCKS);
    MonStopMonitoring();
    EXPECT_EQ(nt::ExOutstandingAllocations(MONITOR_POOL_TAG), 1u);
    EXPECT_TRUE(readSizes().empty());
}

TEST_F(MonitorBufferTest, NothingIsRecordedWhileMonitoringIsOff)
{
    MonClearSelection();
    append(MONREC_TX_DATA, "abc");
    EXPECT_TRUE(readSizes().empty());
    EXPECT_EQ(MonSelectedPort(), 0u);
}

TEST_F(MonitorBufferTest, ConcurrentAppendsAndReadsLoseNothingAndKeepOrder)
{
    constexpr int kWriters = 4;
    constexpr std::uint32_t kRecordsEach = 10000;
    std::atomic<int> writersDone{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (std::uint32_t i = 0; i < kRecordsEach; ++i) {
                const std::uint32_t value[2] = {static_cast<std::uint32_t>(w), i};
                MonAppendRecord(MONREC_TX_DATA, sizeof value, value);
            }
            ++writersDone;
        });

    std::map<std::uint32_t, std::uint32_t> nextOf;
    std::size_t received = 0;
    bool inOrder = true;
    auto drain = [&]() -> nt::ULONG {
        nt::ULONG bytes = 0;
        EXPECT_EQ(MonReadRecords(buffer_.data(), MONITOR_READ_BUFFER_SIZE, &bytes), nt::STATUS_SUCCESS);
        for (const Record& r : trzmon_test::splitRecords(buffer_.data(), bytes)) {
            std::uint32_t value[2];
            if (r.data.size() != sizeof value) {
                ADD_FAILURE() << "record of " << r.data.size() << " bytes";
                return 0;
            }
            std::memcpy(value, r.data.data(), sizeof value);
            inOrder = inOrder && nextOf[value[0]] == value[1];
            nextOf[value[0]] = value[1] + 1;
            ++received;
        }
        return bytes;
    };
    while (writersDone < kWriters)
        drain();
    for (auto& t : writers)
        t.join();
    while (drain() > 0) {
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(received, kWriters * kRecordsEach);
    EXPECT_TRUE(debugLines_.empty());
}

}  // namespace
