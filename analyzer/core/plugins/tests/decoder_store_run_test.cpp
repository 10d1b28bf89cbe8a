/*
 * Tests that RunFilters chains the decoder plug-ins named in the slots over a range of the source
 * store and writes the result into the target store. SetUp loads the four bytes "abcd" with one
 * attribute each. run passes the catalog scanned from the fake program folder, the four slot names
 * and the range. Contents reads the target back as text, so each expected string includes the
 * characters the Alpha plug-in appends.
 */
#include <gtest/gtest.h>

#include "analyzer/plugins/decoder_store_run.h"

namespace trz::plugins {
namespace {

// The stores get no row rules and a size limit that the third test lowers after the stores are
// built, and it expects the target to keep to it.
struct Options : analyzer::StoreOptions {
    analyzer::RowRules GetRowRules() const override { return {}; }
    int32_t GetMaxDocumentSize() const override { return maxSize; }
    int32_t maxSize = 1000;
};

std::string Contents(const analyzer::CCommData& store)
{
    // The string is sized to the store's count first so CopyData can write straight into its
    // buffer.
    std::string text(size_t(store.GetCount()), '\0');
    store.CopyData(0, reinterpret_cast<uint8_t*>(text.data()), store.GetCount());
    return text;
}

class DecoderStoreRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const uint8_t bytes[] = {'a', 'b', 'c', 'd'};
        // There is one attribute per byte, and the count of 4 passed to LoadBytes covers both
        // arrays.
        const analyzer::DataAttr attrs[] = {1, 0, 0, 1};
        source_.LoadBytes(bytes, attrs, 4);
    }
    StoreRunResult run(const std::array<std::string, kDecoderSlots>& slots, int32_t start, int32_t end)
    {
        return RunFilters(catalog_, FAKE_PROGRAM_DIR, slots, source_, target_, start, end, 1, "doc", progress_);
    }

    // Members are built in declaration order, so options_ exists before the two stores that take
    // it.
    FilterCatalog catalog_ = ScanFilterPlugins(FAKE_PROGRAM_DIR);
    NoProgress progress_;
    Options options_;
    analyzer::CCommData source_{false, options_};
    analyzer::CCommData target_{true, options_};
};

TEST_F(DecoderStoreRun, SelectionGoesThroughIntoTheTarget)
{
    // A start of 3 after an end of 1 is the inverted range that the assertion below describes.
    const auto r = run({"Alpha", "None", "None", "None"}, 3, 1);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Contents(target_), "abcda1");  // an inverted range counts as none: everything
    // Emptying the target means the second run's output is compared on its own.
    target_.RemoveAll();
    ASSERT_TRUE(run({"Alpha", "None", "None", "None"}, 1, 3).ok);
    // The range 1 to 3 takes "bc": byte 1 up to but not including byte 3, followed by Alpha's
    // appended text.
    EXPECT_EQ(Contents(target_), "bca1");
}

TEST_F(DecoderStoreRun, FailedRunLeavesTheTargetEmpty)
{
    // A failure anywhere in the chain must leave nothing at all in the target.
    const auto r = run({"Alpha", "Failing", "None", "None"}, 0, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(target_.GetCount(), 0);
}

TEST_F(DecoderStoreRun, LimitedTargetKeepsWhatItsLimitAllows)
{
    // With a limit of 3, the expected target holds only "abc".
    options_.maxSize = 3;
    ASSERT_TRUE(run({"Alpha", "None", "None", "None"}, 0, 0).ok);
    EXPECT_EQ(Contents(target_), "abc");
}

}  // namespace
}  // namespace trz::plugins
