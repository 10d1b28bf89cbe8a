/*
 * Checks how the store splits its bytes into rows under the row rules: a width, one of the break
 * modes and a break character. Each expected list holds the index of the byte that starts each
 * row. ReferenceRows applies the rules one byte at a time and supplies the expected rows for
 * random data. Against it the tests compare rows built by block appends, single-byte appends,
 * RebuildRows and edits, while ForEveryRule repeats a check under each combination of rules.
 */
#include "analyzer/document/comm_data.h"
#include "fixed_store_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace analyzer;

namespace {

// Reads each row's first byte through GetRowStart, for rows 0 up to GetRowCount; a failed lookup
// fails the test and leaves -1 in the list.
std::vector<std::int32_t> Rows(const CCommData& store)
{
    std::vector<std::int32_t> rows;
    for (std::int32_t r = 0; r < store.GetRowCount(); ++r) {
        std::int32_t start = -1;
        EXPECT_TRUE(store.GetRowStart(r, start));
        rows.push_back(start);
    }
    return rows;
}

// A byte with its attribute, as given to AddByte and as Stored reads it back.
struct Byte {
    std::uint8_t value;
    DataAttr attr;
};

// One AddByte call per byte, all with time zero, so the store's single-byte path builds the rows.
void AddEach(CCommData& store, const std::vector<Byte>& bytes)
{
    for (const Byte& b : bytes)
        store.AddByte(b.value, b.attr, 0, 0);
}

// The row rules read one byte at a time, as a user would apply them by hand.
std::vector<std::int32_t> ReferenceRows(const std::vector<Byte>& bytes, const RowRules& rules)
{
    // The first row starts at byte 0 even when there are no bytes, so an empty input gives one
    // row.
    std::vector<std::int32_t> rows{0};
    // length counts the bytes in the current row, and count the bytes read so far, which is also
    // the index of the byte being read.
    std::int32_t length = 0, count = 0;
    // 255 means no byte has been seen yet; the first byte under the direction rule takes its
    // place, so that byte never starts a second row.
    int previous = 255;
    // Two rules breaking before one byte start one row there.
    auto start = [&](std::int32_t at) {
        // length is reset even when the start was already recorded, so the row counts its width
        // from this byte either way.
        if (rows.back() != at)
            rows.push_back(at);
        length = 0;
    };
    for (const Byte& b : bytes) {
        // The width is checked before the byte is counted, so a full row breaks only when another
        // byte arrives. With width 2, five bytes give rows at 0, 2 and 4, while exactly two bytes
        // give one row.
        if (rules.width > 0 && length >= rules.width)
            start(count);
        // rules.character is an int, so 300 or 256 + ';' never equals a byte, while 0 matches a
        // zero byte.
        const bool isCharacter = b.value == rules.character;
        // A break character in the first byte starts no new row.
        if (rules.breakMode == BREAK_BEFORE_CHARACTER && isCharacter && count > 0)
            start(count);
        if (rules.breakMode == BREAK_DIRECTION_CHANGE) {
            if (previous == 255)
                previous = b.attr;
            // Only the low two attribute bits count as the direction, so other bits change nothing
            // here, except ATTR_NEW_ROW, which breaks even in the same direction.
            if ((b.attr & 3) != (previous & 3) || (b.attr & ATTR_NEW_ROW)) {
                if (count > 0)
                    start(count);
                // previous moves only when a row starts, so each byte is compared with the
                // attribute that opened the current run.
                previous = b.attr;
            }
        }
        ++count;
        ++length;
        // The byte is counted first, so the new row starts after it. A break character as the last
        // byte leaves a row start at the end with no bytes, as the edge cases expect.
        if (rules.breakMode == BREAK_AFTER_CHARACTER && isCharacter)
            start(count);
    }
    return rows;
}

// Reads back the attributes the store actually kept, so the reference rows after edits use those
// and not the ones passed in.
std::vector<Byte> Stored(const CCommData& store)
{
    std::vector<Byte> bytes;
    for (std::int32_t i = 0; i < store.GetCount(); ++i) {
        Byte b{};
        store.GetByte(i, b.value, b.attr);
        bytes.push_back(b);
    }
    return bytes;
}

// Runs check under every combination of the break rules, widths and break
// characters, traced.
void ForEveryRule(const std::function<void(const RowRules&)>& check)
{
    // Sixty-four combinations. 13 and 'A' occur in both random tests' data and 0 in the append
    // test's, while 300 matches no byte; width 0 turns the width rule off.
    const int breaks[] = {BREAK_NO, BREAK_AFTER_CHARACTER, BREAK_BEFORE_CHARACTER, BREAK_DIRECTION_CHANGE};
    const int characters[] = {13, 'A', 0, 300};
    const int widths[] = {0, 1, 3, 16};
    for (int breakMode : breaks)
        for (int character : characters)
            for (int width : widths) {
                SCOPED_TRACE(testing::Message() << "break " << breakMode << " character " << character
                                                << " width " << width);
                check(RowRules{width, breakMode, character});
            }
}

}  // namespace

TEST(CommDataRows, EdgeCasesOfTheBreakRules)
{
    // R has no bits set; the others are single flags, combined with | where a case needs both.
    const DataAttr R = 0, S = ATTR_SENT, I = ATTR_INFO, N = ATTR_NEW_ROW;
    struct Case {
        const char* what;
        RowRules rules;
        std::vector<Byte> bytes;
        std::vector<std::int32_t> rows;
    };
    // In "width and before character on one byte", width 2 and the bytes a, b, ';': at index 2 the
    // row is full and ';' is the break character, so both rules point at 2 and give {0, 2}. Break
    // value 9 matches no mode, so only the width applies.
    const Case cases[] = {
        {"after character", {0, BREAK_AFTER_CHARACTER, 13}, {{'A', R}, {13, R}, {'B', R}}, {0, 2}},
        {"after character at the end leaves an empty row", {0, BREAK_AFTER_CHARACTER, 13},
         {{'A', R}, {13, R}, {'B', R}, {13, R}}, {0, 2, 4}},
        {"before character", {0, BREAK_BEFORE_CHARACTER, 13}, {{13, R}, {'A', R}, {13, R}, {'B', R}}, {0, 2}},
        {"received after sent", {0, BREAK_DIRECTION_CHANGE, 13}, {{'a', S}, {'b', S}, {'c', R}}, {0, 2}},
        {"new-row mark in the same direction", {0, BREAK_DIRECTION_CHANGE, 13},
         {{'a', R}, {'b', R}, {'c', R | N}, {'d', R}}, {0, 2}},
        {"information after received", {0, BREAK_DIRECTION_CHANGE, 13}, {{'a', R}, {'b', I}}, {0, 1}},
        {"colour mark alone does not break", {0, BREAK_DIRECTION_CHANGE, 13},
         {{'a', R}, {'b', ATTR_DIR_COLOUR}}, {0}},
        {"no breaking", {0, BREAK_NO, 13}, {{13, S}, {13, R}}, {0}},
        {"fixed width", {2, BREAK_NO, 13}, {{1, R}, {2, R}, {3, R}, {4, R}, {5, R}}, {0, 2, 4}},
        {"full row is broken only when another byte comes", {2, BREAK_NO, 13}, {{1, R}, {2, R}}, {0}},
        {"width and before character on one byte start one row", {2, BREAK_BEFORE_CHARACTER, ';'},
         {{'a', R}, {'b', R}, {';', R}}, {0, 2}},
        {"width and direction change on one byte start one row", {2, BREAK_DIRECTION_CHANGE, 13},
         {{'a', R}, {'b', R}, {'c', S}}, {0, 2}},
        {"width and new-row mark on one byte start one row", {2, BREAK_DIRECTION_CHANGE, 13},
         {{'a', R}, {'b', R}, {'c', R | N}}, {0, 2}},
        {"one-byte rows, every byte another direction", {1, BREAK_DIRECTION_CHANGE, 13},
         {{'a', R}, {'b', S}, {'c', R}, {'d', R}}, {0, 1, 2, 3}},
        {"width 0 breaks only by the rules", {0, BREAK_AFTER_CHARACTER, ';'},
         {{'a', R}, {'b', R}, {';', R}, {'c', R}}, {0, 3}},
        {"a character code above 255 matches no byte", {0, BREAK_AFTER_CHARACTER, 256 + ';'},
         {{'a', R}, {';', R}, {'c', R}}, {0}},
        {"an unknown break value breaks by width only", {2, 9, ';'},
         {{';', R}, {';', S}, {';', R}}, {0, 2}},
    };
    // Each case is checked as appended and again after RebuildRows, so the incremental and full
    // builds must agree.
    for (const auto& c : cases) {
        FixedStoreOptions options;
        options.rules = c.rules;
        CCommData store(false, options);
        AddEach(store, c.bytes);
        EXPECT_EQ(Rows(store), c.rows) << c.what;
        store.RebuildRows();
        EXPECT_EQ(Rows(store), c.rows) << c.what << " (rebuilt)";
    }
}

// Captured blocks, each of one direction, in rows of a fixed width broken
// where the direction changes: wherever the change falls, the byte after it
// starts one row, and no row is empty, appended as blocks, byte by byte or
// rebuilt.
TEST(CommDataRows, ADirectionChangeStartsOneRowWhereverItFalls)
{
    const DataAttr R = 0, S = ATTR_SENT, I = ATTR_INFO, N = ATTR_NEW_ROW;
    struct Block {
        DataAttr attribute;
        int count;
    };
    struct Case {
        const char* what;
        int width;
        std::vector<Block> blocks;
        std::vector<std::int32_t> rows;
    };
    // In "mid-row", width 10 and blocks R4, S2, R12: received bytes 0-3, then the change starts a
    // row at 4, the next change one at 6. Row 6-15 is then full, so byte 16 starts the last row.
    const Case cases[] = {
        {"at each row's end", 10, {{R, 10}, {S, 10}, {R, 10}, {S, 3}}, {0, 10, 20, 30}},
        {"at the first byte", 3, {{S, 3}, {R, 2}}, {0, 3}},
        {"a new-row mark on the first byte", 3, {{R | N, 2}}, {0}},
        {"mid-row", 10, {{R, 4}, {S, 2}, {R, 12}}, {0, 4, 6, 16}},
        {"one-byte rows", 1, {{R, 2}, {S, 1}, {R, 1}}, {0, 1, 2, 3}},
        {"the last row ends the data", 10, {{R, 10}, {S, 10}}, {0, 10}},
        {"a row after a full last row", 10, {{R, 10}, {S, 10}, {R, 1}}, {0, 10, 20}},
        {"a new-row mark at a row's end", 10, {{R, 10}, {R | N, 2}}, {0, 10}},
        {"information at a row's end", 5, {{S, 5}, {I, 5}, {R, 6}}, {0, 5, 10, 15}},
        {"without a width", 0, {{R, 10}, {S, 10}}, {0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixedStoreOptions options;
        options.rules = {c.width, BREAK_DIRECTION_CHANGE, 13};
        // Unlike the other tests these stores are built with true; blocks takes each block whole,
        // single one byte at a time.
        CCommData blocks(true, options), single(true, options);
        for (const Block& b : c.blocks) {
            const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(b.count), 'x');
            ASSERT_TRUE(blocks.AddBytes(bytes.data(), b.attribute, b.count, 0, 0));
            // The first byte of a block gets the whole attribute and the rest only its bits in
            // kFollowingByteMask. The two-byte marked block expects one row, so the mask is
            // expected to drop the new-row mark.
            for (int i = 0; i < b.count; ++i)
                single.AddByte('x', i == 0 ? b.attribute : b.attribute & kFollowingByteMask, 0, 0);
        }
        EXPECT_EQ(Rows(blocks), c.rows);
        EXPECT_EQ(Rows(single), c.rows);
        blocks.RebuildRows();
        EXPECT_EQ(Rows(blocks), c.rows) << "rebuilt";
        // A change at a row's end must not leave a row with no bytes, so every row must hold at
        // least one.
        for (std::int32_t r = 0; r < blocks.GetRowCount(); ++r)
            EXPECT_GT(blocks.GetRowLength(r), 0) << "row " << r;
    }
}

TEST(CommDataRows, FindRowAndByteInRowFollowTheRows)
{
    FixedStoreOptions options;
    // The ';' at index 3 comes both after a full row and as the break character, so one row starts
    // there: rows 0-2 and 3-4.
    options.rules = {3, BREAK_BEFORE_CHARACTER, ';'};
    CCommData store(false, options);
    AddEach(store, {{'a', 0}, {'b', 0}, {'c', 0}, {';', 0}, {'d', 0}});
    ASSERT_EQ(Rows(store), (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(store.GetRowLength(0), 3);
    EXPECT_EQ(store.GetRowLength(1), 2);
    std::int32_t row = -1, column = -1;
    store.FindRow(3, row, column);  // the last row starting at or before the byte
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    store.FindRow(1, row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 1);
    std::uint8_t b = 0;
    DataAttr a = 0;
    // Column 3 lies past row 0's three bytes, so it gives no byte rather than reaching into row 1.
    EXPECT_FALSE(store.GetByteInRow(0, 3, b, a));
    EXPECT_TRUE(store.GetByteInRow(1, 1, b, a));
    EXPECT_EQ(b, 'd');
}

TEST(CommDataRows, NarrowerWidthStillEndsALongerRow)
{
    FixedStoreOptions options;
    options.rules = {0, BREAK_NO, 13};
    CCommData store(false, options);
    AddEach(store, {{1, 0}, {2, 0}, {3, 0}, {4, 0}});
    // The store sees this change on the next append. The 4-byte row already holds at least 2
    // bytes, so byte 5 starts a row at 4 and byte 7 one at 6; the row already built is not split
    // again.
    options.rules.width = 2;
    AddEach(store, {{5, 0}, {6, 0}, {7, 0}});
    EXPECT_EQ(Rows(store), (std::vector<std::int32_t>{0, 4, 6}));
}

// Appending in blocks, appending byte by byte, rebuilding, and the rules
// read by hand give the same rows, for every combination of the options.
TEST(CommDataRows, IncrementalAppendsGiveTheRowsOfARebuild)
{
    // 0xFF sets every attribute bit. The alphabet holds 13, 'A' and 0, which the combinations use
    // as break characters, and bytes that never break.
    const DataAttr attrs[] = {0, ATTR_SENT, ATTR_INFO, ATTR_NEW_ROW, ATTR_SENT | ATTR_NEW_ROW, ATTR_EVENT_BYTE,
                              ATTR_INFO | ATTR_DIR_COLOUR, 0xFF};
    const std::uint8_t alphabet[] = {13, 'A', 0, 'x', 0xFF, 0x2C};
    // One generator runs through all sixty-four combinations, so each combination gets other data,
    // the same on every run.
    std::mt19937 random(20261214);

    ForEveryRule([&](const RowRules& rules) {
        FixedStoreOptions options;
        options.rules = rules;
        CCommData blocks(false, options), single(false, options), resumed(false, options);
        std::vector<Byte> all;
        for (int block = 0; block < 60; ++block) {
            const int size = 1 + static_cast<int>(random() % 20);
            const DataAttr attr = attrs[random() % std::size(attrs)];
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
            for (auto& b : bytes)
                b = alphabet[random() % std::size(alphabet)];
            // Only blocks gets times, on two blocks in three; the other stores append with time
            // zero, so the rows must not depend on times.
            const Timestamp time = block % 3 == 0 ? 0 : 1000 + block;
            ASSERT_TRUE(blocks.AddBytes(bytes.data(), attr, size, TimestampLow(time), TimestampHigh(time)));
            ASSERT_TRUE(resumed.AddBytes(bytes.data(), attr, size, 0, 0));
            for (int i = 0; i < size; ++i) {
                const DataAttr a = i == 0 ? attr : attr & kFollowingByteMask;
                all.push_back({bytes[static_cast<std::size_t>(i)], a});
                single.AddByte(bytes[static_cast<std::size_t>(i)], a, 0, 0);
            }
            // Halfway, rebuild one store: appends then go on from
            // where the rebuilt rows end.
            if (block == 30)
                resumed.RebuildRows();
        }
        // Only the byte count is compared with all here; the rows are what must match.
        ASSERT_EQ(Stored(blocks).size(), all.size());
        const std::vector<std::int32_t> expected = ReferenceRows(all, rules);
        EXPECT_EQ(Rows(blocks), expected);
        EXPECT_EQ(Rows(single), expected);
        EXPECT_EQ(Rows(resumed), expected);
        blocks.RebuildRows();
        EXPECT_EQ(Rows(blocks), expected);
    });
}

// Inserting, deleting and changing bytes anywhere breaks the rows as a
// rebuild of the whole store would, for every combination of the options;
// appends after an edit go on from the right row.
TEST(CommDataRows, EditsGiveTheRowsOfARebuild)
{
    const DataAttr attrs[] = {0, ATTR_SENT, ATTR_INFO, ATTR_NEW_ROW, ATTR_SENT | ATTR_NEW_ROW, 0xFF};
    const std::uint8_t alphabet[] = {13, 'A', 'x', 0xFF};
    std::mt19937 random(1214);
    const auto pick = [&](auto& table) { return table[random() % std::size(table)]; };

    ForEveryRule([&](const RowRules& rules) {
        FixedStoreOptions options;
        options.rules = rules;
        CCommData store(false, options);
        for (int block = 0; block < 40; ++block) {
            const std::uint8_t byte = pick(alphabet);
            // Each block repeats one byte and ends in one picked apart, so break characters come
            // both in runs and alone.
            std::vector<std::uint8_t> bytes(1 + random() % 12, byte);
            bytes.back() = pick(alphabet);
            store.AddBytes(bytes.data(), pick(attrs), static_cast<std::int32_t>(bytes.size()), 0, 0);
        }
        for (int edit = 0; edit < 300; ++edit) {
            const std::int32_t count = store.GetCount();
            // at ranges over 0 to count inclusive, so inserts can land at the end. A delete there
            // removes no bytes and must still succeed, and a set there is skipped.
            const std::int32_t at = static_cast<std::int32_t>(random() % (count + 1));
            const std::uint8_t byte = pick(alphabet);
            std::string what;
            switch (random() % 4) {
            case 0: {
                std::vector<std::uint8_t> bytes(1 + random() % 4, byte);
                std::vector<DataAttr> attributes(bytes.size());
                for (auto& a : attributes)
                    a = pick(attrs);
                ASSERT_TRUE(store.InsertBytesWithAttrs(at, bytes.data(), attributes.data(),
                                                       static_cast<std::int32_t>(bytes.size())));
                what = "insert";
                break;
            }
            case 1:
                ASSERT_TRUE(store.InsertBytes(at, &byte, pick(attrs), 1));
                what = "insert one";
                break;
            case 2: {
                // A delete near the end is cut to the bytes left: at count - 2 it removes at most
                // 2.
                const std::int32_t n = std::min<std::int32_t>(count - at, 1 + random() % 5);
                ASSERT_TRUE(store.DeleteBytes(at, n));
                what = "delete";
                break;
            }
            default:
                if (at < count) {
                    ASSERT_TRUE(store.SetByte(at, byte));
                }
                what = "set";
                break;
            }
            // The expected rows read the whole store after the edit from its first byte, as a
            // rebuild would.
            const std::vector<std::int32_t> expected = ReferenceRows(Stored(store), rules);
            ASSERT_EQ(Rows(store), expected) << what << " at " << at << ", edit " << edit;
            if (edit % 50 == 49) {
                // An append after the edit breaks as after a rebuild.
                const std::uint8_t more[] = {'x', 13, 'A'};
                // The three bytes hold 13 and 'A', two of the break characters, so a break can
                // fall inside the appended block.
                const DataAttr attribute = pick(attrs);
                store.AddBytes(more, attribute, 3, 0, 0);
                ASSERT_EQ(Rows(store), ReferenceRows(Stored(store), rules)) << "append after " << what;
            }
        }
    });
}
