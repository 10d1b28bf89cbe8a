/*
 * Checks the hex data block format. BuildHexDataBlock writes a 4-byte little-endian count, then
 * the data bytes, then one attribute per byte when attributes are given. ReadHexDataBlock fills a
 * HexDataView from such a block only when the block is large enough for its count.
 * BytesToClipboardText renders bytes either as spaced upper-case hex or in a second form; both end
 * with a newline. The reading test runs a table of whole, short and malformed blocks and checks
 * that a refused block leaves the view untouched.
 */
#include "analyzer/common/hex_data_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace analyzer;

namespace {

// Builds a string byte by byte from ints, so a list can hold zero bytes and values above 0x7F;
// each value is narrowed to char.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

}  // namespace

TEST(HexDataBlock, CountDataAndAttributesLittleEndian)
{
    const std::uint8_t data[] = {0x00, 0x41};
    const DataAttr attributes[] = {ATTR_SENT, 0};
    EXPECT_EQ(BuildHexDataBlock(data, attributes, 2), Bytes({2, 0, 0, 0, 0x00, 0x41, ATTR_SENT, 0}));
    EXPECT_EQ(BuildHexDataBlock(data, nullptr, 2), Bytes({2, 0, 0, 0, 0x00, 0x41}));
    EXPECT_EQ(BuildHexDataBlock(nullptr, nullptr, 0), Bytes({0, 0, 0, 0}));
    // A count of 0x10203 makes all four count bytes differ, so little-endian order shows up as 03
    // 02 01 00.
    std::vector<std::uint8_t> many(0x10203, 7);
    EXPECT_EQ(BuildHexDataBlock(many.data(), nullptr, 0x10203).substr(0, 4), Bytes({3, 2, 1, 0}));
}

// Every block is measured against its own size before it is read.
TEST(HexDataBlock, ReadsWhatTheBlockHoldsAndRefusesWhatItCannotHold)
{
    // One row per block: whether it is accepted, the data the view should show, and whether the
    // view gets an attributes pointer.
    struct Case {
        const char* what;
        std::string block;
        bool accepted;
        std::string data;
        bool attributes;
    };
    // Attributes count only when all of them are present, so one attribute out of two leaves the
    // view without them, while bytes past the attributes are ignored. A count beyond the block, or
    // a negative count, is refused.
    const Case cases[] = {
        {"whole block", Bytes({2, 0, 0, 0, 'A', 'B', 1, 0}), true, "AB", true},
        {"count and data only", Bytes({2, 0, 0, 0, 'A', 'B'}), true, "AB", false},
        {"some attributes only", Bytes({2, 0, 0, 0, 'A', 'B', 1}), true, "AB", false},
        {"more than the attributes", Bytes({1, 0, 0, 0, 'A', 1, 'x', 'y'}), true, "A", true},
        {"empty count", Bytes({0, 0, 0, 0}), true, "", true},
        {"count larger than the block", Bytes({3, 0, 0, 0, 'A', 'B'}), false, "", false},
        {"count far larger than the block", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'A'}), false, "", false},
        {"negative count", Bytes({0xFE, 0xFF, 0xFF, 0xFF, 'A', 'B', 'C', 'D'}), false, "", false},
        {"shorter than the count", Bytes({2, 0, 0}), false, "", false},
        {"nothing", "", false, "", false},
    };
    for (const Case& c : cases) {
        // A copy of exactly the block's size, so that a read past its end
        // is caught by the address sanitizer.
        std::vector<std::uint8_t> block(c.block.begin(), c.block.end());
        HexDataView view;
        // -7 marks the view, so a refused read that still wrote to it fails the check below.
        view.count = -7;
        // An empty block goes in as a null pointer with size 0, which is the "nothing" case.
        const bool accepted = ReadHexDataBlock(block.empty() ? nullptr : block.data(), block.size(), view);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        if (!accepted) {
            EXPECT_EQ(view.count, -7) << c.what << ": refused, untouched";
            continue;
        }
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.data), static_cast<std::size_t>(view.count)), c.data)
            << c.what;
        EXPECT_EQ(view.attributes != nullptr, c.attributes) << c.what;
    }
    // Two different attributes show that they are read in order, one per data byte.
    HexDataView view;
    const std::string block = Bytes({2, 0, 0, 0, 'A', 'B', ATTR_SENT, ATTR_INFO});
    ASSERT_TRUE(ReadHexDataBlock(block.data(), block.size(), view));
    EXPECT_EQ(view.attributes[0], ATTR_SENT);
    EXPECT_EQ(view.attributes[1], ATTR_INFO);
}

TEST(HexDataBlock, ClipboardTextInBothForms)
{
    const std::uint8_t bytes[] = {0x00, 0x41, 0xFF};
    // The hex form puts a space after each byte and ends with a newline; with no bytes, only the
    // newline is left.
    EXPECT_EQ(BytesToClipboardText(bytes, 2, true), "00 41 \n");
    EXPECT_EQ(BytesToClipboardText(bytes, 2, false), Bytes({0x01, 0x41, 0x0A}));
    EXPECT_EQ(BytesToClipboardText(bytes, 3, true), "00 41 FF \n");
    EXPECT_EQ(BytesToClipboardText(bytes, 0, true), "\n");
    EXPECT_EQ(BytesToClipboardText(bytes, 0, false), "\n");
}
