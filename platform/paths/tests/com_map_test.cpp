/*
 * Tests COM name parsing, the order of sources for a port's device, the listing of existing ports
 * and the failure text. The fixture sets TRZ_CONFIG_DIR inside a temporary folder, and the tests
 * add mappings under the ComMap key. Environment variables set with ScopedEnv hold for the scope
 * that declares them.
 */
#include "platform/paths/com_map.h"

#include "platform/settings/store.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace platform::paths;
using platform::settings::Hive;
using platform::settings::Key;
using platform::StatusCode;
using platform::settings::Store;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

class ComMapTest : public ::testing::Test {
protected:
    TempDir dir;
    // Members are built in declaration order, so dir exists before config names a path inside it.
    ScopedEnv config{"TRZ_CONFIG_DIR", dir.file("config")};

    Key comMap()
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        auto key = Store::Default().Create(Hive::LocalMachine, "Software\\TRZ\\ComMap");
        EXPECT_TRUE(key.ok()) << StatusText(key.status());
        return *key;
    }
};

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

TEST_F(ComMapTest, ComNamesAndTheirNumbers)
{
    struct Case { const char* name; int want; };
    const Case good[] = {{"COM1", 1}, {"com3", 3}, {"Com255", 255}, {"cOM10", 10}};
    for (const auto& c : good)
        EXPECT_EQ(ComPortNumber(c.name).value_or(0), c.want) << c.name;

    // Bad for different reasons: out of range, no number, another prefix, trailing text, a sign, a
    // leading zero, spaces, empty, a Linux path and a number too long.
    const char* bad[] = {"COM0", "COM256", "COM", "LPT1", "COM3x", "COM-1", "COM03", " COM3", "COM 3", "",
                         "/dev/ttyS0", "COM99999999999999999999"};
    for (const char* name : bad) {
        auto n = ComPortNumber(name);
        EXPECT_FALSE(n.ok()) << name;
        EXPECT_EQ(n.status().code(), StatusCode::InvalidName) << name;
        // The error text must quote the offending name.
        EXPECT_NE(StatusText(n.status()).find(std::string("\"") + name + "\""), std::string::npos) << StatusText(n.status());
        EXPECT_FALSE(ComDevicePath(name).ok()) << name;
    }
}

TEST_F(ComMapTest, EnvironmentThenSettingsThenTheUsualDevice)
{
    EXPECT_EQ(ComDevicePath("COM1").value_or(""), "/dev/ttyS0");
    EXPECT_EQ(ComDevicePath("com255").value_or(""), "/dev/ttyS254");

    // Written as "com3" but looked up as "COM3", so this relies on the store matching value names
    // regardless of case.
    ASSERT_TRUE(comMap().SetString("com3", "/dev/ttyUSB0").ok());
    EXPECT_EQ(ComDevicePath("COM3").value_or(""), "/dev/ttyUSB0");

    // The environment overrides the settings value for COM3 and leaves COM4 alone.
    ScopedEnv env("TRZ_COM3", "/tmp/pty-a");
    EXPECT_EQ(ComDevicePath("Com3").value_or(""), "/tmp/pty-a");
    EXPECT_EQ(ComDevicePath("COM4").value_or(""), "/dev/ttyS3");

    // A mapping that is not a string, or is empty, leaves the usual device.
    ASSERT_TRUE(comMap().SetDword("COM5", 7).ok());
    ASSERT_TRUE(comMap().SetString("COM6", "").ok());
    EXPECT_EQ(ComDevicePath("COM5").value_or(""), "/dev/ttyS4");
    EXPECT_EQ(ComDevicePath("COM6").value_or(""), "/dev/ttyS5");
}

TEST_F(ComMapTest, ListsMappedPortsWhoseDeviceExists)
{
    const std::string present = dir.file("present");
    writeFile(present, "");
    // COM200 can only be listed through its variable, since it lies above the probed range. COM7's
    // variable points at a missing file, so COM7 is left out even though it is probed.
    ScopedEnv high("TRZ_COM200", present);
    ScopedEnv gone("TRZ_COM7", dir.file("absent"));
    ASSERT_TRUE(comMap().SetString("COM40", present).ok());
    ASSERT_TRUE(comMap().SetString("COM41", dir.file("absent")).ok());
    ASSERT_TRUE(comMap().SetString("COM2", present).ok());

    const auto ports = ExistingComPorts();
    for (const char* name : {"COM2", "COM40", "COM200"})
        EXPECT_TRUE(contains(ports, name)) << name;
    for (const char* name : {"COM7", "COM41"})
        EXPECT_FALSE(contains(ports, name)) << name;
    // The unmapped ones are listed exactly when their device is there.
    for (int n = 1; n <= 32; ++n) {
        // Skipped because their mappings, not /dev/ttyS, decide whether they exist.
        if (n == 2 || n == 7)
            continue;
        struct stat st {};
        // This depends on which serial devices the test machine really has.
        const bool exists = ::stat(("/dev/ttyS" + std::to_string(n - 1)).c_str(), &st) == 0;
        EXPECT_EQ(contains(ports, "COM" + std::to_string(n)), exists) << n;
    }
    // Compared by number, because plain string order would put COM10 before COM2.
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end(), [](const std::string& a, const std::string& b) {
        return ComPortNumber(a).value_or(0) < ComPortNumber(b).value_or(0);
    }));
}

TEST(PortOpenFailureText, NamesPortDeviceAndReason)
{
    // Expects the name, then the device in parentheses, then the system's text for the error.
    EXPECT_EQ(PortOpenFailureText("COM3", "/dev/ttyS2", ENOENT),
              std::string("COM3 (/dev/ttyS2): ") + std::strerror(ENOENT));
    EXPECT_EQ(PortOpenFailureText("COM1", "/tmp/pty", EACCES),
              std::string("COM1 (/tmp/pty): ") + std::strerror(EACCES));
}
