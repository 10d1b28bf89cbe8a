/*
 * Runs the options against a real settings store in a temporary directory, and the serial probe
 * against a pseudo-terminal. One test writes values, ends the options' lifetime, then looks in the
 * store's text file for each value and its type before reopening the store to read them back.
 * Another checks which stored values are ignored. The probe test maps COM numbers to device paths
 * through environment variables.
 */
#include "analyzer/options/options.h"
#include "analyzer/options/serial_port_probe.h"
#include "analyzer/options/settings_options_storage.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <memory>

using namespace analyzer;
using platform::settings::Hive;
using platform::settings::Store;

namespace {

class OptionsSettingsFileTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;

    // Only storage is set, and ports, filters and callbacks are left unset, so port and plug-in
    // lists come out empty.
    std::unique_ptr<COptions> Make(OptionsStorage& storage)
    {
        OptionsEnvironment env;
        env.storage = &storage;
        return std::make_unique<COptions>(std::move(env));
    }
};

}  // namespace

TEST_F(OptionsSettingsFileTest, RoundTripKeepsValueTypes)
{
    {
        // The inner scope destroys the options and the store before the file is read.
        Store store(dir.path());
        SettingsOptionsStorage storage(store);
        auto options = Make(storage);
        options->SetValueText(OPTION_SPEED, "57600");
        options->SetValueText(OPTION_NUMBER_OF_BYTES_ROW, "32");
        options->SetValueText(OPTION_IP_ADDRESS, "192.168.1.20");
        options->SetValue(OPTION_XON_CHAR, 0x11);
    }
    const std::string file = testing_support::readFile(dir.file("user.reg"));
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\TRZ\\TRZ\\Settings]"), std::string::npos) << file;
    // Speed is saved as its choice index, so 57600 appears as dword 0000000b (index 11). Bytes per
    // row is saved as text.
    EXPECT_NE(file.find("\"Speed\"=dword:0000000b"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Number of bytes/row\"=\"32\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"IP address\"=\"192.168.1.20\""), std::string::npos) << file;
    // Headings and untouched plug-in choices are written too, as zero and as empty text.
    EXPECT_NE(file.find("\"Port parameters\"=dword:00000000"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Filter1\"=\"\""), std::string::npos) << file;

    Store store(dir.path());
    SettingsOptionsStorage storage(store);
    auto options = Make(storage);
    EXPECT_EQ(options->GetBaudRate(), 57600u);
    EXPECT_EQ(options->GetValueText(OPTION_NUMBER_OF_BYTES_ROW), "32");
    EXPECT_EQ(options->GetValueText(OPTION_IP_ADDRESS), "192.168.1.20");
    EXPECT_EQ(options->GetValue(OPTION_XON_CHAR), 0x11);
}

TEST_F(OptionsSettingsFileTest, AbsentMinusOneAndMistypedValuesKeepDefaults)
{
    Store store(dir.path());
    auto key = store.Create(Hive::CurrentUser, SettingsOptionsStorage::kKeyPath);
    ASSERT_TRUE(key.ok());
    // -1 from the store counts as absent, so Autoscroll keeps its default of 1.
    key->SetDword("Autoscroll", 0xFFFFFFFFu);
    // A text under an integer option's name and an integer under a text option's name are both
    // ignored. Speed keeps index 6 (9600) and the font keeps its default.
    key->SetString("Speed", "3");
    key->SetDword("Font", 7);
    // An out-of-range parity index is kept as stored, but GetParity turns it into 0.
    key->SetDword("Parity", 9);
    SettingsOptionsStorage storage(store);
    auto options = std::unique_ptr<COptions>(Make(storage));
    EXPECT_EQ(options->GetValue(OPTION_AUTOSCROLL), 1);
    EXPECT_EQ(options->GetValue(OPTION_SPEED), 6);
    EXPECT_EQ(options->GetValueText(OPTION_FONT), "TRZ Large, 12");
    EXPECT_EQ(options->GetValue(OPTION_PARITY), 9);
    EXPECT_EQ(options->GetParity(), 0);
}

TEST(SerialPortProbe, OffersPortsThatOpenThroughTheComMap)
{
    testing_support::PtyPair pair;
    ASSERT_TRUE(pair.ok());
    testing_support::TempDir dir;
    testing_support::ScopedEnv config("TRZ_CONFIG_DIR", dir.path());
    // COM7 maps to one end of the pair, which opens, and COM8 maps to a path that does not exist,
    // which fails.
    testing_support::ScopedEnv present("TRZ_COM7", pair.a());
    testing_support::ScopedEnv absent("TRZ_COM8", dir.file("no-such-device"));
    SerialPortProbe probe;
    EXPECT_TRUE(probe.CanOpenSerialPort(7));
    EXPECT_FALSE(probe.CanOpenSerialPort(8));
}
