// What every inline plug-in owes the host, checked against each of them:
// the built ones in the program's filters folder and the stand-in.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <set>

#include "analyzer/plugins/inline_filter_host.h"
#include "testing/scoped_env.h"

namespace trz::plugins {
namespace {

// One plug-in under test: the folder scanned as the program folder, its file under filters/, and
// the name the catalog must list.
struct Plugin {
    const char* dir;
    const char* file;
    const char* name;
};

// Lets gtest print a parameter as its file name in failure messages.
std::ostream& operator<<(std::ostream& out, const Plugin& plugin) { return out << plugin.file; }

// Unlike the host test's fake, the document always accepts, and line collects sends only while
// connected.
struct Target : InlineFilterTarget {
    bool connected = true;
    std::string line, document;
    bool QueueTransmitData(const uint8_t* data, uint32_t length) override
    {
        if (connected)
            line.append(reinterpret_cast<const char*>(data), length);
        return connected;
    }
    bool AddInlineFilterData(const uint8_t* data, uint32_t length, uint32_t, uint32_t, uint32_t) override
    {
        document.append(reinterpret_cast<const char*>(data), length);
        return true;
    }
};

class InlinePluginContract : public ::testing::TestWithParam<Plugin> {
protected:
    testing_support::TempDir dir;
    platform::settings::Store store{dir.path()};
    FilterCatalog catalog = ScanFilterPlugins(GetParam().dir);
    Target target;
    std::unique_ptr<InlineFilterHost> host = std::make_unique<InlineFilterHost>(
        catalog, GetParam().dir, [this] { return store.Create(platform::settings::Hive::CurrentUser, "Software\\T\\TRZ"); });

    // The target is set before each test and cleared only after the host is destroyed, so
    // callbacks made during load and unload find it.
    void SetUp() override { InlineFilterHost::SetTarget(&target); }
    void TearDown() override
    {
        host.reset();
        InlineFilterHost::SetTarget(nullptr);
    }
    std::string Path() const { return std::string(GetParam().dir) + "/filters/" + GetParam().file; }
};

TEST_P(InlinePluginContract, IsListedAsAnInlineFilterAndExportsOnlyItsNineEntryPoints)
{
    EXPECT_NE(std::find(catalog.inlineNames.begin(), catalog.inlineNames.end(), GetParam().name),
              catalog.inlineNames.end());
    const std::set<std::string> expected{"GetInterfaceVersion", "GetUIName",        "Init",
                                         "TrzToDllSendData",    "TrzToDllReciveData", "TrzToDllMonitorData",
                                         "Properties",          "PreTranslateMessage", "OnIdle"};
    // Lists the library's defined dynamic symbols, so any extra export or any missing one makes
    // the sets differ.
    FILE* pipe = popen(("nm -D --defined-only '" + Path() + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], type[8], name[256];
        // Lines that do not parse as an address, a type and a name are skipped.
        if (std::sscanf(line, "%63s %7s %255s", address, type, name) == 3)
            names.insert(name);
    }
    // A failing nm is reported as a failure of its own.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(names, expected);
}

TEST_P(InlinePluginContract, InitRefusesMissingCallbacks)
{
    // The key outlives the library, whose unloading may write through it.
    auto key = store.Create(platform::settings::Hive::CurrentUser, "Software\\T\\TRZ\\Loose").value();
    FilterLibrary library(Path());
    // Init is called directly, without the host, so that both callbacks can be null.
    const auto init = library.symbol<decltype(&Init)>("Init");
    ASSERT_NE(init, nullptr);
    const InlineFilterCallbacks none{nullptr, nullptr};
    EXPECT_FALSE(init(&key, &none));
}

TEST_P(InlinePluginContract, TakesPartInTheLineAndWritesItsSettingsAtUnload)
{
    ASSERT_TRUE(host->LoadInlineFilter(GetParam().name));
    const std::string message = "user's own bytes";
    // The plug-in must hand the user's bytes to the line unchanged, and the target records exactly
    // what reaches it.
    host->TrzToDllSendData(reinterpret_cast<const uint8_t*>(message.data()), uint32_t(message.size()));
    EXPECT_EQ(target.line, message);
    // Whatever the line brings, however cut, is taken.
    for (const std::string& block : {std::string("\x02\x30\x31", 3), std::string(700, '\xFF'), std::string(1, '\0')})
        host->TrzToDllReciveData(reinterpret_cast<const uint8_t*>(block.data()), uint32_t(block.size()));
    // A null pointer with zero length must also be accepted.
    host->TrzToDllReciveData(nullptr, 0);
    // Refused by the host when not connected: the plug-in goes on.
    target.connected = false;
    host->TrzToDllSendData(reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_TRUE(host->ShowInlineFilterProperties(GetParam().name));
    EXPECT_TRUE(host->ShowInlineFilterProperties(GetParam().name));
    // With no more idle time wanted, the plug-in's OnIdle runs and the host answers false.
    EXPECT_FALSE(host->OnIdle(false));
    platform::mfc::Message keyDown{0x0100, 'A', 0};
    // A key-down for 'A' outside terminal mode, with no framework function given.
    host->PreTranslateMessage(keyDown, false, {});
    // After unloading, the plug-in's key under InlineFilters, named by InlineFilterKeyName, must
    // hold at least one value written at unload.
    host->UnloadInlineFilter();
    auto key = store.Open(platform::settings::Hive::CurrentUser,
                          "Software\\T\\TRZ\\InlineFilters\\" + InlineFilterKeyName(GetParam().name));
    ASSERT_TRUE(key.ok());
    EXPECT_FALSE(key->ValueNames().value().empty());
}

INSTANTIATE_TEST_SUITE_P(Each, InlinePluginContract,
                         ::testing::Values(Plugin{FAKE_INLINE_DIR, "first.so", "First"},
                                           Plugin{TRZ_PROGRAM_DIR, "modbusrtuslave.so", "Modbus RTU Slave"},
                                           Plugin{TRZ_PROGRAM_DIR, "comlislave.so", "Comli Slave/Decoder/Master"}),
                         [](const auto& info) {
                             // Test names are the file name up to its first dot, so "first.so"
                             // gives "first".
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace trz::plugins
