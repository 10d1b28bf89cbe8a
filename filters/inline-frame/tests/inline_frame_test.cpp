/*
 * Tests for the inline plug-in frame use a real settings store in a temporary directory, a manual
 * clock and host callbacks that record through g_host what the plug-in shows and sends. EchoApp
 * sends back every buffer it receives and counts idle work. The tests cover Init's callback check,
 * reading settings at Init and writing them when the app is destroyed, user, received and
 * monitored data with their counters, the one reused properties dialog, and dialog edits reaching
 * the stored settings.
 */
#include "inline_frame/inline_app.h"
#include "inline_frame/inline_dialog.h"

#include "platform/settings/store.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

using namespace inline_frame;
using platform::settings::Hive;
using platform::settings::Key;
using platform::settings::Store;

namespace {

// What the host received through the two callbacks.
struct HostSide {
    // Each shown buffer is kept with the attribute it was shown with.
    std::vector<std::pair<std::string, uint32_t>> shown;
    std::vector<std::string> sent;
};
// The callbacks are plain function pointers with no context, so they reach the recorder through
// this global, which SetUp sets and TearDown clears.
HostSide* g_host = nullptr;

TrzBool HostSend(const uint8_t* data, uint32_t length)
{
    g_host->sent.emplace_back(reinterpret_cast<const char*>(data), length);
    return 1;
}

TrzBool HostShow(const uint8_t* data, uint32_t length, uint32_t attribute, uint32_t, uint32_t)
{
    g_host->shown.emplace_back(std::string(reinterpret_cast<const char*>(data), length), attribute);
    return 1;
}

// A plug-in whose protocol echoes what it receives.
class EchoApp final : public InlineFilterApp {
public:
    explicit EchoApp(const platform::Clock& clock) : InlineFilterApp("Echo", clock) {}
    // Exit runs on destruction; the tests reset the app and then expect the settings to be stored.
    ~EchoApp() override { Exit(); }
    int idleWork = 0;

protected:
    void OnReceive(std::span<const uint8_t> bytes) override { Send(bytes); }
    void OnIdleWork() override { ++idleWork; }
};

class InlineFrameTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    Store store{dir.path()};
    Key key = store.Create(Hive::CurrentUser, "Software\\TRZ\\TRZ\\InlineFilters\\Echo").value();
    platform::ManualClock clock;
    HostSide host;
    InlineFilterCallbacks callbacks{&HostSend, &HostShow};

    void SetUp() override { g_host = &host; }
    void TearDown() override { g_host = nullptr; }

    std::unique_ptr<EchoApp> Loaded()
    {
        auto app = std::make_unique<EchoApp>(clock);
        // The result of Init is not checked here; InitNeedsBothCallbacks covers it.
        app->Init(&key, &callbacks);
        return app;
    }
    std::string Stored(const char* name) { return key.QueryString(name).value_or("<none>"); }
};

TEST_F(InlineFrameTest, InitNeedsBothCallbacks)
{
    EchoApp app(clock);
    // Each pair with a null callback, and a null callback table, must be refused before the full
    // table is accepted.
    const InlineFilterCallbacks halves[] = {{nullptr, &HostShow}, {&HostSend, nullptr}, {nullptr, nullptr}};
    for (const auto& half : halves)
        EXPECT_FALSE(app.Init(&key, &half));
    EXPECT_FALSE(app.Init(&key, nullptr));
    EXPECT_TRUE(app.Init(&key, &callbacks));
}

TEST_F(InlineFrameTest, SettingsAreReadAtInitAndWrittenAtTheEnd)
{
    struct Case {
        const char* what;
        std::function<void()> store;
        uint32_t station, show;
        bool placementValid;
    } cases[] = {
        {"nothing stored", [] {}, 1, 0, false},
        {"all stored", [&] {
             key.SetString("Station ID", "17");
             key.SetString("Show data", "1");
             key.SetString("WindowPos", "0,1,-1,-1,-1,-1,10,20,310,220");
         }, 17, 1, true},
        {"nine numbers of placement", [&] { key.SetString("WindowPos", "0,1,-1,-1,-1,-1,10,20,310"); }, 1, 0, false},
        {"a number value, not a string", [&] { key.SetDword("Station ID", 9); }, 1, 0, false},
        {"out of range, clamped", [&] { key.SetString("Station ID", "300"); }, 255, 0, false},
        {"zero, clamped", [&] { key.SetString("Station ID", "0"); }, 1, 0, false},
        {"not a number", [&] { key.SetString("Station ID", "12a"); }, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Values from the previous case are removed so the cases stay independent.
        for (const char* name : {"Station ID", "Show data", "WindowPos"})
            key.DeleteValue(name);
        c.store();
        auto app = Loaded();
        EXPECT_EQ(app->stationId, c.station);
        EXPECT_EQ(app->showData, c.show);
        EXPECT_EQ(app->placementValid, c.placementValid);
        app.reset();
        EXPECT_EQ(Stored("Station ID"), std::to_string(c.station));
        EXPECT_EQ(Stored("Show data"), std::to_string(c.show));
        // A placement never known is not written as zeros.
        if (!c.placementValid && std::string(c.what) != "nine numbers of placement") {
            EXPECT_EQ(Stored("WindowPos"), "<none>");
        }
    }
}

TEST_F(InlineFrameTest, TheUsersSendsAreShownAndSentUnchanged)
{
    auto app = Loaded();
    // The embedded zero byte shows the data is passed by length, not as a C string.
    const uint8_t bytes[] = {'A', 0, 'B'};
    app->SendFromUser(bytes, 3);
    app->Receive(bytes, 2);
    // Only the user's send is shown, with kAttrSent. The echoed reply is sent but not shown.
    EXPECT_EQ(host.shown, (std::vector<std::pair<std::string, uint32_t>>{{std::string("A\0B", 3), kAttrSent}}));
    EXPECT_EQ(host.sent, (std::vector<std::string>{std::string("A\0B", 3), std::string("A\0", 2)}));
    EXPECT_EQ(app->counters.sent, 3u);
    EXPECT_EQ(app->counters.received, 2u);
    // Monitored data is shown with the attribute it came with, here 8.
    app->Monitor(bytes, 1, 8, 5, 6);
    EXPECT_EQ(host.shown.back(), (std::pair<std::string, uint32_t>{"A", 8}));
}

TEST_F(InlineFrameTest, PropertiesTwiceShowsTheOneDialogWhichCountsOnAfterClose)
{
    auto app = Loaded();
    ASSERT_TRUE(app->Properties());
    InlineFilterDialog* first = app->dialog();
    ASSERT_TRUE(app->Properties());
    EXPECT_EQ(app->dialog(), first);
    EXPECT_EQ(first->windowTitle(), "Echo");

    // After Close the dialog is only hidden, so received bytes still count and reopening it shows
    // 4.
    first->control<QPushButton>(IDC_CLOSE)->click();
    EXPECT_FALSE(first->isVisible());
    const uint8_t bytes[] = {1, 2, 3, 4};
    app->Receive(bytes, 4);
    // Idle runs the app's OnIdleWork once per call.
    app->Idle();
    EXPECT_EQ(app->idleWork, 1);
    ASSERT_TRUE(app->Properties());
    EXPECT_EQ(first->control<QLabel>(IDC_BYTES_RECEIVED)->text(), "4");
    first->control<QPushButton>(IDC_RESET)->click();
    EXPECT_EQ(first->control<QLabel>(IDC_BYTES_RECEIVED)->text(), "0");
    EXPECT_EQ(app->counters.received, 0u);
}

TEST_F(InlineFrameTest, DialogChangesReachTheSettingsAndOnlyValidOnes)
{
    auto app = Loaded();
    app->Properties();
    auto* dialog = app->dialog();
    auto* station = dialog->control<QLineEdit>(IDC_STATION_ID);
    // setText raises textChanged, which stores the value at once.
    station->setText("42");
    EXPECT_EQ(app->stationId, 42u);
    // "0" and "256" fail the validator's range, so stationId keeps 42.
    station->setText("0");  // refused: the last valid value stays
    EXPECT_EQ(app->stationId, 42u);
    station->setText("256");
    EXPECT_EQ(app->stationId, 42u);
    dialog->control<QRadioButton>(IDC_SHOW_NOTHING)->click();
    EXPECT_EQ(app->showData, uint32_t(kShowNothing));
    // The radio click stored while the dialog was visible, which records the placement.
    EXPECT_TRUE(app->placementValid);
    dialog->move(33, 44);
    dialog->control<QPushButton>(IDC_CLOSE)->click();
    // Destroying the app writes the settings; Show data 2 is the offset of the Nothing button.
    app.reset();
    EXPECT_EQ(Stored("Station ID"), "42");
    EXPECT_EQ(Stored("Show data"), "2");
    const auto placement = ParsePlacement(Stored("WindowPos"));
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->left, 33);
    EXPECT_EQ(placement->top, 44);

    // A new app reads the same settings back into the position, the edit and the checked button.
    auto again = Loaded();
    again->Properties();
    EXPECT_EQ(again->dialog()->pos(), QPoint(33, 44));
    EXPECT_EQ(again->dialog()->control<QLineEdit>(IDC_STATION_ID)->text(), "42");
    EXPECT_TRUE(again->dialog()->control<QRadioButton>(IDC_SHOW_NOTHING)->isChecked());
}

}  // namespace
