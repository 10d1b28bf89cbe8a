/*
 * Checks how COptionsStoreOptions derives the row width of a CCommData store from the display
 * options and the shared app state, and that it reads both on each call, so edits reach a store
 * already built.
 */
#include "analyzer/document/comm_data.h"
#include "analyzer/app/options_store_options.h"

#include <gtest/gtest.h>

using namespace analyzer;

TEST(OptionsStoreOptions, RowWidthFromTheDisplayOptions)
{
    const struct {
        int displayWidth; const char* bytesPerRow; int automatic; int width;
    } cases[] = {
        {1, "10", 16, 10}, {1, "1", 16, 1}, {0, "10", 16, 16}, {0, "10", 40, 40},
        {1, "0", 16, 0}, {1, "", 16, 0}, {1, "ab", 16, 0}, {1, "-4", 16, 0}, {1, " 8", 16, 0},
        {1, "99999999999", 16, 0}, {0, "10", 0, 0}, {0, "10", -3, 0},
    };
    for (const auto& c : cases) {
        SharedAppState app;
        app.automaticRowWidth = c.automatic;
        COptions options{OptionsEnvironment{}};
        options.SetValue(OPTION_DISPLAY_WIDTH, c.displayWidth);
        options.SetValueText(OPTION_NUMBER_OF_BYTES_ROW, c.bytesPerRow);
        const COptionsStoreOptions storeOptions(options, app);
        EXPECT_EQ(storeOptions.GetRowRules().width, c.width) << '"' << c.bytesPerRow << '"' << c.automatic;
    }
}

TEST(OptionsStoreOptions, UnreadableWidthGivesNoEmptyRowsAndChangesApplyAtOnce)
{
    SharedAppState app;
    app.maxDocumentSize = 6;
    COptions options{OptionsEnvironment{}};
    options.SetValue(OPTION_DISPLAY_WIDTH, 1);
    options.SetValueText(OPTION_NUMBER_OF_BYTES_ROW, "x");
    options.SetValue(OPTION_BREAK, 1);
    options.SetValue(OPTION_CHARACTER, ';');
    const COptionsStoreOptions storeOptions(options, app);
    CCommData store(true, storeOptions);
    const std::uint8_t bytes[] = {'a', 'b', ';', 'c', 'd', 'e', 'f'};
    // Seven bytes meet a maximum of 6, so the store takes six and returns false; with width 0,
    // rows break only after ';', giving "ab;" and "cde".
    EXPECT_FALSE(store.AddBytes(bytes, 0, 7, 0, 0));
    EXPECT_EQ(store.GetCount(), 6);
    EXPECT_EQ(store.GetRowCount(), 2);
    EXPECT_EQ(store.GetRowLength(1), 3);

    options.SetValueText(OPTION_NUMBER_OF_BYTES_ROW, "2");
    store.RebuildRows();
    EXPECT_EQ(store.GetRowCount(), 4);  // "ab", ";", "cd", "e"
    app.maxDocumentSize = 7;
    EXPECT_TRUE(store.AddByte('g', 0, 0, 0));
}
