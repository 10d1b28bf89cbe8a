/*
 * Drives the device-drivers options page through a FakeModel that records each driver action and
 * lets a test set the driver statuses. The tests then check the status texts, which buttons are
 * enabled, the refresh timer and the messages shown. ManualTimers lets a test fire the page's
 * refresh by calling OnTimer itself, so a status change in the model is seen only after that call.
 * Buttons are reached by their position among the page's push buttons.
 */
#include "analyzer/ui/dialogs/device_drivers_property_page.h"

#include "platform/mfc/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>

namespace analyzer {
namespace {

// Each install or remove call appends its name to calls. For the monitor driver, the call also
// moves monitor to the status that action leads to, so the page's next read shows the result. The
// replacement actions change no status.
class FakeModel final : public DeviceDriversModel {
public:
    bool ReplacementPlatform() const override { return platform; }
    bool IsConnected() const override { return connected; }
    DriverStatus MonitorDriverStatus() override
    {
        ++statusReads;
        return monitor;
    }
    DriverStatus ReplacementDriverStatus() override { return replacement; }
    int InstallMonitorDriver() override
    {
        calls += "install;";
        monitor = DriverStatus::InstalledAndRunning;
        return installAnswer;
    }
    int RemoveMonitorDriver() override
    {
        calls += "remove;";
        monitor = DriverStatus::NotInstalled;
        return 0;
    }
    int InstallReplacementDriver() override
    {
        calls += "install replacement;";
        return 348;
    }
    int RemoveReplacementDriver() override
    {
        calls += "remove replacement;";
        return 348;
    }
    int UseHog() const override { return hog; }
    void SetUseHog(int value) override { hog = value; }

    bool platform = false;
    bool connected = false;
    DriverStatus monitor = DriverStatus::NotInstalled;
    DriverStatus replacement = DriverStatus::NotInstalled;
    int installAnswer = 0;
    int hog = 0;
    int statusReads = 0;
    std::string calls;
};

// Relies on the order in which findChildren lists the page's buttons. The tests use 0 and 1 to
// install and remove the monitor driver, and 2 and 3 for the replacement driver.
QPushButton* Button(QWidget& page, int index)
{
    return page.findChildren<QPushButton*>().at(index);
}

TEST(DeviceDriversPage, ShowsTheMonitorDriverAndRefreshesItOnTheTimer)
{
    FakeModel model;
    platform::mfc::ManualTimers timers;
    CDeviceDriversPropertyPage page(model, timers);
    page.OnInitDialog();
    EXPECT_EQ(page.MonitorStatusText().toStdString(), "Not installed");
    EXPECT_TRUE(Button(page, 0)->isEnabled());
    EXPECT_FALSE(Button(page, 1)->isEnabled());
    // After OnInitDialog the refresh timer has a 600 ms period.
    EXPECT_EQ(timers.period(CDeviceDriversPropertyPage::kRefreshTimer), std::chrono::milliseconds(600));

    model.monitor = DriverStatus::InstalledNotRunning;
    // The new status is shown only once the timer fires.
    page.OnTimer(CDeviceDriversPropertyPage::kRefreshTimer);
    EXPECT_EQ(page.MonitorStatusText().toStdString(), "Installed, but not running");
    EXPECT_TRUE(Button(page, 0)->isEnabled()) << "Install starts a driver that does not run";
    EXPECT_TRUE(Button(page, 1)->isEnabled());
    model.monitor = DriverStatus::InstalledAndRunning;
    page.OnTimer(CDeviceDriversPropertyPage::kRefreshTimer);
    EXPECT_FALSE(Button(page, 0)->isEnabled());

    // Cancel stops the refresh timer.
    page.OnCancel();
    EXPECT_FALSE(timers.isRunning(CDeviceDriversPropertyPage::kRefreshTimer));
}

TEST(DeviceDriversPage, ButtonsActOnlyWhileDisconnectedAndShowTheirMessage)
{
    // Collects the message boxes the page shows so their texts can be checked.
    platform::mfc::ScriptedDialogs dialogs;
    FakeModel model;
    platform::mfc::ManualTimers timers;
    CDeviceDriversPropertyPage page(model, timers);
    page.OnInitDialog();

    model.connected = true;
    // While connected, the action reaches no model call and only the disconnect message is shown.
    page.OnInstallMonitor();
    EXPECT_EQ(model.calls, "");
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"You must be disconnected to change status of device drivers."});

    model.connected = false;
    model.installAnswer = 342;
    // The fake answers 342 and still marks the driver running, so the page both shows the message
    // for that answer and refreshes the status text right after the click.
    Button(page, 0)->click();
    EXPECT_EQ(model.calls, "install;");
    EXPECT_EQ(dialogs.messages().back(), "Service could not be started.");
    EXPECT_EQ(page.MonitorStatusText().toStdString(), "Installed and Running");
    Button(page, 1)->click();
    EXPECT_EQ(model.calls, "install;remove;");
    EXPECT_EQ(dialogs.messages().size(), 2u) << "a removal that worked says nothing";
    EXPECT_EQ(page.MonitorStatusText().toStdString(), "Not installed");
}

TEST(DeviceDriversPage, TheReplacementGroupFollowsThePlatformAndOkStoresTheLoadChoice)
{
    struct Case {
        bool platform;
        DriverStatus replacement;
        const char* text;
        bool install, remove;
        bool checked;
        int stored;
    };
    // Without the replacement platform the text is Unknown and both buttons are off, whatever the
    // status. The load choice maps as the cases show: hog 2 ticks the box and OK stores 2, while
    // hog 0 leaves it clear and OK stores 1.
    const Case cases[] = {
        {false, DriverStatus::InstalledAndRunning, "Unknown", false, false, false, 1},
        {true, DriverStatus::InstalledRestartNeeded, "Installed, but not running (Restart neccessary)", false, true,
         true, 2},
        {true, DriverStatus::UninstalledStillRunning, "Uninstalled, but still running (Restart neccessary)", true,
         false, false, 1},
    };
    for (const auto& c : cases) {
        FakeModel model;
        model.platform = c.platform;
        model.replacement = c.replacement;
        model.hog = c.checked ? 2 : 0;
        platform::mfc::ManualTimers timers;
        CDeviceDriversPropertyPage page(model, timers);
        page.OnInitDialog();
        EXPECT_EQ(page.ReplacementStatusText().toStdString(), c.text);
        EXPECT_EQ(Button(page, 2)->isEnabled(), c.install) << c.text;
        EXPECT_EQ(Button(page, 3)->isEnabled(), c.remove) << c.text;
        page.OnOK();
        EXPECT_EQ(model.hog, c.stored);
    }
}

// Saves a picture of the page under screenshots in TRZ_BINARY_DIR, or in the working directory
// when that is unset; mkpath creates the folder if needed.
TEST(DeviceDriversPage, Picture)
{
    FakeModel model;
    model.monitor = DriverStatus::InstalledAndRunning;
    platform::mfc::ManualTimers timers;
    CDeviceDriversPropertyPage page(model, timers);
    page.OnInitDialog();
    page.resize(520, 380);
    const char* binary = std::getenv("TRZ_BINARY_DIR");
    const QString folder = QString(binary ? binary : ".") + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(page.grab().save(folder + "/TRZ-device-drivers.png"));
}

}  // namespace
}  // namespace analyzer
