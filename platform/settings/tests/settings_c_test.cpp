/*
 * Tests the C interface over a Key. Values set through TrzSettingsSetValue with a type code and a
 * byte buffer must come back through TrzSettingsQueryValue with the same type, size and bytes.
 * They must also be visible to the C++ Key. The not-found and buffer-too-small codes are checked,
 * as is the refusal of bad sizes, unknown types and a null key.
 */
#include "platform/settings/settings_c.h"

#include "platform/settings/store.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform::settings;
using testing_support::TempDir;

namespace {

class SettingsCTest : public ::testing::Test {
protected:
    TempDir dir;
    Store store{dir.path()};
    // Created in the member initialiser, so each test starts with an existing key in its own
    // temporary folder.
    Key key = store.Create(Hive::CurrentUser, "Software\\Test\\Plug").value();

    // Casts the data to bytes so that cases can pass strings and arrays alike.
    int32_t Set(const char* name, uint32_t type, const void* data, uint32_t size)
    {
        return TrzSettingsSetValue(&key, name, type, static_cast<const uint8_t*>(data), size);
    }
};

TEST_F(SettingsCTest, ValuesOfEachTypeComeBackWithTheirType)
{
    // The little-endian bytes of 0x12345678, as the C++ read at the end confirms.
    const uint8_t number[4] = {0x78, 0x56, 0x34, 0x12};
    const uint8_t binary[3] = {0, 0xFF, 7};
    // String sizes count the terminating zero, e.g. "17" is 3 bytes, and a read returns that same
    // size.
    struct Case {
        const char* name;
        uint32_t type;
        const void* data;
        uint32_t size;
        uint32_t readSize;
    } cases[] = {
        {"Station ID", TRZ_SETTINGS_STRING, "17", 3, 3},
        {"Empty", TRZ_SETTINGS_STRING, "", 1, 1},
        {"Number", TRZ_SETTINGS_DWORD, number, 4, 4},
        {"Blob", TRZ_SETTINGS_BINARY, binary, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Set(c.name, c.type, c.data, c.size), TRZ_SETTINGS_OK);
        uint8_t buffer[16] = {};
        uint32_t type = 0, size = sizeof buffer;
        ASSERT_EQ(TrzSettingsQueryValue(&key, c.name, &type, buffer, &size), TRZ_SETTINGS_OK);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.readSize);
        EXPECT_EQ(std::memcmp(buffer, c.data, c.readSize), 0);
    }
    EXPECT_EQ(key.QueryDword("Number").value(), 0x12345678u);
    EXPECT_EQ(key.QueryString("Station ID").value(), "17");
}

TEST_F(SettingsCTest, AMissingValueAndAShortBufferAreTold)
{
    uint8_t buffer[4];
    uint32_t type = 0, size = sizeof buffer;
    EXPECT_EQ(TrzSettingsQueryValue(&key, "Absent", &type, buffer, &size), TRZ_SETTINGS_NOT_FOUND);
    // Nine digits and their zero need 10 bytes, more than the 4-byte buffer, so the query answers
    // MORE_DATA and sets size to the 10 bytes needed.
    ASSERT_EQ(Set("Long", TRZ_SETTINGS_STRING, "123456789", 10), TRZ_SETTINGS_OK);
    size = sizeof buffer;
    EXPECT_EQ(TrzSettingsQueryValue(&key, "Long", &type, buffer, &size), TRZ_SETTINGS_MORE_DATA);
    EXPECT_EQ(size, 10u);
}

TEST_F(SettingsCTest, AStringIsCutAtItsZeroAndNeverReadPastItsSize)
{
    const char text[4] = {'a', 'b', 'c', 'd'};  // no zero inside the size
    // Size 3 with no zero inside stores the first three characters; the fourth byte is never read.
    ASSERT_EQ(Set("Cut", TRZ_SETTINGS_STRING, text, 3), TRZ_SETTINGS_OK);
    EXPECT_EQ(key.QueryString("Cut").value(), "abc");
    // A dword needs exactly 4 bytes, so 3 bytes fail; type 99 is no known type.
    EXPECT_EQ(Set("Odd", TRZ_SETTINGS_DWORD, text, 3), TRZ_SETTINGS_FAILED);
    EXPECT_EQ(Set("Odd", 99, text, 3), TRZ_SETTINGS_FAILED);
    EXPECT_EQ(TrzSettingsSetValue(nullptr, "x", TRZ_SETTINGS_STRING, nullptr, 0), TRZ_SETTINGS_FAILED);
}

}  // namespace
