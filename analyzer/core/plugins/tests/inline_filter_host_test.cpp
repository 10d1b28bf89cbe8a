#include "analyzer/plugins/inline_filter_host.h"

#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <vector>

using namespace trz::plugins;
using platform::settings::Hive;
using platform::settings::Key;
using platform::settings::Store;

namespace {

// Stands for the capture engine: connected or not, document full or not.
struct FakeTarget : InlineFilterTarget {
    // Clearing connected makes sends fail; setting documentFull makes shown data fail.
    bool connected = true;
    bool documentFull = false;
    std::vector<std::string> sent, shown;

    // When not connected it returns false without recording, so the host's send callback reports
    // the refusal.
    bool QueueTransmitData(const uint8_t* data, uint32_t length) override
    {
        if (!connected)
            return false;
        sent.emplace_back(reinterpret_cast<const char*>(data), length);
        return true;
    }
    bool AddInlineFilterData(const uint8_t* data, uint32_t length, uint32_t, uint32_t, uint32_t) override
    {
        if (documentFull)
            return false;
        shown.emplace_back(reinterpret_cast<const char*>(data), length);
        return true;
    }
};

class InlineFilterHostTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    Store store{dir.path()};
    FilterCatalog catalog = ScanFilterPlugins(FAKE_INLINE_DIR);
    FakeTarget target;
    // The host is declared after store, catalog and target, which MakeHost and its key lambda use.
    std::unique_ptr<InlineFilterHost> host = MakeHost();

    std::unique_ptr<InlineFilterHost> MakeHost()
    {
        auto made = std::make_unique<InlineFilterHost>(catalog, FAKE_INLINE_DIR,
                                                       [this] { return store.Create(Hive::CurrentUser, "Software\\Co\\TRZ"); });
        made->SetTarget(&target);
        return made;
    }
    std::string Stored(const std::string& plugin, const std::string& value)
    {
        // Each plug-in's settings sit in a subkey of InlineFilters that carries the plug-in's
        // name.
        auto key = store.Open(Hive::CurrentUser, "Software\\Co\\TRZ\\InlineFilters\\" + plugin);
        if (!key.ok())
            return "<no key>";
        auto text = key->QueryString(value);
        // The two markers tell a missing key apart from a missing value.
        return text.ok() ? *text : "<none>";
    }
    void TearDown() override
    {
        // The host goes first so the plug-in unloads while the target is still set; the static
        // target is then cleared so no later test reaches this fixture's target.
        host.reset();
        InlineFilterHost::SetTarget(nullptr);
    }
};

TEST_F(InlineFilterHostTest, BindsOnlyACompletePluginListedUnderTheName)
{
    struct Case {
        const char* name;
        bool bound;
    } cases[] = {
        {"None", false},
        {"Absent", false},
        {"Incomplete", false},  // no Properties
        {"First", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.shown.clear();
        EXPECT_EQ(host->LoadInlineFilter(c.name), c.bound);
        EXPECT_EQ(host->IsBound(), c.bound);
        EXPECT_EQ(host->BoundName(), c.bound ? c.name : "");
        // Only a bound plug-in runs Init, which it reports, so an empty list shows that no library
        // was initialised.
        EXPECT_EQ(target.shown, c.bound ? std::vector<std::string>{"Init"} : std::vector<std::string>{});
    }
}

TEST_F(InlineFilterHostTest, TheSameNameBindsOnceAndPropertiesAreAskedEachTime)
{
    // Properties binds the name first. The second call reuses the bound plug-in, so Init appears
    // once and Properties twice.
    EXPECT_TRUE(host->ShowInlineFilterProperties("First"));
    EXPECT_TRUE(host->ShowInlineFilterProperties("First"));
    EXPECT_EQ(target.shown, (std::vector<std::string>{"Init", "Properties", "Properties"}));
    // Asking for None fails and also leaves nothing bound.
    EXPECT_FALSE(host->ShowInlineFilterProperties("None"));
    EXPECT_FALSE(host->IsBound());
}

TEST_F(InlineFilterHostTest, AnotherNameUnloadsTheFirstWhichWritesItsSettings)
{
    ASSERT_TRUE(host->LoadInlineFilter("First"));
    // First writes "Last" only in its unload destructor, so nothing is stored while it is loaded.
    EXPECT_EQ(Stored("First", "Last"), "<none>");
    ASSERT_TRUE(host->LoadInlineFilter("Second"));
    // Loading another name unloaded First, whose destructor counted one Init.
    EXPECT_EQ(Stored("First", "Last"), "unloaded after 1 Init");
    EXPECT_EQ(Stored("Second", "Last"), "<none>");
    // Destroying the host also unloads the bound plug-in.
    host.reset();
    EXPECT_EQ(Stored("Second", "Last"), "unloaded after 1 Init");
}

TEST_F(InlineFilterHostTest, WithoutTheApplicationKeyNothingIsBound)
{
    // The key function fails, so the host must neither load the plug-in nor call its Init.
    InlineFilterHost keyless(catalog, FAKE_INLINE_DIR, [] { return platform::Result<Key>(platform::Status::NotOpen()); });
    keyless.SetTarget(&target);
    EXPECT_FALSE(keyless.LoadInlineFilter("First"));
    EXPECT_FALSE(keyless.IsBound());
    EXPECT_TRUE(target.shown.empty());
    // SetTarget is static and shared by every host; this call points it back at the fixture's
    // target.
    host->SetTarget(&target);
}

TEST_F(InlineFilterHostTest, TheEngineCallSitesReachThePluginAndItsCallbacksTheEngine)
{
    ASSERT_TRUE(host->LoadInlineFilter("First"));
    target.shown.clear();
    host->TrzToDllSendData(reinterpret_cast<const uint8_t*>("AB"), 2);
    host->TrzToDllReciveData(reinterpret_cast<const uint8_t*>("xy"), 2);
    host->TrzToDllMonitorData(reinterpret_cast<const uint8_t*>("m"), 1, 3, 0, 0);
    EXPECT_EQ(target.sent, std::vector<std::string>{"AB"});
    // Send reaches the plug-in, which reports it and sends the bytes back through the host to the
    // engine. Receive is only reported. Monitor data passes through unchanged as "m".
    EXPECT_EQ(target.shown, (std::vector<std::string>{"Send 2", "Receive xy", "m"}));
}

TEST_F(InlineFilterHostTest, CallbacksRefuseEmptyDataAnUnconnectedLineAndAFullDocument)
{
    const uint8_t byte = 0x41;
    // Zero-length data is refused before the target is asked, since the fake would otherwise
    // record an empty entry.
    EXPECT_FALSE(InlineFilterHost::DllToTrzSendData(&byte, 0));
    EXPECT_FALSE(InlineFilterHost::DllToTrzMonitorData(&byte, 0, 0, 0, 0));
    EXPECT_TRUE(target.sent.empty());
    EXPECT_TRUE(target.shown.empty());
    EXPECT_TRUE(InlineFilterHost::DllToTrzSendData(&byte, 1));
    target.connected = false;
    EXPECT_FALSE(InlineFilterHost::DllToTrzSendData(&byte, 1));
    target.documentFull = true;
    // The full document refuses the monitor data, and the callback passes that on as false.
    EXPECT_FALSE(InlineFilterHost::DllToTrzMonitorData(&byte, 1, 0, 0, 0));
    EXPECT_EQ(target.sent.size(), 1u);
    // With no target set, the send fails even though the fake would accept it.
    host->SetTarget(nullptr);
    target.connected = true;
    EXPECT_FALSE(InlineFilterHost::DllToTrzSendData(&byte, 1));
}

TEST_F(InlineFilterHostTest, ACtrlKeyInTerminalModeIsLeftToTheView)
{
    ASSERT_TRUE(host->LoadInlineFilter("First"));
    target.shown.clear();
    platform::mfc::Message key{0x0100, 'C', 0};
    int frameworkAsked = 0;
    // framework builds the fallback the host may call; each call is counted and answers with
    // handles.
    auto framework = [&](bool handles) {
        return [&frameworkAsked, handles] {
            ++frameworkAsked;
            return handles;
        };
    };
    // In terminal mode (the second argument) the host returns false without asking either the
    // framework or the plug-in.
    EXPECT_FALSE(host->PreTranslateMessage(key, true, framework(true)));
    EXPECT_EQ(frameworkAsked, 0);
    EXPECT_TRUE(target.shown.empty());
    // Otherwise the framework is asked first, and when it handles the message the plug-in never
    // sees it.
    EXPECT_TRUE(host->PreTranslateMessage(key, false, framework(true)));
    EXPECT_TRUE(target.shown.empty());
    // When the framework declines, the plug-in gets the message, and its answer for a non-null
    // message gives true.
    EXPECT_TRUE(host->PreTranslateMessage(key, false, framework(false)));
    EXPECT_EQ(target.shown, std::vector<std::string>{"Message"});
}

TEST_F(InlineFilterHostTest, ThePluginIdlesOnlyWhenTheFrameworkWantsNoMore)
{
    // OnIdle answers with its argument; the bound plug-in's OnIdle runs only when false says the
    // framework wants no more idle time.
    EXPECT_FALSE(host->OnIdle(false));
    ASSERT_TRUE(host->LoadInlineFilter("First"));
    target.shown.clear();
    EXPECT_TRUE(host->OnIdle(true));
    EXPECT_TRUE(target.shown.empty());
    EXPECT_FALSE(host->OnIdle(false));
    EXPECT_EQ(target.shown, std::vector<std::string>{"Idle"});
}

TEST(InlineFilterKeyName, NeverLeavesItsOwnKey)
{
    struct Case {
        std::string name, key;
    } cases[] = {
        {"Modbus RTU Slave", "Modbus RTU Slave"},
        {"Comli Slave/Decoder/Master", "Comli Slave/Decoder/Master"},
        {"..\\..\\Other", ".._.._Other"},
        {"..", "_.."},
        {"a\tb\x7F", "a_b_"},
        {std::string(99, 'x'), std::string(kInlineKeyNameLimit, 'x')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InlineFilterKeyName(c.name), c.key) << c.name;
}

}  // namespace
