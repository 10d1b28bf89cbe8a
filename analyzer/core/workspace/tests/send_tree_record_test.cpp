/*
 * Checks the binary records that describe a send tree: writing with AppendChildRecords,
 * ChildRecordsSize, GroupItemBlock and SerializeItem, and reading with ReadRecords and
 * RecordErrorText. The fixture owns a root item and the store options that every new item and
 * every read uses. Tests build a small tree, write it, and then compare either the exact bytes or
 * the Listing of what was read back. In the expected bytes a record is a kind byte, a 4-byte
 * little-endian id, a 4-byte parent id, a 4-byte name length and the name; a message adds a 4-byte
 * data length and its data.
 */
#include "analyzer/workspace/send_tree_record.h"

#include "../../document/tests/fixed_store_options.h"
#include "send_tree_listing.h"

#include <gtest/gtest.h>

namespace analyzer {
namespace {

using testing_listing::Listing;

// Each byte becomes two upper-case hexadecimal digits and a space, so expected output can be
// written as readable text; pair holds those three characters and the terminator.
std::string Hex(const std::string& bytes)
{
    std::string out;
    char pair[4];
    for (unsigned char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02X ", c);
        out += pair;
    }
    // Drops the space after the last byte; an empty input gives an empty string.
    if (!out.empty())
        out.pop_back();
    return out;
}

// Each value is narrowed to char, so 0xFF lands as the byte FF and the damaged-record cases can
// spell large counts.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

class Records : public ::testing::Test {
protected:
    // The root gets a file-like name so that it shows up when the root itself is written as a
    // group.
    Records()
    {
        root_.kind = SendTreeKind::Root;
        root_.name = "line.trz";
    }

    // Returns the new item so that a caller can nest further items below it.
    SendTreeItem& Message(SendTreeItem& parent, const std::string& name, const std::string& data)
    {
        SendTreeItem& item = AppendItem(parent, SendTreeKind::Message, name, options_);
        item.object->Append(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
        return item;
    }

    // Reads without progress, into whatever item the test passes as the default parent.
    RecordReadResult Read(const std::string& bytes, SendTreeItem& into)
    {
        return ReadRecords(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), into, options_);
    }

    FixedStoreOptions options_;
    SendTreeItem root_;
};

TEST_F(Records, AGroupAndItsMessageAreWrittenFieldByFieldWithTheirIds)
{
    SendTreeItem& group = AppendItem(root_, SendTreeKind::Group, "G", options_);
    Message(group, "M", "AB");
    std::string out;
    // Group G gets id 2 with the root's id 1 as parent, then message M gets id 3 with parent 2 and
    // carries the two bytes "AB".
    ASSERT_TRUE(AppendChildRecords(out, root_));
    EXPECT_EQ(Hex(out), "01 02 00 00 00 01 00 00 00 01 00 00 00 47 "
                        "02 03 00 00 00 02 00 00 00 01 00 00 00 4D 02 00 00 00 41 42");
    // The precomputed size must match what was written, because the save uses it to reserve the
    // buffer and to size its progress.
    EXPECT_EQ(ChildRecordsSize(root_), out.size());
}

TEST_F(Records, NamesTravelInWindows1252)
{
    Message(root_, "Preço", "");
    std::string out;
    AppendChildRecords(out, root_);
    // Offset 9 skips the kind and both ids. The name length reads 5 because "ç" becomes the single
    // byte E7, where UTF-8 needs two, and reading back turns it into UTF-8 again.
    EXPECT_EQ(Hex(out.substr(9, 4 + 5)), "05 00 00 00 50 72 65 E7 6F");
    EXPECT_EQ(ChildRecordsSize(root_), out.size());

    SendTreeItem back;
    ASSERT_TRUE(Read(out, back).ok());
    EXPECT_EQ(back.children.at(0)->name, "Preço");
}

TEST_F(Records, TheRootCutAsAGroupHasParentZeroAndItsChildrenFollow)
{
    Message(root_, "M", "");
    // The block opens with the length of what follows, 0x27 = 39: 21 bytes for the root written as
    // group "line.trz" with id 1 and parent 0, and 18 bytes for the message with an empty data
    // length.
    const std::string block = GroupItemBlock(root_);
    EXPECT_EQ(Hex(block), "27 00 00 00 "
                          "01 01 00 00 00 00 00 00 00 08 00 00 00 6C 69 6E 65 2E 74 72 7A "
                          "02 02 00 00 00 01 00 00 00 01 00 00 00 4D 00 00 00 00");
}

TEST_F(Records, ACopiedGroupPastesBelowTheTargetWithItsLastEmptyMessage)
{
    SendTreeItem& group = AppendItem(root_, SendTreeKind::Group, "Requests", options_);
    Message(group, "Poll", "\x01\x03");
    SendTreeItem& inner = AppendItem(group, SendTreeKind::Group, "inner", options_);
    Message(inner, "last", "");

    SendTreeItem target;
    target.kind = SendTreeKind::Group;
    // In the listing, inner comes before Poll because read items are sorted without case, and the
    // empty message "last" still comes through. The offset equal to the size means every byte was
    // used.
    const std::string records = SerializeItem(group);
    const RecordReadResult result = Read(records, target);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.offset, records.size());
    EXPECT_EQ(Listing(target), "1\tG\tRequests\t\n"
                               "2\tG\tinner\t\n"
                               "3\tM\tlast\t\n"
                               "2\tM\tPoll\t01 03\n");
}

TEST_F(Records, ReadItemsGoBelowTheirParentsOrTheDefaultAndAreSorted)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* listing;
    } cases[] = {
        {"unknown parent id: the default parent",
         Bytes({2, 5, 0, 0, 0, 9, 9, 0, 0, 1, 0, 0, 0, 'm', 0, 0, 0, 0}), "1\tM\tm\t\n"},
        {"known parent id: below that item",
         Bytes({1, 5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'g', 2, 6, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 'm', 1, 0, 0, 0,
                'x'}),
         "1\tG\tg\t\n2\tM\tm\t78\n"},
        {"a parent id of a message: beside it",
         Bytes({2, 5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'b', 0, 0, 0, 0, 2, 6, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 'a',
                0, 0, 0, 0}),
         "1\tM\ta\t\n1\tM\tb\t\n"},
        {"sorted without case, equal names in their order",
         Bytes({1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'b', 1, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'A', 1, 3, 0, 0,
                0, 0, 0, 0, 0, 1, 0, 0, 0, 'a'}),
         "1\tG\tA\t\n1\tG\ta\t\n1\tG\tb\t\n"},
        {"empty names: the default names",
         Bytes({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         "1\tG\tNew Group\t\n1\tM\tNew Message\t\n"},
    };
    // Each case reads into a fresh group, so the listing shows only what that case's bytes made.
    // In the first case the parent id is one that no earlier record gave.
    for (const auto& c : cases) {
        SendTreeItem target;
        target.kind = SendTreeKind::Group;
        EXPECT_TRUE(Read(c.bytes, target).ok()) << c.name;
        EXPECT_EQ(Listing(target), c.listing) << c.name;
    }
}

TEST_F(Records, DamagedRecordsStopTheReadingAndKeepWhatCameBefore)
{
    // A message "a" with id 1, parent 0 and the data byte 'x', followed by a tail that is damaged
    // in one field.
    const std::string good = Bytes({2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'a', 1, 0, 0, 0, 'x'});
    const struct {
        const char* name;
        std::string tail;
        RecordError error;
    } cases[] = {
        {"unknown kind", Bytes({3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), RecordError::BadKind},
        {"cut in the ids", Bytes({1, 2, 0, 0, 0, 0}), RecordError::CutShort},
        {"name longer than the block", Bytes({1, 2, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 'a', 'b'}),
         RecordError::CutShort},
        {"name length past every bound", Bytes({1, 2, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
         RecordError::NameTooLong},
        {"cut in the data length", Bytes({2, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'b', 1, 0}), RecordError::CutShort},
        {"data count past the end", Bytes({2, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'b', 0xFF, 0xFF, 0xFF, 0x7F, 'y'}),
         RecordError::CutShort},
        {"data count above any store", Bytes({2, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'b', 0xFF, 0xFF, 0xFF, 0xFF}),
         RecordError::CutShort},
    };
    // A name length of 9 with two bytes left is only cut short, while 0xFFFFFFFF exceeds the name
    // bound itself. A data count is reported as CutShort at either size.
    for (const auto& c : cases) {
        SendTreeItem target;
        target.kind = SendTreeKind::Group;
        const RecordReadResult result = Read(good + c.tail, target);
        EXPECT_EQ(result.error, c.error) << c.name;
        // The offset stays at the start of the damaged record, and the item read before it
        // survives.
        EXPECT_EQ(result.offset, good.size()) << c.name;
        EXPECT_EQ(Listing(target), "1\tM\ta\t78\n") << c.name;
        EXPECT_FALSE(RecordErrorText(result).empty()) << c.name;
    }
}

TEST_F(Records, NothingToReadIsARead)
{
    SendTreeItem target;
    // An empty input counts as a successful read and adds nothing.
    EXPECT_TRUE(Read("", target).ok());
    EXPECT_TRUE(target.children.empty());
}

}  // namespace
}  // namespace analyzer
