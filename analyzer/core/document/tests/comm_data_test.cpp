/*
 * Tests the CCommData byte store, which keeps one attribute and one timestamp beside each byte and
 * splits its bytes into rows. The fixture builds an unlimited store (false) over a
 * FixedStoreOptions that it can still change afterwards, and the store reads those options as it
 * works. Add feeds blocks in through AddBytes, and Bytes, Times and Attrs read the whole store
 * back one array at a time. The tests cover several areas: how attributes and times spread over a
 * block; growth and size limits; relative times; inserts, deletes and loads; and refused ranges
 * that must leave everything unchanged.
 */
#include "analyzer/document/comm_data.h"
#include "fixed_store_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace analyzer;

namespace {

class CommDataTest : public ::testing::Test {
protected:
    FixedStoreOptions options;
    // The options member is declared before the store, so it exists before the store that reads
    // it; the limit tests show later changes to it reaching the store.
    CCommData store{false, options};

    // Splits the timestamp into the low and high halves that AddBytes takes, and passes the
    // string's length as a signed 32-bit count.
    void Add(const std::string& bytes, DataAttr attr = 0, Timestamp time = 0)
    {
        store.AddBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), attr,
                       static_cast<std::int32_t>(bytes.size()), TimestampLow(time), TimestampHigh(time));
    }
    // Sizes the string from GetCount and copies from byte 0. An empty store copies an empty range
    // at its end, which CopyData accepts.
    std::string Bytes() const
    {
        std::string s(static_cast<std::size_t>(store.GetCount()), '\0');
        EXPECT_TRUE(store.CopyData(0, reinterpret_cast<std::uint8_t*>(s.data()), store.GetCount()));
        return s;
    }
    // GetTime's result is ignored, so bytes of a store that holds no times yet read as 0, since
    // GetTime then returns false with the output set to 0.
    std::vector<Timestamp> Times() const
    {
        std::vector<Timestamp> times;
        for (std::int32_t i = 0; i < store.GetCount(); ++i) {
            Timestamp t = 0;
            store.GetTime(i, t);
            times.push_back(t);
        }
        return times;
    }
    // GetByte fills both byte and attribute; only the attribute is kept.
    std::vector<DataAttr> Attrs() const
    {
        std::vector<DataAttr> attrs;
        for (std::int32_t i = 0; i < store.GetCount(); ++i) {
            std::uint8_t b = 0;
            DataAttr a = 0;
            store.GetByte(i, b, a);
            attrs.push_back(a);
        }
        return attrs;
    }
};

}  // namespace

// Even with no bytes, the store keeps one row, starting at 0 with length 0.
TEST_F(CommDataTest, EmptyStoreHasOneEmptyRow)
{
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(store.GetRowCount(), 1);
    EXPECT_EQ(store.GetRowLength(0), 0);
    std::int32_t start = -1;
    EXPECT_TRUE(store.GetRowStart(0, start));
    EXPECT_EQ(start, 0);
}

// The first byte of a block gets the whole attribute, and the rest get it through
// kFollowingByteMask: 0x0C masks to 0, while 0x1F masks to 0x13.
TEST_F(CommDataTest, BlockGivesItsAttributeToTheFirstByteOnly)
{
    Add("abc", 0x0C);
    EXPECT_EQ(Attrs(), (std::vector<DataAttr>{0x0C, 0x00, 0x00}));
    Add("de", 0x1F);
    EXPECT_EQ(Attrs(), (std::vector<DataAttr>{0x0C, 0x00, 0x00, 0x1F, 0x13}));
}

// Blocks are stored in wide pieces; every byte of a block of any length
// gets the block's time and attribute, and its neighbours keep theirs.
TEST_F(CommDataTest, EveryByteOfABlockGetsItsTimeAndAttribute)
{
    std::vector<Timestamp> times;
    std::vector<DataAttr> attrs;
    // The first time is above 32 bits, so the high half that Add passes is nonzero. The sizes
    // straddle 8, 16 and 64 to test blocks that do not fill whole pieces.
    Timestamp time = 0x100000000LL;
    for (const int size : {1, 7, 8, 9, 15, 16, 17, 64, 65, 300}) {
        ++time;
        // Odd and even sizes alternate their attributes, so each block differs from its
        // neighbours.
        const DataAttr attr = (size & 1) ? (ATTR_SENT | ATTR_NEW_ROW) : ATTR_INFO;
        Add(std::string(static_cast<std::size_t>(size), 'x'), attr, time);
        times.insert(times.end(), static_cast<std::size_t>(size), time);
        attrs.push_back(attr);
        // Expected attributes: the full one on the first byte, then size - 1 masked copies.
        attrs.insert(attrs.end(), static_cast<std::size_t>(size - 1), attr & kFollowingByteMask);
    }
    EXPECT_EQ(Times(), times);
    EXPECT_EQ(Attrs(), attrs);
}

// Large arrays move to memory of their own as they grow; every byte keeps
// its data, attribute and time through those moves, the rows included.
TEST_F(CommDataTest, AStoreOfMegabytesKeepsEveryByte)
{
    // A width of 16 and breaks on direction change, with the attribute alternating per block,
    // yield many rows to carry through the moves.
    options.rules = {16, BREAK_DIRECTION_CHANGE, 13};
    std::string data;
    std::vector<DataAttr> attrs;
    std::vector<Timestamp> times;
    for (int block = 0; data.size() < 700000; ++block) {
        // Sizes run from 1 to 251. Block 0 has 1 byte; block 1 has 1 + 7919 % 251 = 139 bytes.
        const std::size_t size = 1 + static_cast<std::size_t>(block * 7919 % 251);
        const std::string bytes(size, static_cast<char>(block));
        // The expected attributes repeat the same value for every byte, so ATTR_SENT and 0 must
        // pass the following-byte mask unchanged.
        const DataAttr attr = (block % 2) ? ATTR_SENT : 0;
        Add(bytes, attr, 1000 + block);
        data += bytes;
        attrs.insert(attrs.end(), size, attr);
        times.insert(times.end(), size, 1000 + block);
    }
    EXPECT_EQ(Bytes(), data);
    EXPECT_EQ(Attrs(), attrs);
    EXPECT_EQ(Times(), times);
    // Records the row starts built while appending, so that RebuildRows can be checked against
    // them.
    std::vector<std::int32_t> rows;
    for (std::int32_t r = 0; r < store.GetRowCount(); ++r) {
        std::int32_t start = 0;
        store.GetRowStart(r, start);
        rows.push_back(start);
    }
    store.RebuildRows();
    for (std::int32_t r = 0; r < store.GetRowCount(); ++r) {
        std::int32_t start = 0;
        store.GetRowStart(r, start);
        ASSERT_EQ(start, rows[static_cast<std::size_t>(r)]) << r;
    }
    // The rebuilt rows must also match in number, not only in start positions.
    EXPECT_EQ(store.GetRowCount(), static_cast<std::int32_t>(rows.size()));
}

TEST_F(CommDataTest, EmptyBlockAddsNothingAndSucceeds)
{
    // A null pointer with a zero or negative count adds nothing and still reports success.
    EXPECT_TRUE(store.AddBytes(nullptr, 0, 0, 0, 0));
    EXPECT_TRUE(store.AddBytes(nullptr, 0, -5, 0, 0));
    EXPECT_EQ(store.GetCount(), 0);
}

TEST(CommDataLimit, LimitedStoreRefusesAtMaxDocumentSizeReadAtEveryAppend)
{
    FixedStoreOptions options;
    CCommData store(true, options);
    const std::uint8_t bytes[5] = {1, 2, 3, 4, 5};

    // The limit is read at each append, so these changes after construction take effect at once.
    options.maxDocumentSize = 0;
    EXPECT_FALSE(store.AddByte(1, 0, 0, 0));
    EXPECT_FALSE(store.AddBytes(bytes, 0, 5, 0, 0));
    EXPECT_EQ(store.GetCount(), 0);

    options.maxDocumentSize = 3;
    // Only 2 bytes fit under a limit of 3. This call stores 2 of the 5 bytes and still returns
    // false.
    EXPECT_FALSE(store.AddBytes(bytes, 0, 5, 0, 0));
    EXPECT_EQ(store.GetCount(), 3);

    // With a negative limit, nothing is allowed.
    options.maxDocumentSize = -7;  // an unreadable size reads as nothing allowed
    EXPECT_FALSE(store.AddByte(1, 0, 0, 0));

    options.maxDocumentSize = 4;
    // Raising the limit to 4 lets exactly one more byte in.
    EXPECT_TRUE(store.AddByte(9, 0, 0, 0));
    EXPECT_EQ(store.GetCount(), 4);
}

TEST(CommDataLimit, UnlimitedStoreIgnoresTheLimit)
{
    FixedStoreOptions options;
    options.maxDocumentSize = 0;
    // An unlimited store accepts bytes even with a limit of 0, through both AddByte and LoadBytes.
    CCommData store(false, options);
    EXPECT_TRUE(store.AddByte(1, 0, 0, 0));
    const std::uint8_t bytes[3] = {1, 2, 3};
    const DataAttr attrs[3] = {0, 1, 0};
    CCommData loaded(false, options);
    EXPECT_TRUE(loaded.LoadBytes(bytes, attrs, 3));
    EXPECT_EQ(loaded.GetCount(), 3);
}

TEST(CommDataGrowth, CapacityDoubles)
{
    FixedStoreOptions options;
    CCommData store(false, options);
    std::vector<std::int32_t> seen{store.GetCapacity()};
    for (int i = 0; i < 400000; ++i) {
        store.AddByte(static_cast<std::uint8_t>(i), 0, 0, 0);
        if (store.GetCapacity() != seen.back())
            seen.push_back(store.GetCapacity());
    }
    // The capacity starts at 100 and doubles. 204800 is below 400000, so the last step reaches
    // 409600.
    const std::vector<std::int32_t> expected{100,   200,   400,   800,    1600,   3200,   6400,
                                             12800, 25600, 51200, 102400, 204800, 409600};
    EXPECT_EQ(seen, expected);
}

TEST_F(CommDataTest, RelativeTimesCountFromTheFirstTimeOrTheChosenZero)
{
    Add("ab", 0, 0);
    Timestamp t = 99;
    // The first block carries time 0. With no time recorded yet, GetTime returns false and still
    // resets the output.
    EXPECT_FALSE(store.GetTime(0, t));  // no times yet
    EXPECT_EQ(t, 0);
    Add("cd", 0, 5000);
    Add("e", 0, 0);
    Add("f", 0, 7000);
    EXPECT_EQ(Times(), (std::vector<Timestamp>{0, 0, 5000, 5000, 0, 7000}));

    // Relative times count from the first nonzero time, 5000, so byte 2 gives 0 and byte 5 gives
    // 7000 - 5000 = 2000.
    EXPECT_TRUE(store.GetRelativeTime(2, t));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(store.GetRelativeTime(5, t));
    EXPECT_EQ(t, 2000);

    // Byte 5 becomes the zero, so byte 2 reads 5000 - 7000 = -2000.
    store.SetTimeZero(5);
    EXPECT_TRUE(store.GetRelativeTime(2, t));
    EXPECT_EQ(t, -2000);
    store.SetTimeZero(99);  // outside: zero stays
    EXPECT_TRUE(store.GetRelativeTime(5, t));
    EXPECT_EQ(t, 0);

    t = 99;
    // Index 6 is one past the end, so the call fails and sets the output to 0.
    EXPECT_FALSE(store.GetRelativeTime(6, t));
    EXPECT_EQ(t, 0);
}

TEST_F(CommDataTest, AfterRemoveAllNewTimesCountFromTheOldZero)
{
    Add("a", 0, 1000);
    // RemoveAll empties the bytes back to one empty row but keeps the time zero of 1000.
    store.RemoveAll();
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(store.GetRowCount(), 1);
    Add("b", 0, 4000);
    Timestamp t = 0;
    EXPECT_TRUE(store.GetRelativeTime(0, t));
    // The result is 4000 - 1000 = 3000, measured from the zero kept from before RemoveAll.
    EXPECT_EQ(t, 3000);
    store.SetTimeZero(0);
    EXPECT_TRUE(store.GetRelativeTime(0, t));
    EXPECT_EQ(t, 0);
}

TEST_F(CommDataTest, TimesFollowTheirBytesThroughInsertAndDelete)
{
    Add("a", 0, 100);
    Add("b", 0, 200);
    Add("c", 0, 300);
    const std::uint8_t xy[2] = {'x', 'y'};
    // Inserted bytes get no time, and each of them gets the given attribute.
    ASSERT_TRUE(store.InsertBytes(1, xy, ATTR_SENT, 2));
    EXPECT_EQ(Bytes(), "axybc");
    EXPECT_EQ(Times(), (std::vector<Timestamp>{100, 0, 0, 200, 300}));
    EXPECT_EQ(Attrs(), (std::vector<DataAttr>{0, 1, 1, 0, 0}));

    // Deleting 'a', 'x' and 'y' removes their times too, so the times of 'b' and 'c' stay aligned.
    ASSERT_TRUE(store.DeleteBytes(0, 3));
    EXPECT_EQ(Bytes(), "bc");
    EXPECT_EQ(Times(), (std::vector<Timestamp>{200, 300}));

    const DataAttr attrs[2] = {ATTR_INFO, ATTR_SENT};
    // Inserting at index 2, equal to the count, is allowed and appends. Each byte takes its own
    // attribute and no time.
    ASSERT_TRUE(store.InsertBytesWithAttrs(2, xy, attrs, 2));
    EXPECT_EQ(Bytes(), "bcxy");
    EXPECT_EQ(Attrs(), (std::vector<DataAttr>{0, 0, ATTR_INFO, ATTR_SENT}));
    EXPECT_EQ(Times(), (std::vector<Timestamp>{200, 300, 0, 0}));
}

TEST_F(CommDataTest, TimesStayAsLongAsTheDataAfterRemoveAllAndLoad)
{
    Add("ab", 0, 100);
    store.RemoveAll();
    // A load larger than the capacity grows every array, times included;
    // the loaded bytes carry no time.
    std::vector<std::uint8_t> bytes(1000, 'q');
    std::vector<DataAttr> attrs(1000, ATTR_SENT);
    // All 1000 loaded bytes fit even though the store's capacity was smaller.
    ASSERT_TRUE(store.LoadBytes(bytes.data(), attrs.data(), 1000));
    ASSERT_EQ(store.GetCount(), 1000);
    for (int i = 0; i < 300; ++i)
        Add("t", 0, 500 + i);
    Timestamp t = 1;
    EXPECT_TRUE(store.GetTime(0, t));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(store.GetTime(1, t));
    EXPECT_EQ(t, 0);
    // Byte 1299 is the last of the 300 appended bytes, with time 500 + 299 = 799.
    EXPECT_TRUE(store.GetTime(1299, t));
    EXPECT_EQ(t, 799);
}

TEST(CommDataLoad, LimitedStoreLoadsUpToItsLimitAndNonEmptyStoreAppends)
{
    FixedStoreOptions options;
    options.maxDocumentSize = 2;
    options.rules = {0, BREAK_AFTER_CHARACTER, 'b'};
    CCommData store(true, options);
    const std::uint8_t bytes[4] = {'a', 'b', 'c', 'd'};
    const DataAttr attrs[4] = {0, 1, 2, 3};
    // A limited load stops at 2 bytes yet returns true, unlike AddBytes, which returns false at
    // the limit.
    EXPECT_TRUE(store.LoadBytes(bytes, attrs, 4));
    EXPECT_EQ(store.GetCount(), 2);
    EXPECT_EQ(store.GetRowCount(), 1);  // rows are the caller's to rebuild
    store.RebuildRows();
    // Breaking after 'b' turns "ab" into the row "ab" and an empty row after it.
    EXPECT_EQ(store.GetRowCount(), 2);

    options.maxDocumentSize = 10;
    // The store is not empty now, so the load appends "abcd" and rows follow the rules: "ab",
    // "ab", "cd".
    EXPECT_TRUE(store.LoadBytes(bytes, attrs, 4));  // appends through the row rules
    EXPECT_EQ(store.GetCount(), 6);
    EXPECT_EQ(store.GetRowCount(), 3);
    std::uint8_t b = 0;
    DataAttr a = 0;
    EXPECT_TRUE(store.GetByte(5, b, a));
    EXPECT_EQ(b, 'd');
    EXPECT_EQ(a, 3);
}

TEST_F(CommDataTest, RangesOutsideTheStoreAreRefusedAndChangeNothing)
{
    Add("abcdef", 0, 10);
    const std::uint8_t two[2] = {'x', 'y'};
    std::uint8_t buffer[16] = {};
    DataAttr attrs[16] = {};
    struct Case { const char* what; bool result; };
    // Each call runs while the array is built. Every call must be refused, so none changes the
    // store for the calls after it.
    const Case cases[] = {
        {"insert past the end", store.InsertBytes(7, two, 0, 2)},
        {"insert before the start", store.InsertBytes(-1, two, 0, 2)},
        {"insert a negative count", store.InsertBytes(0, two, 0, -2)},
        {"insert with attributes past the end", store.InsertBytesWithAttrs(7, two, attrs, 2)},
        {"delete past the end", store.DeleteBytes(4, 3)},
        {"delete before the start", store.DeleteBytes(-1, 2)},
        {"delete a negative count", store.DeleteBytes(2, -1)},
        {"delete more than held", store.DeleteBytes(0, 7)},
        {"set a byte past the end", store.SetByte(6, 'z')},
        {"set a byte before the start", store.SetByte(-1, 'z')},
        {"copy past the end", store.CopyData(5, buffer, 2)},
        {"copy before the start", store.CopyData(-1, buffer, 2)},
        {"copy a negative count", store.CopyData(2, buffer, -1)},
        {"copy with an overflowing end", store.CopyData(0x7FFFFFFF, buffer, 2)},
        {"copy with attributes past the end", store.CopyDataAndAttrs(5, buffer, attrs, 2)},
    };
    // Each failing case is reported by its description.
    for (const auto& c : cases)
        EXPECT_FALSE(c.result) << c.what;
    EXPECT_EQ(Bytes(), "abcdef");
    // The store must hold the same six bytes, each still with time 10.
    EXPECT_EQ(Times(), std::vector<Timestamp>(6, 10));
}

TEST_F(CommDataTest, ReadsOutsideTheStoreLeaveTheOutputs)
{
    Add("abc");
    std::uint8_t b = 7;
    DataAttr a = 7;
    // The outputs are preset to 7, so any write by a failing read would show.
    EXPECT_FALSE(store.GetByte(3, b, a));
    EXPECT_FALSE(store.GetByte(-1, b, a));
    EXPECT_FALSE(store.GetByteInRow(1, 0, b, a));
    EXPECT_FALSE(store.GetByteInRow(0, 3, b, a));
    EXPECT_FALSE(store.GetByteInRow(0, -1, b, a));
    EXPECT_EQ(b, 7);
    EXPECT_EQ(a, 7);
    std::int32_t start = 5;
    EXPECT_FALSE(store.GetRowStart(1, start));
    EXPECT_FALSE(store.GetRowStart(-1, start));
    EXPECT_EQ(start, 5);
    // A missing row has length 0.
    EXPECT_EQ(store.GetRowLength(1), 0);
    std::int32_t row = 5, column = 5;
    // A negative position leaves both row and column untouched.
    store.FindRow(-1, row, column);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 5);
    EXPECT_TRUE(store.CopyData(3, nullptr, 0));  // an empty range at the end is inside
}

TEST_F(CommDataTest, EditsKeepAttributesAndRebuildRows)
{
    // Rows break after each ';', so "ab;cd" gives the rows "ab;" and "cd".
    options.rules = {0, BREAK_AFTER_CHARACTER, ';'};
    Add("ab;cd", ATTR_SENT);
    ASSERT_EQ(store.GetRowCount(), 2);
    // SetByte keeps the byte's attribute and rebuilds rows: ";b;cd" gives ";", "b;" and "cd".
    ASSERT_TRUE(store.SetByte(0, ';'));
    EXPECT_EQ(Bytes(), ";b;cd");
    EXPECT_EQ(Attrs()[0], ATTR_SENT);
    EXPECT_EQ(store.GetRowCount(), 3);
    // Deleting ";b;" leaves "cd" as the only row.
    ASSERT_TRUE(store.DeleteBytes(0, 3));
    EXPECT_EQ(Bytes(), "cd");
    EXPECT_EQ(store.GetRowCount(), 1);
    // A zero count is accepted and changes nothing.
    EXPECT_TRUE(store.DeleteBytes(1, 0));
    EXPECT_EQ(Bytes(), "cd");
}
