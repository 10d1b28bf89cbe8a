// The property list pages on the options model, offscreen: which rows each
// page lists, how an edit is checked before it reaches an option, what
// follows an edit, and the rows that are no options.
#include "analyzer/options/option_ids.h"
#include "analyzer/options/options.h"
#include "analyzer/ui/properties/combo_item.h"
#include "analyzer/ui/properties/edit_item.h"
#include "analyzer/ui/properties/list_ctrl_comm_setting.h"
#include "analyzer/ui/properties/list_ctrl_display_setting.h"
#include "analyzer/ui/properties/list_ctrl_filter_setting.h"
#include "analyzer/ui/properties/list_ctrl_info_setting.h"
#include "analyzer/ui/properties/property_list_host.h"
#include "analyzer/ui/properties/property_text.h"
#include "platform/mfc/scripted_dialogs.h"

#include "fakes.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace analyzer {
namespace {

// Stands in for the window that hosts a page. The two flags set what the page sees as the
// connection and trqmon state. Each notification the page sends is counted, or for hints recorded
// in order, so that tests can check exactly what an edit set off.
struct FakeHost : PropertyListHost {
    bool IsConnected() const override { return connected; }
    bool IsTrqmonOpen() const override { return trqmon; }
    void UpdateAllDocuments(int hint) override { hints.push_back(hint); }
    void RebuildAllRows() override { ++rebuilds; }
    void EnableSerialStatusBar() override { ++serialBarUpdates; }
    void ShowInlineFilterProperties() override { ++inlineProperties; }

    bool connected = false;
    bool trqmon = false;
    std::vector<int> hints;
    int rebuilds = 0;
    int serialBarUpdates = 0;
    int inlineProperties = 0;
};

std::vector<int> RowIds(const CListCtrlSetting& list)
{
    std::vector<int> ids;
    for (int row = 0; row < list.RowCount(); ++row)
        ids.push_back(list.OptionIdOfRow(row));
    return ids;
}

// Gives -1 when the option has no row on the page, and the tests assert on that.
int RowOf(const CListCtrlSetting& list, int id)
{
    for (int row = 0; row < list.RowCount(); ++row)
        if (list.OptionIdOfRow(row) == id)
            return row;
    return -1;
}

template <class Editor>
Editor* OpenEditor(const QWidget& list)
{
    // Lets queued events run first, so an editor opened by a key or click has been created and
    // shown. Of several matches, the last visible one is returned.
    QApplication::processEvents();
    // By the editor's own type: a Qt search by class would take any line
    // edit or combo box for one.
    Editor* found = nullptr;
    for (QWidget* child : list.findChildren<QWidget*>())
        if (auto* editor = dynamic_cast<Editor*>(child); editor && editor->isVisible())
            found = editor;
    return found;
}

// filters_ is declared before options_ because Environment() hands options_ a pointer to it during
// construction. dialogs_ collects the message boxes shown, and the tests compare their text.
// timers_ only records timers, so a test fires them itself with OnTimer.
class PropertyLists : public ::testing::Test {
protected:
    static FakeFilters Plugins()
    {
        FakeFilters filters;
        filters.decoders = {"None", "Modbus RTU", "PPP"};
        filters.inlines = {"None", "Comli slave"};
        return filters;
    }

    OptionsEnvironment Environment()
    {
        OptionsEnvironment environment;
        environment.filters = &filters_;
        return environment;
    }

    platform::mfc::ScriptedDialogs dialogs_;
    FakeFilters filters_ = Plugins();
    COptions options_{Environment()};
    FakeHost host_;
    platform::mfc::ManualTimers timers_;
};

// Each case sets type, protocol and side, plus the host's trqmon state, refills the page and
// checks the row order. ListedCommOptions must give the same list without a page.
TEST_F(PropertyLists, ThePortPageListsTheOptionsOfTheTypeAndTheLinkSide)
{
    const std::vector<int> serial = {
        OPTION_TYPE,           OPTION_PORT_PARAMETERS,         OPTION_PORT,                   OPTION_SPEED,
        OPTION_PARITY,         OPTION_DATA_BITS,               OPTION_STOP_BITS,              OPTION_HARDWARE_FLOW_CONTROL,
        OPTION_CTS_OUTPUT_CONTROL, OPTION_DSR_OUTPUT_CONTROL,  OPTION_DSR_SENSITIVITY,        OPTION_DTR_CONTROL,
        OPTION_RTS_CONTROL,    OPTION_SOFTWARE_FLOW_CONTROL,   OPTION_XON_XOFF_OUTPUT_CONTROL, OPTION_XON_XOFF_INPUT_CONTROL,
        OPTION_CONT_SEND_AFTER_XOFF, OPTION_XON_LIMIT,         OPTION_XOFF_LIMIT,             OPTION_XON_CHAR,
        OPTION_XOFF_CHAR};
    const struct {
        int type, protocol, side;
        bool trqmon;
        std::vector<int> rows;
    } cases[] = {
        {0, 0, 1, false, serial},
        {0, 0, 1, true, serial},
        {1, 0, 0, false,
         {OPTION_TYPE, OPTION_PROTOCOL, OPTION_SERVER_CLIENT, OPTION_LOCAL_PORT_NUMBER,
          OPTION_CLIENT_INACTIVITY_TIMEOUT}},
        {1, 0, 1, false,
         {OPTION_TYPE, OPTION_PROTOCOL, OPTION_SERVER_CLIENT, OPTION_IP_ADDRESS, OPTION_REMOTE_PORT_NUMBER,
          OPTION_LOCAL_PORT_NUMBER}},
        {1, 1, 0, false,
         {OPTION_TYPE, OPTION_PROTOCOL, OPTION_IP_ADDRESS, OPTION_REMOTE_PORT_NUMBER, OPTION_LOCAL_PORT_NUMBER,
          OPTION_CLIENT_INACTIVITY_TIMEOUT}},
        {1, 1, 1, false,
         {OPTION_TYPE, OPTION_PROTOCOL, OPTION_IP_ADDRESS, OPTION_REMOTE_PORT_NUMBER, OPTION_LOCAL_PORT_NUMBER,
          OPTION_CLIENT_INACTIVITY_TIMEOUT}},
        {2, 0, 1, false, {OPTION_TYPE, OPTION_PORT, OPTION_MONITOR}},
        {2, 0, 1, true, {OPTION_TYPE, OPTION_PORT, OPTION_MONITOR}},
        {3, 0, 1, false, {OPTION_TYPE, OPTION_PORT, OPTION_MONITOR}},
        {3, 0, 1, true, {OPTION_TYPE, OPTION_PORT, OPTION_MONITOR, OPTION_TIMESTAMPS}},
        {4, 0, 1, false,
         {OPTION_TYPE, OPTION_PORT, OPTION_PORT2, OPTION_SPEED, OPTION_PARITY, OPTION_DATA_BITS, OPTION_STOP_BITS,
          OPTION_MONITOR}},
        {4, 0, 1, true,
         {OPTION_TYPE, OPTION_PORT, OPTION_PORT2, OPTION_SPEED, OPTION_PARITY, OPTION_DATA_BITS, OPTION_STOP_BITS,
          OPTION_MONITOR, OPTION_TIMESTAMPS}},
    };
    CListCtrlCommSetting list(options_, host_);
    for (const auto& c : cases) {
        options_.SetValue(OPTION_TYPE, c.type);
        options_.SetValue(OPTION_PROTOCOL, c.protocol);
        options_.SetValue(OPTION_SERVER_CLIENT, c.side);
        host_.trqmon = c.trqmon;
        list.FillList();
        EXPECT_EQ(RowIds(list), c.rows) << "type " << c.type << " protocol " << c.protocol << " side " << c.side
                                        << " trqmon " << c.trqmon;
        EXPECT_EQ(ListedCommOptions(options_, c.trqmon), c.rows);
    }
    // With type 4, two ports are listed, and the caption of the first tells them apart.
    options_.SetValue(OPTION_TYPE, 4);
    host_.trqmon = true;
    list.FillList();
    EXPECT_EQ(list.topLevelItem(1)->text(0).toStdString(), "Port 1") << "the first of two ports";
}

// Each case starts from 17 with the value text refreshed. So a refused edit must leave both the
// option and its shown text at 17, and the count of messages before the edit shows whether this
// edit gave a message.
TEST_F(PropertyLists, ACharacterCodeIsTakenOnlyAsAByte)
{
    const struct {
        const char* text;
        std::optional<int> stored;  // none: refused
        const char* message;        // the message of a refusal, or none
    } cases[] = {
        {"65", 65, nullptr},
        {"0x41", 65, nullptr},
        {"0X41", 65, nullptr},
        {"'A'", 65, nullptr},
        {"\"A\"", 65, nullptr},
        {"0x123", 0x12, nullptr},
        {"0", 0, nullptr},
        {"255", 255, nullptr},
        {"256", std::nullopt, "Max value is 255!"},
        {"4294967296", std::nullopt, "Max value is 255!"},
        {"-1", std::nullopt, "Min value is 0!"},
        {"0x-1", std::nullopt, "Min value is 0!"},
        {"abc", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
    };
    CListCtrlCommSetting list(options_, host_);
    const int row = RowOf(list, OPTION_XON_CHAR);
    ASSERT_GE(row, 0);
    for (const auto& c : cases) {
        options_.SetValue(OPTION_XON_CHAR, 17);
        list.RefreshValues();
        const std::size_t shown = dialogs_.messages().size();
        EXPECT_EQ(list.ApplyEdit({row, 1, std::string(c.text)}), c.stored.has_value()) << c.text;
        const int expected = c.stored.value_or(17);
        EXPECT_EQ(options_.GetValue(OPTION_XON_CHAR), expected) << c.text;
        EXPECT_EQ(list.ValueTextOfRow(row), CharacterCodeText(expected)) << c.text;
        const std::vector<std::string> messages = dialogs_.messages();
        if (c.message) {
            ASSERT_EQ(messages.size(), shown + 1) << c.text;
            EXPECT_EQ(messages.back(), c.message) << c.text;
        } else {
            EXPECT_EQ(messages.size(), shown) << c.text;
        }
    }
}

TEST_F(PropertyLists, NumbersAndAddressesAreCheckedBeforeTheyAreStored)
{
    // Type 1 with protocol 1 lists the IP address, remote port and inactivity timeout rows, which
    // the cases need.
    options_.SetValue(OPTION_TYPE, 1);
    options_.SetValue(OPTION_PROTOCOL, 1);
    const struct {
        int option;
        const char* text;
        bool taken;
        const char* message;
    } cases[] = {
        {OPTION_REMOTE_PORT_NUMBER, "8080", true, nullptr},
        {OPTION_REMOTE_PORT_NUMBER, "65535", true, nullptr},
        {OPTION_REMOTE_PORT_NUMBER, "65536", false, "Max value is 65535!"},
        {OPTION_REMOTE_PORT_NUMBER, "4294967376", false, "Max value is 65535!"},
        {OPTION_REMOTE_PORT_NUMBER, "80a", false, nullptr},
        {OPTION_REMOTE_PORT_NUMBER, "-80", false, nullptr},
        {OPTION_REMOTE_PORT_NUMBER, "", true, nullptr},
        {OPTION_CLIENT_INACTIVITY_TIMEOUT, "2147483647", true, nullptr},
        {OPTION_CLIENT_INACTIVITY_TIMEOUT, "2147483648", false, "Max value is 2147483647!"},
        {OPTION_IP_ADDRESS, "127.0.0.1", true, nullptr},
        {OPTION_IP_ADDRESS, "192.168.1.255", true, nullptr},
        {OPTION_IP_ADDRESS, "10.0.1", false, nullptr},
        {OPTION_IP_ADDRESS, "300.1.1.1", false, nullptr},
        {OPTION_IP_ADDRESS, "host.local", false, nullptr},
        {OPTION_IP_ADDRESS, "", false, nullptr},
    };
    CListCtrlCommSetting list(options_, host_);
    for (const auto& c : cases) {
        const int row = RowOf(list, c.option);
        ASSERT_GE(row, 0) << c.option;
        const std::string before = options_.GetValueText(c.option);
        const std::size_t shown = dialogs_.messages().size();
        EXPECT_EQ(list.ApplyEdit({row, 1, std::string(c.text)}), c.taken) << c.text;
        // A taken edit stores the text exactly as typed, and a refused one leaves the option's
        // text as it was. Either way, the row must show what the option now holds.
        EXPECT_EQ(options_.GetValueText(c.option), c.taken ? c.text : before) << c.text;
        EXPECT_EQ(list.ValueTextOfRow(row), options_.GetValueText(c.option)) << c.text;
        EXPECT_EQ(dialogs_.messages().size(), shown + (c.message ? 1 : 0)) << c.text;
        if (c.message) {
            EXPECT_EQ(dialogs_.messages().back(), c.message);
        }
    }
}

TEST_F(PropertyLists, AnEditIsMadeAndEndedWithTheKeyboard)
{
    CListCtrlCommSetting list(options_, host_);
    list.resize(400, 600);
    list.show();
    QApplication::setActiveWindow(&list);

    // A digit opens the box with that digit; Enter stores the text.
    list.setCurrentItem(list.topLevelItem(RowOf(list, OPTION_XOFF_CHAR)));
    // The digit both opens the editor and becomes its first character. The 4-character limit fits
    // a form such as "0x41".
    QTest::keyClick(&list, Qt::Key_2);
    CEditItem* edit = OpenEditor<CEditItem>(list);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "2");
    EXPECT_EQ(edit->maxLength(), 4);
    QTest::keyClicks(edit, "0");
    // "2" then "0" make "20", which is stored as 20.
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(options_.GetValue(OPTION_XOFF_CHAR), 20);

    // Esc leaves everything as it was.
    list.setCurrentItem(list.topLevelItem(RowOf(list, OPTION_XON_CHAR)));
    QTest::keyClick(&list, Qt::Key_F2);
    edit = OpenEditor<CEditItem>(list);
    ASSERT_NE(edit, nullptr);
    // The option holds 17, which opens as hex text.
    EXPECT_EQ(edit->text(), "0x11") << "a character code opens in hexadecimal";
    QTest::keyClicks(edit, "99");
    QTest::keyClick(edit, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(options_.GetValue(OPTION_XON_CHAR), 17);

    // A choice opens as a list of the choices on the current one.
    list.setCurrentItem(list.topLevelItem(RowOf(list, OPTION_SPEED)));
    QTest::keyClick(&list, Qt::Key_Return);
    CComboItem* combo = OpenEditor<CComboItem>(list);
    ASSERT_NE(combo, nullptr);
    // The option stores the index of the choice, not its text. "19200" is index 8.
    EXPECT_EQ(combo->count(), 15);
    EXPECT_EQ(combo->currentText(), "9600");
    combo->setCurrentIndex(combo->findText("19200"));
    combo->End();
    QApplication::processEvents();
    EXPECT_EQ(options_.GetValue(OPTION_SPEED), 8);
    EXPECT_EQ(list.ValueTextOfRow(RowOf(list, OPTION_SPEED)), "19200");
    list.close();
}

// A value picked in the open list is the one taken, by keyboard and by mouse.
TEST_F(PropertyLists, AChoicePickedInTheOpenListIsTaken)
{
    CListCtrlCommSetting list(options_, host_);
    list.resize(400, 600);
    list.show();
    QApplication::setActiveWindow(&list);
    // Returns the combo only when its drop-down view is really shown, so that the clicks below
    // reach the list and not the closed box.
    const auto openList = [&]() -> CComboItem* {
        list.setCurrentItem(list.topLevelItem(RowOf(list, OPTION_SPEED)));
        QTest::keyClick(&list, Qt::Key_Return);
        CComboItem* combo = OpenEditor<CComboItem>(list);
        if (combo == nullptr)
            return nullptr;
        combo->showPopup();
        QApplication::processEvents();
        return combo->view()->isVisible() ? combo : nullptr;
    };

    CComboItem* combo = openList();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->currentText(), "9600");
    QAbstractItemView* choices = combo->view();
    // One step down from "9600" is "14400".
    QTest::keyClick(choices, Qt::Key_Down);
    QTest::keyClick(choices, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(list.ValueTextOfRow(RowOf(list, OPTION_SPEED)), "14400") << "picked with the keyboard";

    combo = openList();
    ASSERT_NE(combo, nullptr);
    choices = combo->view();
    const QModelIndex at = choices->model()->index(combo->findText("38400"), 0);
    choices->scrollTo(at);
    const QPoint where = choices->visualRect(at).center();
    // The pointer moves there before the click, so that the choice under it is hovered when the
    // button is pressed.
    QTest::mouseMove(choices->viewport(), where);
    QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, where);
    QApplication::processEvents();
    EXPECT_EQ(list.ValueTextOfRow(RowOf(list, OPTION_SPEED)), "38400") << "picked with the mouse";
    list.close();
}

TEST_F(PropertyLists, EnterAndF2OpenTheEditorBeforeAnyShortcut)
{
    // Window-wide shortcuts on F2 and Return stand for menu accelerators. stolen counts every time
    // one fires instead of the list taking the key.
    QWidget window;
    int stolen = 0;
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Return)}) {
        auto* action = new QAction(&window);
        action->setShortcut(key);
        QObject::connect(action, &QAction::triggered, [&stolen] { ++stolen; });
        window.addAction(action);
    }
    // window owns the list through its parent, so the list is deleted along with it.
    auto* list = new CListCtrlCommSetting(options_, host_, &window);
    list->resize(400, 600);
    window.resize(400, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    list->setFocus();
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_Return}) {
        list->setCurrentItem(list->topLevelItem(RowOf(*list, OPTION_XOFF_CHAR)));
        QTest::keyClick(list, key);
        CEditItem* edit = OpenEditor<CEditItem>(*list);
        ASSERT_NE(edit, nullptr) << key;
        QTest::keyClick(edit, Qt::Key_Escape);
        QApplication::processEvents();
    }
    EXPECT_EQ(stolen, 0);
}

TEST_F(PropertyLists, WhileConnectedThePortPageOpensNoEditor)
{
    CListCtrlCommSetting list(options_, host_);
    list.resize(400, 600);
    list.show();
    host_.connected = true;
    // The page reads host_.connected only when asked, so the colours are refreshed after the flag
    // changes.
    list.RefreshColors();
    const int row = RowOf(list, OPTION_XON_CHAR);
    list.setCurrentItem(list.topLevelItem(row));
    EXPECT_FALSE(list.StartEdit(row));
    for (int key : {Qt::Key_Return, Qt::Key_F2, Qt::Key_5})
        QTest::keyClick(&list, static_cast<Qt::Key>(key));
    // Shifting the row's rect 200 pixels right puts the click in the value column, where a click
    // would open an editor if one were allowed.
    const QRect value = list.visualItemRect(list.topLevelItem(row)).adjusted(200, 0, 0, 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, value.center());
    EXPECT_EQ(OpenEditor<CEditItem>(list), nullptr);
    EXPECT_EQ(OpenEditor<CComboItem>(list), nullptr);
    // The disabled look sets the list's base colour to the application's button colour.
    EXPECT_EQ(list.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));

    // The presets' menu does not open either.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    list.ShowContextMenu(QPoint(10, 10));
    // The option is still 0, so no preset from the menu was applied.
    EXPECT_EQ(options_.GetValue(OPTION_XON_XOFF_OUTPUT_CONTROL), 0);
}

TEST_F(PropertyLists, ClickingTheCaptionSelectsAndTheValueEdits)
{
    CListCtrlCommSetting list(options_, host_);
    list.resize(400, 600);
    list.show();
    const int row = RowOf(list, OPTION_XON_CHAR);
    const QRect rect = list.visualItemRect(list.topLevelItem(row));
    // x = 20 is in the caption column and x = 200 in the value column, given the 180-pixel
    // columns.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, rect.center().y()));
    EXPECT_EQ(list.currentItem(), list.topLevelItem(row));
    EXPECT_EQ(OpenEditor<CEditItem>(list), nullptr);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(200, rect.center().y()));
    EXPECT_NE(OpenEditor<CEditItem>(list), nullptr);
}

TEST_F(PropertyLists, SerialSettingsThePortCannotCarryAreNotOffered)
{
    CListCtrlCommSetting list(options_, host_);
    // These options show as not available, and their rows are greyed and cannot be edited.
    for (int id : {OPTION_DSR_OUTPUT_CONTROL, OPTION_DSR_SENSITIVITY, OPTION_CONT_SEND_AFTER_XOFF, OPTION_XON_LIMIT,
                   OPTION_XOFF_LIMIT}) {
        const int row = RowOf(list, id);
        ASSERT_GE(row, 0) << id;
        EXPECT_EQ(list.ValueTextOfRow(row), CListCtrlSetting::kNotAvailable) << id;
        EXPECT_TRUE(list.IsRowDisabled(row)) << id;
        EXPECT_FALSE(list.StartEdit(row)) << id;
    }

    const struct {
        int option;
        const char* missing;
        std::size_t offered;
    } choices[] = {
        {OPTION_STOP_BITS, "1,5", 2},
        {OPTION_DTR_CONTROL, "Handshake", 2},
        {OPTION_RTS_CONTROL, "Toggle", 3},
    };
    list.resize(400, 600);
    list.show();
    for (const auto& c : choices) {
        // Each choice list leaves out the entry the port cannot carry, so fewer choices are
        // offered. End closes the combo before the next one is opened.
        ASSERT_TRUE(list.StartEdit(RowOf(list, c.option)));
        CComboItem* combo = OpenEditor<CComboItem>(list);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->findText(c.missing), -1) << c.option;
        EXPECT_EQ(static_cast<std::size_t>(combo->count()), c.offered) << c.option;
        combo->End();
        QApplication::processEvents();
    }

    // A stored value that cannot take effect says so, and stays stored.
    options_.SetValue(OPTION_STOP_BITS, 1);
    list.RefreshValues();
    EXPECT_EQ(list.ValueTextOfRow(RowOf(list, OPTION_STOP_BITS)), "1,5 (not available on this system)");
    EXPECT_EQ(options_.GetValue(OPTION_STOP_BITS), 1);
}

TEST_F(PropertyLists, PresetsSetTheEightFlowControlOptions)
{
    const struct {
        unsigned command;
        std::vector<int> values;  // DTR, RTS, CTS out, DSR out, DSR sens, XON out, XON in, continue
    } cases[] = {
        {CListCtrlCommSetting::ID_PRESET_RTS_CTS, {1, 2, 1, 0, 0, 0, 0, 0}},
        {CListCtrlCommSetting::ID_PRESET_DTR_DSR, {2, 1, 0, 1, 0, 0, 0, 0}},
        {CListCtrlCommSetting::ID_PRESET_XON_XOFF, {0, 0, 0, 0, 0, 1, 1, 0}},
        {CListCtrlCommSetting::ID_PRESET_NONE, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    const int options[] = {OPTION_DTR_CONTROL,          OPTION_RTS_CONTROL,
                           OPTION_CTS_OUTPUT_CONTROL,   OPTION_DSR_OUTPUT_CONTROL,
                           OPTION_DSR_SENSITIVITY,      OPTION_XON_XOFF_OUTPUT_CONTROL,
                           OPTION_XON_XOFF_INPUT_CONTROL, OPTION_CONT_SEND_AFTER_XOFF};
    CListCtrlCommSetting list(options_, host_);
    for (const auto& c : cases) {
        // Every option starts at 1, so each 0 expected afterwards proves that the preset wrote it.
        for (int id : options)
            options_.SetValue(id, 1);
        options_.SetValue(OPTION_CONT_SEND_AFTER_XOFF, 1);
        list.ApplyPreset(c.command);
        for (std::size_t i = 0; i < std::size(options); ++i)
            EXPECT_EQ(options_.GetValue(options[i]), c.values[i]) << "preset " << c.command << " option " << options[i];
        // The row's text is refreshed from the preset too, not only the option.
        EXPECT_EQ(list.ValueTextOfRow(RowOf(list, OPTION_XON_XOFF_OUTPUT_CONTROL)), c.values[5] ? "True" : "False");
    }
}

TEST_F(PropertyLists, ChangingTheTypeRefillsThePortPageAMomentLater)
{
    CListCtrlCommSetting list(options_, host_);
    list.SetTimerHost(timers_);
    const int typeRow = RowOf(list, OPTION_TYPE);
    // This text names type 1. The status bar is told at once, but the rows change only when the
    // refill timer fires.
    list.NotifyEndEdit({typeRow, 1, std::string("Ethernet, Send/Recieve")});
    EXPECT_EQ(options_.GetValue(OPTION_TYPE), 1);
    EXPECT_EQ(host_.serialBarUpdates, 1);
    EXPECT_EQ(timers_.period(CListCtrlSetting::kRefillTimer), std::chrono::milliseconds(100));
    EXPECT_NE(RowOf(list, OPTION_SPEED), -1) << "not before the refill";
    // Firing the timer by hand stands in for the 100 ms wait. The timer stops after one refill.
    list.OnTimer(CListCtrlSetting::kRefillTimer);
    EXPECT_FALSE(timers_.isRunning(CListCtrlSetting::kRefillTimer)) << "once";
    EXPECT_EQ(RowOf(list, OPTION_SPEED), -1);
    EXPECT_NE(RowOf(list, OPTION_PROTOCOL), -1);

    list.NotifyEndEdit({RowOf(list, OPTION_IP_ADDRESS), 1, std::string("10.0.0.1")});
    EXPECT_FALSE(timers_.isRunning(CListCtrlSetting::kRefillTimer)) << "other rows need no refill";
    // An edit ended with no text is a cancelled one, so the option and timer are left alone.
    list.NotifyEndEdit({RowOf(list, OPTION_PROTOCOL), 1, std::nullopt});
    EXPECT_FALSE(timers_.isRunning(CListCtrlSetting::kRefillTimer)) << "a cancelled edit changes nothing";
}

TEST_F(PropertyLists, TheDisplayPageGreysWhatTheLayoutLeavesUnusedAndTellsTheViews)
{
    // A width of 0 and a break of 3 leave the bytes-per-row and character rows unused, so they
    // start disabled.
    options_.SetValue(OPTION_DISPLAY_WIDTH, 0);
    options_.SetValue(OPTION_BREAK, 3);
    CListCtrlDisplaySetting list(options_, host_);
    list.SetTimerHost(timers_);
    EXPECT_EQ(RowIds(list), (std::vector<int>{OPTION_FONT, OPTION_AUTOSCROLL, OPTION_DATA_FORMAT,
                                              OPTION_DATA_ADDRESS_FORMAT, OPTION_DISPLAY_WIDTH,
                                              OPTION_NUMBER_OF_BYTES_ROW, OPTION_BREAK, OPTION_CHARACTER}));
    const int bytesRow = RowOf(list, OPTION_NUMBER_OF_BYTES_ROW);
    EXPECT_TRUE(list.IsRowDisabled(bytesRow));
    EXPECT_FALSE(list.StartEdit(bytesRow));
    EXPECT_TRUE(list.IsRowDisabled(RowOf(list, OPTION_CHARACTER)));

    const struct {
        int option;
        const char* text;
        std::vector<int> hints;
        int rebuilds;
        bool refill;
    } cases[] = {
        {OPTION_AUTOSCROLL, "False", {}, 0, false},
        {OPTION_DATA_FORMAT, "Hex", {3}, 0, false},
        {OPTION_DATA_ADDRESS_FORMAT, "Hex", {3}, 0, false},
        {OPTION_DISPLAY_WIDTH, "Fixed", {3}, 1, true},
        {OPTION_NUMBER_OF_BYTES_ROW, "8", {3}, 1, false},
        {OPTION_NUMBER_OF_BYTES_ROW, "8x", {}, 0, false},
        {OPTION_NUMBER_OF_BYTES_ROW, "", {}, 0, false},
        {OPTION_NUMBER_OF_BYTES_ROW, "0", {}, 0, false},
        {OPTION_BREAK, "After character", {3}, 1, true},
        {OPTION_CHARACTER, "0x0A", {3}, 1, false},
    };
    for (const auto& c : cases) {
        host_.hints.clear();
        host_.rebuilds = 0;
        list.NotifyEndEdit({RowOf(list, c.option), 1, std::string(c.text)});
        EXPECT_EQ(host_.hints, c.hints) << c.option << " " << c.text;
        EXPECT_EQ(host_.rebuilds, c.rebuilds) << c.option << " " << c.text;
        EXPECT_EQ(timers_.isRunning(CListCtrlSetting::kRefillTimer), c.refill) << c.option;
        if (c.refill) {
            list.OnTimer(CListCtrlSetting::kRefillTimer);
            EXPECT_FALSE(list.IsRowDisabled(c.option == OPTION_BREAK ? RowOf(list, OPTION_CHARACTER) : bytesRow));
        }
    }
    EXPECT_EQ(options_.GetValue(OPTION_CHARACTER), 10);
    EXPECT_EQ(options_.GetValueText(OPTION_NUMBER_OF_BYTES_ROW), "8");
    const auto messages = dialogs_.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Min value is 1!"), 2)
        << "an empty row and a row of no bytes are refused aloud";
}

TEST_F(PropertyLists, TheFontDialogSetsFaceAndSizeAndTellsTheViews)
{
    CListCtrlDisplaySetting list(options_, host_);
    QFont asked;
    // The chooser gets the current font and returns a new one, or std::nullopt for a cancel. It is
    // called from within StartEdit, so the option is set when StartEdit returns.
    list.SetFontChooser([&](const QFont& initial) -> std::optional<QFont> {
        asked = initial;
        QFont chosen("DejaVu Sans Mono");
        chosen.setPointSize(14);
        return chosen;
    });
    ASSERT_TRUE(list.StartEdit(RowOf(list, OPTION_FONT)));
    // These are the options' defaults for the font row.
    EXPECT_EQ(asked.family(), "TRZ Large");
    EXPECT_EQ(asked.pointSize(), 12);
    EXPECT_EQ(options_.GetValueText(OPTION_FONT), "DejaVu Sans Mono, 14");
    EXPECT_EQ(list.ValueTextOfRow(RowOf(list, OPTION_FONT)), "DejaVu Sans Mono, 14");
    // A single hint of 2 reaches every view, and the send-data view is among them.
    EXPECT_EQ(host_.hints, std::vector<int>{2}) << "one notice, the send-data view's included";

    list.SetFontChooser([](const QFont&) { return std::nullopt; });
    ASSERT_TRUE(list.StartEdit(RowOf(list, OPTION_FONT)));
    // A cancel changes neither the option nor the hints.
    EXPECT_EQ(options_.GetValueText(OPTION_FONT), "DejaVu Sans Mono, 14") << "cancelled";
    EXPECT_EQ(host_.hints, std::vector<int>{2});
}

TEST_F(PropertyLists, TheFilterPageButtonFollowsTheInlineFilter)
{
    CListCtrlFilterSetting list(options_, host_);
    list.SetTimerHost(timers_);
    EXPECT_EQ(RowIds(list), (std::vector<int>{OPTION_FILTER1, OPTION_FILTER2, OPTION_FILTER3, OPTION_FILTER4,
                                              OPTION_INFO_LEVEL, OPTION_INLINE_FILTER}));
    QPushButton* button = list.PropertiesButton();
    EXPECT_EQ(options_.GetValueText(OPTION_INLINE_FILTER), "None");
    // With the inline filter "None", its properties button is disabled.
    EXPECT_FALSE(button->isEnabled());

    list.NotifyEndEdit({CListCtrlFilterSetting::kInlineFilterRow, 1, std::string("Comli slave")});
    // The button follows the filter only once the page is refilled.
    EXPECT_FALSE(button->isEnabled()) << "not before the refill";
    list.OnTimer(CListCtrlSetting::kRefillTimer);
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(host_.inlineProperties, 1);

    // The inline filter row is disabled on type 1 and while connected. The other rows stay
    // enabled.
    options_.SetValue(OPTION_TYPE, 1);
    list.FillList();
    EXPECT_FALSE(button->isEnabled()) << "no inline filter on the TCP/UDP link";
    EXPECT_TRUE(list.IsRowDisabled(CListCtrlFilterSetting::kInlineFilterRow));
    options_.SetValue(OPTION_TYPE, 0);
    host_.connected = true;
    list.FillList();
    EXPECT_TRUE(list.IsRowDisabled(CListCtrlFilterSetting::kInlineFilterRow)) << "bound while connected";
    EXPECT_FALSE(list.IsRowDisabled(0));
}

TEST_F(PropertyLists, TheInformationPageListsFixedRowsAndKeepsNothingTyped)
{
    CListCtrlInfoSetting list(options_, host_);
    // Memory and clock are given as functions or values, so the rows do not depend on the machine
    // running the test. 2400000000 Hz shows as 2400 MHz.
    list.SetMemorySize([] { return std::uint64_t{268435456} - 655360; });
    list.SetClockRate(2400000000);
    std::vector<std::string> captions;
    const auto read = [&] {
        captions.clear();
        for (int row = 0; row < list.RowCount(); ++row)
            captions.push_back(list.topLevelItem(row)->text(0).toStdString() + "=" + list.ValueTextOfRow(row));
    };
    read();
    // Indented captions mark rows that belong to the row above them.
    EXPECT_EQ(captions, (std::vector<std::string>{"Processor=", "                  Speed=2400 MHz", "RAM=256  MB"}))
        << "no processor or adapter rows until they are given";

    // Fields left as std::nullopt get no row, and 512 adds the L2 cache row. The empty adapter
    // gets no rows, so eth1 is numbered 1.
    list.SetProcessor({"Some CPU", std::nullopt, 512, std::nullopt});
    list.SetAdapters({{"", "", "", ""}, {"eth1", "10.0.0.2", "255.0.0.0", "00-11-22-33-44-55"}});
    read();
    EXPECT_EQ(captions, (std::vector<std::string>{
                            "Processor=Some CPU", "                  Speed=2400 MHz",
                            "                  L2 Cache=512 kb", "RAM=256  MB", "Adapter 1: Description=eth1",
                            "                  IP address=10.0.0.2", "                  Subnet mask=255.0.0.0",
                            "                  MAC address=00-11-22-33-44-55"}));
    // No row here stands for an option.
    for (int row = 0; row < list.RowCount(); ++row)
        EXPECT_EQ(list.OptionIdOfRow(row), -1);

    // A value can be opened so it can be copied, but whatever is typed is refused and the shown
    // text stays the same.
    ASSERT_TRUE(list.StartEdit(0)) << "a value opens for copying";
    EXPECT_FALSE(list.ApplyEdit({0, 1, std::string("typed")}));
    EXPECT_EQ(list.ValueTextOfRow(0), "Some CPU");
}

}  // namespace
}  // namespace analyzer
