/*
 * Registering a format name gives one id of at least 0xC000 per name, whatever its letter case.
 * The first spelling is kept as the name. An empty name registers as 0, and an unknown id has an
 * empty name.
 */
#include "platform/mfc/clipboard_formats.h"

#include <gtest/gtest.h>

namespace platform::mfc {
namespace {

TEST(ClipboardFormats, OneIdPerNameWhateverItsCase)
{
    const auto hex = RegisterClipboardFormat("CF_TRZ_HEX_DATA");
    const auto item = RegisterClipboardFormat("CF_TRZ_DATA_ITEM");
    EXPECT_GE(hex, 0xC000u);
    EXPECT_NE(hex, item);
    EXPECT_EQ(RegisterClipboardFormat("cf_trz_hex_data"), hex);
    EXPECT_EQ(ClipboardFormatName(hex), "CF_TRZ_HEX_DATA");
    EXPECT_EQ(ClipboardMimeType(item), "application/x-trz-CF_TRZ_DATA_ITEM");
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_EQ(ClipboardFormatName(1), "");
}

}  // namespace
}  // namespace platform::mfc
