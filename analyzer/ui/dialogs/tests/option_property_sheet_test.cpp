// The Options dialog: every tab's values go to the application and the
// settings and come back the next time; Cancel and tabs never shown store
// nothing; Apply stores and repaints while the dialog stays open.
#include "analyzer/ui/dialogs/option_property_sheet.h"

#include "analyzer/ui/dialogs/communication_property_page.h"
#include "analyzer/ui/dialogs/device_drivers_property_page.h"
#include "analyzer/ui/dialogs/doc_options_property_page.h"
#include "analyzer/ui/dialogs/messages_property_page.h"
#include "platform/mfc/scripted_dialogs.h"
#include "testing/scoped_env.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace analyzer {
namespace {

// Each test gets a fresh settings folder and its own option targets, which the sheet changes on OK
// or Apply so the tests can read them back alongside the stored settings.
class OptionSheet : public ::testing::Test {
protected:
    // The targets refer to the fixture's members; the last one records each repaint hint the sheet
    // sends.
    OptionTargets Targets()
    {
        return OptionTargets{app, flags, shared, repeatTime, colours, [this](int hint) { hints.push_back(hint); }};
    }

    // No drivers model is given, so the sheet has four tabs. The colour callback writes 0x123456
    // into custom slot 3 and answers chosen; an empty chosen leaves the colour unchanged, as a
    // cancelled choice.
    std::unique_ptr<COptionPropertySheet> Open(int firstPage = COptionPropertySheet::PAGE_MESSAGES)
    {
        return std::make_unique<COptionPropertySheet>("Options", Targets(), nullptr, nullptr, firstPage, nullptr,
                                                      [this](std::uint32_t, std::array<std::uint32_t, 16>& custom)
                                                          -> std::optional<std::uint32_t> {
                                                          custom[3] = 0x123456;
                                                          return chosen;
                                                      });
    }

    // Shows the tab before returning it, because only tabs that were shown store their values on
    // OK; the cast gives null when the tab is of another type.
    template <typename PageType>
    PageType* Page(COptionPropertySheet& sheet, int index)
    {
        EXPECT_TRUE(sheet.SetActivePage(index));
        return dynamic_cast<PageType*>(sheet.GetPage(index));
    }

    // <absent> tells a missing entry apart from a stored one; IntSetting uses -1 the same way.
    std::string Setting(const char* section, const char* entry)
    {
        return app.GetProfileString(section, entry, "<absent>");
    }
    int IntSetting(const char* section, const char* entry) { return app.GetProfileInt(section, entry, -1); }

    testing_support::TempDir config;
    // Declared before app so the app is built with TRZ_CONFIG_DIR already pointing at the
    // temporary folder.
    testing_support::ScopedEnv configDir{"TRZ_CONFIG_DIR", config.path()};
    platform::mfc::ScriptedDialogs dialogs;
    platform::mfc::CWinApp app{"TRZ"};
    DocumentFlags flags;
    SharedAppState shared;
    // Starts at 1000 so the cancel test can see it was left alone.
    std::int32_t repeatTime = 1000;
    AppColours colours;
    std::vector<int> hints;
    std::optional<std::uint32_t> chosen;
};

TEST_F(OptionSheet, TabsInOrderWithTheFirstInFront)
{
    auto sheet = Open();
    EXPECT_EQ(sheet->windowTitle(), "Options");
    ASSERT_EQ(sheet->PageCount(), 4) << "no drivers model: no drivers tab";
    const char* titles[] = {"Messages", "Document", "Communication", "Colors"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sheet->GetPage(i)->windowTitle(), titles[i]);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    // Only the tab in front counts as shown until another is activated.
    EXPECT_TRUE(sheet->WasShown(0));
    EXPECT_FALSE(sheet->WasShown(1));
}

TEST_F(OptionSheet, EveryTabRoundTripsThroughTheSettings)
{
    {
        // The inner block ends this sheet before the results are checked and a second sheet reads
        // them back.
        auto sheet = Open();
        Page<CMessagesPropertyPage>(*sheet, 0)->NoConfirmation()->setChecked(true);
        auto* document = Page<CDocOptionsPropertyPage>(*sheet, 1);
        document->MaxDocumentSize()->setText("123456");
        document->NoQuestionSave()->setChecked(true);
        // Uses click rather than setChecked so the page reacts as to a user click and checks
        // delete too.
        document->AllowEdit()->click();
        auto* communication = Page<CCommunicationPropertyPage>(*sheet, 2);
        communication->RepeatTime()->setValue(250);
        communication->ListAllPorts()->setChecked(true);
        auto* colour = Page<CColorPropertyPage>(*sheet, 3);
        // chosen is set before each choice because the callback answers with it.
        chosen = 0x00AA55;
        colour->OnChooseColour(CColorPropertyPage::TEXT_RECEIVED);
        chosen = 0x101010;
        colour->OnChooseColour(CColorPropertyPage::BACKGROUND_INACTIVE);
        ASSERT_TRUE(sheet->OnOK());
    }
    EXPECT_TRUE(flags.noDeleteConfirmation);
    EXPECT_EQ(shared.maxDocumentSize, 123456);
    EXPECT_TRUE(flags.noQuestionSaveDocument);
    EXPECT_TRUE(flags.editAllowed);
    EXPECT_TRUE(flags.deleteAllowed) << "editing implies deleting";
    EXPECT_EQ(repeatTime, 250);
    EXPECT_TRUE(shared.listAllPorts);
    EXPECT_EQ(colours.textRecived, 0x00AA55u);
    EXPECT_EQ(colours.backgroundSelectedInactive, 0x101010u);
    // textSent was never chosen and keeps its default, 0xFF0000, which is stored as well.
    EXPECT_EQ(colours.textSent, 0xFF0000u);

    // Checkbox values are stored as Yes under Settings but as 1 under CommControl.
    const std::map<std::pair<std::string, std::string>, std::string> stored = {
        {{"Settings", "No delete messages confirmation"}, "Yes"},
        {{"Settings", "Max document size"}, "123456"},
        {{"Settings", "No question save document"}, "Yes"},
        {{"Settings", "Delete allowed in document"}, "Yes"},
        {{"Settings", "Edit allowed in document"}, "Yes"},
        {{"CommControl", "Repeat time"}, "250"},
        {{"CommControl", "List all ports"}, "1"},
    };
    for (const auto& [key, value] : stored)
        EXPECT_EQ(Setting(key.first.c_str(), key.second.c_str()), value) << key.first << "/" << key.second;
    EXPECT_EQ(IntSetting("Colors", "TextRecived"), 0x00AA55);
    EXPECT_EQ(IntSetting("Colors", "BackgroundSelectedInactive"), 0x101010);
    EXPECT_EQ(IntSetting("Colors", "TextSent"), 0xFF0000);
    EXPECT_EQ(IntSetting("Colors", "CustomColor3"), 0x123456);
    // Custom slot 3 holds what the callback wrote; slot 0, untouched by it, is stored as 0xFFFFFF.
    EXPECT_EQ(IntSetting("Colors", "CustomColor0"), 0xFFFFFF);
    // OK sends a single HINT_FORMAT hint.
    EXPECT_EQ(hints, std::vector<int>{CTrzDoc::HINT_FORMAT});

    // The next time the tabs show what was stored.
    auto sheet = Open();
    EXPECT_TRUE(Page<CMessagesPropertyPage>(*sheet, 0)->NoConfirmation()->isChecked());
    auto* document = Page<CDocOptionsPropertyPage>(*sheet, 1);
    EXPECT_EQ(document->MaxDocumentSize()->text(), "123456");
    EXPECT_TRUE(document->AllowEdit()->isChecked());
    // With edit stored as allowed, delete starts greyed out.
    EXPECT_FALSE(document->AllowDelete()->isEnabled());
    auto* communication = Page<CCommunicationPropertyPage>(*sheet, 2);
    EXPECT_EQ(communication->RepeatTime()->value(), 250);
    EXPECT_TRUE(communication->ListAllPorts()->isChecked());
    EXPECT_EQ(Page<CColorPropertyPage>(*sheet, 3)->Colours().textRecived, 0x00AA55u);
}

TEST_F(OptionSheet, CancelChangesNothing)
{
    {
        auto sheet = Open();
        Page<CMessagesPropertyPage>(*sheet, 0)->NoConfirmation()->setChecked(true);
        Page<CDocOptionsPropertyPage>(*sheet, 1)->AllowDelete()->setChecked(true);
        Page<CCommunicationPropertyPage>(*sheet, 2)->RepeatTime()->setValue(5000);
        chosen = 0x00AA55;
        // The colour reset and the changes on the other tabs are all dropped by Cancel.
        Page<CColorPropertyPage>(*sheet, 3)->OnReset();
        sheet->OnCancel();
    }
    EXPECT_FALSE(flags.noDeleteConfirmation);
    EXPECT_FALSE(flags.deleteAllowed);
    EXPECT_EQ(repeatTime, 1000);
    for (const char* entry : {"No delete messages confirmation", "Delete allowed in document", "Max document size"})
        EXPECT_EQ(Setting("Settings", entry), "<absent>") << entry;
    EXPECT_EQ(Setting("CommControl", "Repeat time"), "<absent>");
    EXPECT_EQ(Setting("Colors", "TextSent"), "<absent>");
    EXPECT_TRUE(hints.empty());
}

TEST_F(OptionSheet, TabsNeverShownStoreNothing)
{
    // The stored size survives because the document tab is never shown and so never writes its
    // field back.
    app.WriteProfileString("Settings", "Max document size", "5000");
    auto sheet = Open();
    Page<CMessagesPropertyPage>(*sheet, 0)->NoConfirmation()->setChecked(true);
    ASSERT_TRUE(sheet->OnOK());
    EXPECT_EQ(Setting("Settings", "No delete messages confirmation"), "Yes");
    EXPECT_EQ(Setting("Settings", "Max document size"), "5000");
    EXPECT_EQ(Setting("CommControl", "Repeat time"), "<absent>");
    EXPECT_EQ(Setting("Colors", "TextSent"), "<absent>");
    EXPECT_TRUE(hints.empty()) << "the colours were not stored";
}

TEST_F(OptionSheet, ApplyStoresAndRepaintsWhileTheDialogStaysOpen)
{
    // Opens with the colour tab in front, so it counts as shown and Apply stores it.
    auto sheet = Open(COptionPropertySheet::PAGE_COLORS);
    sheet->show();
    EXPECT_EQ(sheet->GetActiveIndex(), COptionPropertySheet::PAGE_COLORS);
    auto* colour = dynamic_cast<CColorPropertyPage*>(sheet->GetPage(COptionPropertySheet::PAGE_COLORS));
    chosen = 0x00FF00;
    colour->OnChooseColour(CColorPropertyPage::TEXT_SENT);
    // Sample 0,1 shows sent text in the chosen colour on a grey base right after the choice,
    // before anything is stored.
    EXPECT_EQ(colour->Sample(0, 1)->palette().color(QPalette::Text), QColor(0, 255, 0));
    EXPECT_EQ(colour->Sample(0, 1)->palette().color(QPalette::Base), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(colour->Sample(0, 1)->text(), "Text");
    ASSERT_TRUE(sheet->OnApply());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(colours.textSent, 0x00FF00u);
    EXPECT_EQ(IntSetting("Colors", "TextSent"), 0x00FF00);
    // Apply sends the same single hint that OK sends.
    EXPECT_EQ(hints, std::vector<int>{CTrzDoc::HINT_FORMAT});

    // A cancelled colour dialog changes nothing; reset brings the defaults.
    chosen.reset();
    colour->OnChooseColour(CColorPropertyPage::TEXT_INFO);
    // textInfo keeps the 0 it started with.
    EXPECT_EQ(colour->Colours().textInfo, 0u);
    colour->OnReset();
    // Reset brings back the default 0xFF0000 for sent text in the page, replacing the 0x00FF00
    // chosen before.
    EXPECT_EQ(colour->Colours().textSent, 0xFF0000u);
}

TEST_F(OptionSheet, EditImpliesDelete)
{
    auto sheet = Open();
    auto* document = Page<CDocOptionsPropertyPage>(*sheet, 1);
    EXPECT_TRUE(document->AllowDelete()->isEnabled());
    document->AllowEdit()->click();
    EXPECT_TRUE(document->AllowDelete()->isChecked());
    EXPECT_FALSE(document->AllowDelete()->isEnabled());
    // A second click unchecks edit and hands delete back to the user.
    document->AllowEdit()->click();
    EXPECT_TRUE(document->AllowDelete()->isChecked()) << "unchecking edit leaves delete checked";
    EXPECT_TRUE(document->AllowDelete()->isEnabled());
}

TEST_F(OptionSheet, DocumentSizeIsValidatedBeforeAnythingIsStored)
{
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"999", false}, {"1000", true}, {"100000000", true}, {"100000001", false}, {"12ab", false}, {"", false}};
    for (const Case& c : cases) {
        auto sheet = Open();
        Page<CDocOptionsPropertyPage>(*sheet, 1)->MaxDocumentSize()->setText(c.text);
        const std::size_t before = dialogs.messages().size();
        // A refused size makes OK answer false with one message and store nothing.
        EXPECT_EQ(sheet->OnOK(), c.accepted) << c.text;
        EXPECT_EQ(dialogs.messages().size(), before + (c.accepted ? 0 : 1)) << c.text;
        EXPECT_EQ(Setting("Settings", "Max document size"), c.accepted ? c.text : "<absent>") << c.text;
        if (!c.accepted) {
            EXPECT_EQ(dialogs.messages().back(), "Please enter an integer between 1000 and 100000000.");
            // Another tab cannot be reached either.
            EXPECT_FALSE(sheet->SetActivePage(0)) << c.text;
            EXPECT_EQ(sheet->GetActiveIndex(), 1) << c.text;
        }
        // Writes the text <absent> so the next case reads the same value as for a missing entry,
        // whether or not this case stored a size.
        app.WriteProfileString("Settings", "Max document size", "<absent>");
    }
}

// Reports nothing installed and no connection; hog keeps the load choice the page stores.
class NoDrivers final : public DeviceDriversModel {
public:
    bool ReplacementPlatform() const override { return false; }
    bool IsConnected() const override { return false; }
    DriverStatus MonitorDriverStatus() override { return DriverStatus::NotInstalled; }
    DriverStatus ReplacementDriverStatus() override { return DriverStatus::NotInstalled; }
    int InstallMonitorDriver() override { return 0; }
    int RemoveMonitorDriver() override { return 0; }
    int InstallReplacementDriver() override { return 0; }
    int RemoveReplacementDriver() override { return 0; }
    int UseHog() const override { return hog; }
    void SetUseHog(int value) override { hog = value; }
    int hog = 0;
};

TEST_F(OptionSheet, DeviceDriversTabComesLastAndStoresWhenShown)
{
    NoDrivers drivers;
    platform::mfc::ManualTimers timers;
    // Given a drivers model, the sheet adds a fifth tab, the drivers page, last.
    COptionPropertySheet sheet("Options", Targets(), &drivers, nullptr, 0, &timers);
    ASSERT_EQ(sheet.PageCount(), 5);
    EXPECT_EQ(sheet.GetPage(COptionPropertySheet::PAGE_DEVICE_DRIVERS)->windowTitle(), "Device Drivers");
    // The refresh timer waits until the drivers tab is shown.
    EXPECT_FALSE(timers.isRunning(CDeviceDriversPropertyPage::kRefreshTimer));
    ASSERT_TRUE(sheet.SetActivePage(COptionPropertySheet::PAGE_DEVICE_DRIVERS));
    EXPECT_TRUE(timers.isRunning(CDeviceDriversPropertyPage::kRefreshTimer));
    ASSERT_TRUE(sheet.OnApply());
    // hog started at 0, so the load box was clear and Apply stores 1, the value a clear box gives.
    EXPECT_EQ(drivers.hog, 1);
    EXPECT_TRUE(timers.isRunning(CDeviceDriversPropertyPage::kRefreshTimer)) << "still refreshed after Apply";
    // Resetting hog shows that OK stores the box again after Apply.
    drivers.hog = 0;
    ASSERT_TRUE(sheet.OnOK());
    EXPECT_EQ(drivers.hog, 1) << "the load thread box was left clear";
    // OK stops the refresh.
    EXPECT_FALSE(timers.isRunning(CDeviceDriversPropertyPage::kRefreshTimer));
}

}  // namespace
}  // namespace analyzer
