// The record buffer on its own: block boundaries, the bound of 16 blocks,
// the read's buffer size, long records and concurrent use.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstring>
#include <map>
#include <thread>

#include "monitor_buffer.h"
#include "record_reader.h"
#include "testing/pty_pair.h"

using namespace trzmon;
using trzmon_test::Record;

namespace {

// Each test starts with the first block allocated and one reader watching port 1. It must leave no
// pool allocation behind under either tag.
class MonitorBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Debug prints are collected in debugLines_, so tests can check that the drop message
        // appears exactly once or never.
        previousSink_ = nt::SetDebugPrintSink([this](const std::string& line) { debugLines_.push_back(line); });
        // The first block must exist before a reader is opened; TearDown frees it again with
        // MonFreeAllBlocks.
        ASSERT_EQ(MonAllocateFirstBlock(), nt::STATUS_SUCCESS);
        reader_ = MonOpenReader();
        ASSERT_NE(reader_, nullptr);
        // Port 1 is the default of append and fill, so records appended without a port reach
        // reader_.
        MonStartMonitoring(reader_, 1);
    }

    void TearDown() override
    {
        // Restored first because a test may lower the hold limit to 0, and that limit is shared by
        // all readers.
        MonSetHoldLimit(MONITOR_HOLD_LIMIT);
        if (reader_)
            MonCloseReader(reader_);
        MonFreeAllBlocks();
        // Both tags must balance to zero, so a block or reader left over from a test shows up here
        // as outstanding.
        EXPECT_EQ(nt::ExOutstandingAllocations(MONITOR_POOL_TAG), 0u);
        EXPECT_EQ(nt::ExOutstandingAllocations(MONITOR_READER_TAG), 0u);
        nt::SetDebugPrintSink(previousSink_);
    }

    // Each record carries MONITOR_MAX_RECORD_DATA bytes, which with the 8-byte header fill a block
    // alone. MONITOR_MAX_BLOCKS appends therefore leave every block full.
    static void fill(nt::ULONG port = 1)
    {
        for (std::uint32_t i = 0; i < MONITOR_MAX_BLOCKS; ++i)
            append(MONREC_RX_DATA, std::string(MONITOR_MAX_RECORD_DATA, 'f'), port);
    }

    static void append(MonitorRecordType type, const std::string& data, nt::ULONG port = 1)
    {
        // The byte count is the string's size, so an empty string gives a record that is only its
        // header.
        MonAppendRecord(port, type, static_cast<nt::ULONG>(data.size()), data.data());
    }

    // Every read until one returns nothing: the byte count of each.
    std::vector<nt::ULONG> readSizes() { return readSizes(reader_); }
    // Records of each nonempty read are appended to records_, one entry per read. Callers clear
    // records_ when they want only the reads of this call.
    std::vector<nt::ULONG> readSizes(MonitorReader* reader)
    {
        std::vector<nt::ULONG> sizes;
        trzmon_test::readUntilEmpty([&] {
            nt::ULONG bytes = 0;
            EXPECT_EQ(MonReadRecords(reader, buffer_.data(), MONITOR_READ_BUFFER_SIZE, &bytes), nt::STATUS_SUCCESS);
            if (bytes > 0) {
                sizes.push_back(bytes);
                records_.push_back(trzmon_test::splitRecords(buffer_.data(), bytes));
            }
            // The byte count is returned so that readUntilEmpty stops at the first read that
            // yields zero bytes.
            return bytes;
        });
        return sizes;
    }

    MonitorReader* reader_ = nullptr;
    // Exactly MONITOR_READ_BUFFER_SIZE, the smallest buffer a read accepts.
    std::vector<char> buffer_ = std::vector<char>(MONITOR_READ_BUFFER_SIZE);
    std::vector<std::vector<Record>> records_;  // per read
    std::vector<std::string> debugLines_;
    nt::DebugPrintSink previousSink_;
};

// A record takes 8 header bytes plus its data, and a block holds 65522 bytes of records. 65506 + 8
// and 0 + 8 make 65522 exactly. 65507 + 8 = 65515 leaves 7 bytes, too few for the second record's
// 8. 10 + 8 and 20 + 8 share one read of 46.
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
        // readSizes appends to records_, so it is cleared to compare only this case's reads.
        records_.clear();
        append(MONREC_TX_DATA, std::string(c.first, 'a'));
        append(MONREC_RX_DATA, std::string(c.second, 'b'));
        EXPECT_EQ(readSizes(), c.reads);
        // The records of all reads, joined, must be the two appended ones in order, wherever the
        // block boundary fell.
        std::vector<Record> all;
        for (const auto& read : records_)
            all.insert(all.end(), read.begin(), read.end());
        EXPECT_EQ(all, (std::vector<Record>{{MONREC_TX_DATA, std::string(c.first, 'a')},
                                            {MONREC_RX_DATA, std::string(c.second, 'b')}}));
    }
}

// A buffer one byte short is refused and the count is reset from 99 to 0. The record stays for the
// next read of full size.
TEST_F(MonitorBufferTest, ReadNeedsAtLeast65523Bytes)
{
    append(MONREC_TX_DATA, "abc");
    nt::ULONG bytes = 99;
    EXPECT_EQ(MonReadRecords(reader_, buffer_.data(), MONITOR_READ_BUFFER_SIZE - 1, &bytes), nt::STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(MonReadRecords(reader_, buffer_.data(), MONITOR_READ_BUFFER_SIZE, &bytes), nt::STATUS_SUCCESS);
    EXPECT_EQ(trzmon_test::splitRecords(buffer_.data(), bytes), (std::vector<Record>{{MONREC_TX_DATA, "abc"}}));
}

// A stop discards what was recorded, here a short record and a block-filling one. Appends after
// the stop are not recorded at all.
TEST_F(MonitorBufferTest, NothingToReadGivesZeroBytes)
{
    EXPECT_TRUE(readSizes().empty());
    append(MONREC_TX_DATA, "abc");
    append(MONREC_TX_DATA, std::string(65514, 'x'));
    MonStopMonitoring(reader_);
    EXPECT_TRUE(readSizes().empty());
    append(MONREC_TX_DATA, "after stop");
    EXPECT_TRUE(readSizes().empty());
}

// What does not fit a full buffer is dropped, all of it from the first
// record that did not fit: the capture has one gap, and the record that says
// how much it took comes where the gap is, once a read has made room.
TEST_F(MonitorBufferTest, FullListDropsWhatComesAndSaysHowMuchAtTheGap)
{
    // 16 full blocks, then a record of each kind that does not fit.
    for (char c = 'a'; c < 'a' + 16; ++c)
        append(MONREC_RX_DATA, std::string(MONITOR_MAX_RECORD_DATA, c));
    // All three come after the 16 blocks are full, so none is kept. Together they drop 4 + 0 + 3 ×
    // MONITOR_MAX_RECORD_DATA data bytes.
    append(MONREC_TX_DATA, "lost");
    append(MONREC_PORT_CLOSED, "");
    append(MONREC_RX_DATA, std::string(3 * MONITOR_MAX_RECORD_DATA, 'z'));
    // One drop message is printed for the whole gap, not one per dropped record.
    EXPECT_EQ(debugLines_, std::vector<std::string>{"TrzMon ***** Dropping data.\n"});

    // The first read makes room: the loss is placed behind the 16th block,
    // before anything that comes after the read.
    nt::ULONG bytes = 0;
    // This read takes block 'a' straight into buffer_, outside records_, which is why firstBytes
    // below starts at 'b'.
    ASSERT_EQ(MonReadRecords(reader_, buffer_.data(), MONITOR_READ_BUFFER_SIZE, &bytes), nt::STATUS_SUCCESS);
    append(MONREC_TX_DATA, "after");
    readSizes();
    std::string firstBytes;
    std::vector<Record> tail;
    for (const auto& read : records_)
        for (const Record& r : read) {
            if (r.type == MONREC_RX_DATA && r.data.size() == MONITOR_MAX_RECORD_DATA)
                firstBytes += r.data[0];
            else
                tail.push_back(r);
        }
    // Blocks b through p, 15 of them, come out in the order they were filled.
    EXPECT_EQ(firstBytes, "bcdefghijklmnop");
    // The lost record's first word is the count of dropped data bytes. Its second word is 1 here,
    // where a port-closed record was among what was dropped, and 0 in the tests below, which drop
    // only data.
    const std::uint32_t lost[2] = {4 + 3 * MONITOR_MAX_RECORD_DATA, 1};
    EXPECT_EQ(tail, (std::vector<Record>{{MONREC_DATA_LOST, std::string(reinterpret_cast<const char*>(lost), 8)},
                                         {MONREC_TX_DATA, "after"}}));
    // Still a single message after the reads and the later append.
    EXPECT_EQ(debugLines_.size(), 1u);
}

// Each record takes 40008 bytes with its header, and 80016 exceeds a block's 65522, so the two
// records lie in separate blocks.
TEST_F(MonitorBufferTest, BlocksComeOutOldestFirstWhileAppendsGoOn)
{
    append(MONREC_TX_DATA, std::string(40000, '1'));
    append(MONREC_TX_DATA, std::string(40000, '2'));
    nt::ULONG bytes = 0;
    ASSERT_EQ(MonReadRecords(reader_, buffer_.data(), MONITOR_READ_BUFFER_SIZE, &bytes), nt::STATUS_SUCCESS);
    // The first read returns only the oldest block, the one holding the '1' record.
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
    // Multiplying the index by 7 gives bytes that vary, so the join check catches pieces that come
    // out of order or shifted.
    std::string data(2 * MONITOR_MAX_RECORD_DATA + 5, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    // 2 × MONITOR_MAX_RECORD_DATA + 5 bytes become three records of one type: two full ones and
    // one of 5 bytes.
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

// 65000 + 8 leaves 514 bytes in the block, too few for 1000 + 8, so the second record needs a new
// block, which the pool refuses.
TEST_F(MonitorBufferTest, NoPoolForANewBlockDropsTheRecordAndSaysSo)
{
    append(MONREC_TX_DATA, std::string(65000, 'a'));
    // Only allocations under MONITOR_POOL_TAG fail; the previous hook is put back once the reads
    // are done.
    auto previous = nt::ExSetPoolFailure([](nt::POOL_TYPE, std::size_t, nt::ULONG tag) { return tag == MONITOR_POOL_TAG; });
    append(MONREC_TX_DATA, std::string(1000, 'b'));
    readSizes();
    nt::ExSetPoolFailure(previous);
    // The 1000 dropped bytes are told in a lost record with 0 in its second word, and that record
    // comes in a read of its own.
    const std::uint32_t lost[2] = {1000, 0};
    EXPECT_EQ(records_, (std::vector<std::vector<Record>>{
                            {{MONREC_TX_DATA, std::string(65000, 'a')}},
                            {{MONREC_DATA_LOST, std::string(reinterpret_cast<const char*>(lost), 8)}}}));
}

// Reads made while the pool fails must still return every record, whether the head is the only
// block or an older block comes first.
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

// With its header each record is 5008 bytes. 60 records fill about 4.6 blocks, and each round of
// 40 about 3.1, so once the first drain has freed blocks, later rounds need no new allocation.
TEST_F(MonitorBufferTest, SteadyStreamReusesTheBlocksItRead)
{
    // Records of a size that straddles block ends, read as the analyzer
    // does: a few blocks' worth, then reads until nothing is left.
    const std::size_t kRecord = 5000;
    std::uint32_t next = 0;
    auto appendRound = [&](int records) {
        for (int i = 0; i < records; ++i, ++next) {
            std::string data(kRecord, static_cast<char>('a' + next % 26));
            // The first 4 bytes of each record hold its sequence number, which drainAndCheck
            // compares with the count it expects.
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
    // The hook fails no allocation; it only counts requests under MONITOR_POOL_TAG, which must
    // stay at zero.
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
    // No drop message means no record was lost over the 20 rounds.
    EXPECT_TRUE(debugLines_.empty());
}

// 40 block-filling records are more than 16 blocks can hold, yet the number of allocated blocks
// stays at or below MONITOR_MAX_BLOCKS before a read, after it and after 40 more.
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
    MonStopMonitoring(reader_);
    // After a stop exactly one block stays allocated, and MonFreeAllBlocks in TearDown frees it.
    EXPECT_EQ(nt::ExOutstandingAllocations(MONITOR_POOL_TAG), 1u);
    EXPECT_TRUE(readSizes().empty());
}

TEST_F(MonitorBufferTest, NothingIsRecordedWhileMonitoringIsOff)
{
    // After the selection is cleared the reader's selected port reads 0, so the append on port 1
    // is not recorded for it.
    MonClearSelection(reader_);
    append(MONREC_TX_DATA, "abc");
    EXPECT_TRUE(readSizes().empty());
    EXPECT_EQ(MonSelectedPort(reader_), 0u);
}

// Four threads each append 10000 records of 8 bytes on port 1 while this thread drains. Each
// record carries its writer's index and its sequence number.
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
                MonAppendRecord(1, MONREC_TX_DATA, sizeof value, value);
            }
            ++writersDone;
        });

    std::map<std::uint32_t, std::uint32_t> nextOf;
    std::size_t received = 0;
    bool inOrder = true;
    auto drain = [&]() -> nt::ULONG {
        nt::ULONG bytes = 0;
        EXPECT_EQ(MonReadRecords(reader_, buffer_.data(), MONITOR_READ_BUFFER_SIZE, &bytes), nt::STATUS_SUCCESS);
        for (const Record& r : trzmon_test::splitRecords(buffer_.data(), bytes)) {
            std::uint32_t value[2];
            if (r.type != MONREC_TX_DATA || r.data.size() != sizeof value) {
                ADD_FAILURE() << "record of type " << r.type << ", " << r.data.size() << " bytes";
                // Returning 0 ends readUntilEmpty's loop once a record of the wrong type or size
                // turns up.
                return 0;
            }
            std::memcpy(value, r.data.data(), sizeof value);
            // nextOf starts every writer at 0, so each writer's records must arrive as 0, 1, 2 and
            // so on, none missing or reordered, though the writers interleave.
            inOrder = inOrder && nextOf[value[0]] == value[1];
            nextOf[value[0]] = value[1] + 1;
            ++received;
        }
        return bytes;
    };
    // Drains run while writers are still appending; the readUntilEmpty after the joins takes what
    // remains.
    while (writersDone < kWriters)
        drain();
    for (auto& t : writers)
        t.join();
    trzmon_test::readUntilEmpty(drain);
    EXPECT_TRUE(inOrder);
    // All 4 × 10000 = 40000 records must arrive, and no drop message may be printed.
    EXPECT_EQ(received, kWriters * kRecordsEach);
    EXPECT_TRUE(debugLines_.empty());
}

// Every open of the control device is a reader of its own: two readers on
// two ports get their own port's records, two on one port both get them
// all, and what one reader starts or stops takes nothing from the other.
TEST_F(MonitorBufferTest, EachReaderGetsAllOfItsOwnPortsRecordsAndNoOthers)
{
    // reader_ watches port 1 from SetUp and third watches port 3. alsoFirst starts on port 1 only
    // after "one" was appended, so it misses that record.
    MonitorReader* third = MonOpenReader();
    MonitorReader* alsoFirst = MonOpenReader();
    ASSERT_TRUE(third && alsoFirst);
    MonStartMonitoring(third, 3);
    append(MONREC_TX_DATA, "one");
    append(MONREC_TX_DATA, "three", 3);
    MonStartMonitoring(alsoFirst, 1);
    append(MONREC_RX_DATA, "both");
    readSizes(third);
    // After this stop, "after the stop" on port 3 reaches no reader, while the port-closed record
    // on port 1 reaches both of port 1's readers.
    MonStopMonitoring(third);
    append(MONREC_PORT_CLOSED, "");
    append(MONREC_TX_DATA, "after the stop", 3);
    EXPECT_EQ(MonSelectedPort(third), 0u);
    EXPECT_EQ(MonSelectedPort(reader_), 1u);

    const auto recordsOf = [&](MonitorReader* reader) {
        records_.clear();
        readSizes(reader);
        std::vector<Record> all;
        for (const auto& read : records_)
            all.insert(all.end(), read.begin(), read.end());
        return all;
    };
    EXPECT_EQ(records_, (std::vector<std::vector<Record>>{{{MONREC_TX_DATA, "three"}}}));
    EXPECT_TRUE(recordsOf(third).empty());
    EXPECT_EQ(recordsOf(reader_), (std::vector<Record>{{MONREC_TX_DATA, "one"},
                                                       {MONREC_RX_DATA, "both"},
                                                       {MONREC_PORT_CLOSED, ""}}));
    EXPECT_EQ(recordsOf(alsoFirst), (std::vector<Record>{{MONREC_RX_DATA, "both"}, {MONREC_PORT_CLOSED, ""}}));
    MonCloseReader(third);
    MonCloseReader(alsoFirst);
    // Port 3 is unwatched once its only reader closes; port 1 stays watched through reader_.
    EXPECT_FALSE(MonPortWatched(3));
    EXPECT_TRUE(MonPortWatched(1));
}

// A write that did not go out whole is told to each reader as the part of
// what that reader recorded of it that did not go out, and to none that
// does not hold its record.
TEST_F(MonitorBufferTest, AnUnsentWriteIsToldOnlyOfWhatEachReaderRecorded)
{
    using Step = std::function<void(MonitorReader*)>;
    const Step watch = [](MonitorReader* r) { MonStartMonitoring(r, 1); };
    // Fifteen full blocks: the sixteenth takes the write's first record only.
    const Step watchNearlyFull = [&](MonitorReader* r) {
        // Start on port 1, then fill 15 blocks, so only the sixteenth is left for the write.
        watch(r);
        for (std::uint32_t i = 1; i < MONITOR_MAX_BLOCKS; ++i)
            append(MONREC_RX_DATA, std::string(MONITOR_MAX_RECORD_DATA, 'f'));
    };
    const Step nothing = [](MonitorReader*) {};
    // What did not fit is dropped until a read makes room.
    const Step read = [&](MonitorReader* r) {
        nt::ULONG bytes = 0;
        // The status is ignored; the read only makes room so that later records fit.
        MonReadRecords(r, buffer_.data(), MONITOR_READ_BUFFER_SIZE, &bytes);
    };
    struct Case {
        const char* name;
        Step before;   // before the write goes down
        Step between;  // before it comes back
        nt::ULONG sent;
        nt::ULONG told;  // 0: no record of unsent bytes
    };
    // The write is recorded as three records: two of MONITOR_MAX_RECORD_DATA bytes and one of 100.
    constexpr nt::ULONG kLength = 2 * MONITOR_MAX_RECORD_DATA + 100;
    // In "room for its first part only" just the first record fits. Of 1000 sent bytes, the reader
    // is told MONITOR_MAX_RECORD_DATA - 1000 unsent. If exactly that part was sent, nothing is
    // told.
    const Case cases[] = {
        {"recorded whole", watch, nothing, 1000, kLength - 1000},
        {"recorded whole, nothing sent", watch, nothing, 0, kLength},
        {"started while the write was under way", nothing, watch, 0, 0},
        {"stopped and started again meanwhile", watch,
         [](MonitorReader* r) {
             MonStopMonitoring(r);
             MonStartMonitoring(r, 1);
         },
         0, 0},
        {"watching another port when it came back", watch, [](MonitorReader* r) { MonStartMonitoring(r, 2); }, 0, 0},
        {"room for its first part only", watchNearlyFull, read, 1000, MONITOR_MAX_RECORD_DATA - 1000},
        {"its recorded part all sent", watchNearlyFull, read, MONITOR_MAX_RECORD_DATA, 0},
    };
    // reader_ is stopped so that each case's own reader is the only one recording port 1.
    MonStopMonitoring(reader_);
    const std::string data(kLength, 'w');
    nt::ULONG write = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorReader* reader = MonOpenReader();
        ASSERT_NE(reader, nullptr);
        c.before(reader);
        // Every case uses a new write number, so a report of unsent bytes can only refer to the
        // write recorded in that case.
        MonRecordWrite(1, ++write, kLength, data.data());
        c.between(reader);
        // kLength bytes were asked and c.sent went out. Each reader is told only the part of its
        // recorded bytes that was not sent.
        MonTellUnsent(1, write, nt::STATUS_IO_DEVICE_ERROR, kLength, c.sent);
        records_.clear();
        readSizes(reader);
        std::vector<Record> unsent;
        for (const auto& read : records_)
            for (const Record& r : read)
                if (r.type == MONREC_TX_UNSENT)
                    unsent.push_back(r);
        std::vector<Record> expected;
        if (c.told) {
            // The unsent record holds the failing status, then the count of unsent bytes.
            const std::uint32_t told[2] = {static_cast<std::uint32_t>(nt::STATUS_IO_DEVICE_ERROR), c.told};
            expected.push_back({MONREC_TX_UNSENT, std::string(reinterpret_cast<const char*>(told), 8)});
        }
        EXPECT_EQ(unsent, expected);
        MonCloseReader(reader);
    }
}

// A write on a port waits while a reader of it has every block full, and
// goes on as soon as that reader makes room or stops being one; ports whose
// readers have room are not held meanwhile.
TEST_F(MonitorBufferTest, AWriterWaitsForRoomUntilItsReaderMakesSomeOrLeaves)
{
    struct Case {
        const char* name;
        std::function<void(MonitorReader*)> release;
    };
    std::vector<char> output(MONITOR_READ_BUFFER_SIZE);
    // Five ways to release a writer held by a full reader; each one is applied to a fresh reader
    // filled on port 1.
    const Case cases[] = {
        {"a read", [&](MonitorReader* r) { nt::ULONG n; MonReadRecords(r, output.data(), MONITOR_READ_BUFFER_SIZE, &n); }},
        {"a stop", [](MonitorReader* r) { MonStopMonitoring(r); }},
        {"a failed start", [](MonitorReader* r) { MonClearSelection(r); }},
        {"a start on another port", [](MonitorReader* r) { MonStartMonitoring(r, 2); }},
        {"its close", [](MonitorReader* r) { MonCloseReader(r); }},
    };
    // reader_ moves to port 4, where there is room, so MonHoldWriter(4) below must return at once
    // while the port 1 writer waits.
    MonStartMonitoring(reader_, 4);  // watches another port, with room
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorReader* full = MonOpenReader();
        ASSERT_NE(full, nullptr);
        MonStartMonitoring(full, 1);
        fill();
        std::atomic<bool> passed{false};
        std::thread writer([&] {
            MonHoldWriter(1);
            passed = true;
        });
        // Waits until the writer thread waits on g_monRoomEvent[0], or until it has passed without
        // waiting, which the next check fails.
        ASSERT_TRUE(testing_support::waitFor([&] { return g_monRoomEvent[0].Waiters.load() == 1 || passed; }));
        // The thread is joined before FAIL returns, because a std::thread destroyed while still
        // joinable ends the program.
        if (passed) {
            writer.join();
            MonCloseReader(full);
            FAIL() << "the write went on although its reader's blocks were full";
        }
        // A writer on a port whose reader has room is not held while the port 1 writer is.
        MonHoldWriter(4);
        EXPECT_FALSE(passed);
        c.release(full);
        // Every kind of release must let the held writer through.
        EXPECT_TRUE(testing_support::waitFor([&] { return passed.load(); }));
        writer.join();
        // In "its close" the release has already closed the reader.
        if (std::string(c.name) != "its close")
            MonCloseReader(full);
    }
}

// A reader that lets the hold limit pass without reading holds no writer
// any more: what does not fit is dropped and counted, until it reads again.
TEST_F(MonitorBufferTest, AStalledReaderHoldsNoWriterUntilItReadsAgain)
{
    // With a hold limit of 0, a full reader counts as stalled as soon as a writer would wait for
    // it.
    MonSetHoldLimit(0);
    fill();
    // The room event is unsignalled while every block is full, so a writer would wait on it.
    EXPECT_EQ(nt::KeReadStateEvent(&g_monRoomEvent[0]), 0);
    MonHoldWriter(1);
    // The writer did not wait; it left the room event signalled, so later writers pass as well.
    EXPECT_EQ(nt::KeReadStateEvent(&g_monRoomEvent[0]), 1);
    // These 7 bytes do not fit and are dropped, and the next MonHoldWriter also returns at once.
    append(MONREC_TX_DATA, "dropped");
    MonHoldWriter(1);

    readSizes();
    // The read reports the 7 dropped bytes, with 0 in the second word.
    const std::uint32_t lost[2] = {7, 0};
    std::vector<Record> dataLost;
    for (const auto& read : records_)
        for (const Record& r : read)
            if (r.type != MONREC_RX_DATA)
                dataLost.push_back(r);
    EXPECT_EQ(dataLost, (std::vector<Record>{{MONREC_DATA_LOST, std::string(reinterpret_cast<const char*>(lost), 8)}}));
    fill();
    // After the read, a full buffer clears the event again.
    EXPECT_EQ(nt::KeReadStateEvent(&g_monRoomEvent[0]), 0) << "it read again: writers wait for it again";
}

}  // namespace
