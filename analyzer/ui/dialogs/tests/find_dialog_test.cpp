/*
 * Exercises the find dialog inside a fixture that points the settings at a fresh temporary folder,
 * so each test starts with no stored history or options. Text is typed into the history combo box,
 * and formats and directions are chosen by checking buttons found by their control id as object
 * name. OnOK then parses the text, and the tests read the resulting bytes, the stored Find List
 * entries and the messages from ScriptedDialogs. A later CFind on the same app reads back what an
 * earlier one stored.
 */
#include "analyzer/ui/dialogs/find_dialog.h"

#include "platform/mfc/qt/win_app.h"
#include "platform/mfc/scripted_dialogs.h"
#include "testing/scoped_env.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace analyzer {
namespace {

class FindDialog : public ::testing::Test {
protected:
    FindDialog() { app.SetRegistryKey("TRZ"); }

    // Types the text into the dialog's field and presses "Find next".
    bool Search(const std::string& text, int format = 0)
    {
        // OnInitDialog runs first each time so the fields are refilled from the stored settings
        // before typing.
        find.OnInitDialog();
        Type(text);
        Click(format == 0 ? CFind::IDC_FORMAT_HEX : CFind::IDC_FORMAT_ASCII);
        return find.OnOK();
    }
    void Type(const std::string& text)
    {
        // The history combo is found by its control id used as object name.
        find.findChild<QComboBox*>(QString::number(CFind::IDC_HISTORY))->setEditText(QString::fromUtf8(text.c_str()));
    }
    void Click(int id) { Button(id)->setChecked(true); }
    QAbstractButton* Button(int id) { return find.findChild<QAbstractButton*>(QString::number(id)); }
    std::string Saved(int index) { return app.GetProfileString("Find List", std::to_string(index), "<none>"); }

    // Declared before configDir and app, which are built in declaration order, so TRZ_CONFIG_DIR
    // already names the temporary folder when the app is made.
    testing_support::TempDir config;
    testing_support::ScopedEnv configDir{"TRZ_CONFIG_DIR", config.path()};
    platform::mfc::ScriptedDialogs dialogs;
    platform::mfc::CWinApp app{"TRZ"};
    CFind find{nullptr, app};
};

}  // namespace

TEST_F(FindDialog, HexTextsGiveTheirBytesOrAreRefused)
{
    struct Case {
        const char* text;
        int format;
        bool accepted;
        std::string pattern;
        const char* message;
    };
    // In hex each byte is two digits followed by a space. A run without spaces is refused, and
    // text giving no bytes, such as a lone digit, counts as empty.
    const Case cases[] = {
        {"41 42 43", 0, true, "ABC", nullptr},
        {"41 42 43 ", 0, true, "ABC", nullptr},
        {"ff 00", 0, true, std::string("\xFF\0", 2), nullptr},
        {"41 4", 0, true, "A", nullptr},  // a lone last digit is not read
        {"414243", 0, false, "", "This is not an Hex string!"},
        {"zz", 0, false, "", "This is not an Hex string!"},
        {"4", 0, false, "", "Can not search for an empty string!"},
        {"", 0, false, "", "Can not search for an empty string!"},
        {"", 1, false, "", "Can not search for an empty string!"},
        {"41 42", 1, true, "41 42", nullptr},
        // The ASCII form in the views' code page: "€" is the byte 0x80.
        {"€“x”", 1, true, "\x80\x93x\x94", nullptr},
    };
    // Accepted text adds no message and refused text adds exactly one, so counts are compared with
    // the size taken before each search. The ff 00 pattern is built with length 2 to keep its zero
    // byte.
    for (const Case& c : cases) {
        const std::size_t before = dialogs.messages().size();
        EXPECT_EQ(Search(c.text, c.format), c.accepted) << c.text;
        const auto messages = dialogs.messages();
        if (c.accepted) {
            EXPECT_EQ(find.GetPatternBytes(), c.pattern) << c.text;
            EXPECT_EQ(messages.size(), before) << c.text;
        } else {
            ASSERT_EQ(messages.size(), before + 1) << c.text;
            EXPECT_EQ(messages.back(), c.message) << c.text;
        }
    }
}

TEST_F(FindDialog, AFreshInstallationSearchesDownInBothDirectionsInHex)
{
    find.OnInitDialog();
    EXPECT_TRUE(Button(CFind::IDC_DOWN)->isChecked());
    EXPECT_TRUE(Button(CFind::IDC_BOTH)->isChecked());
    EXPECT_TRUE(Button(CFind::IDC_FORMAT_HEX)->isChecked());
    EXPECT_TRUE(find.IsDirectionDown());
    EXPECT_EQ(find.GetDataDirection(), CFind::DATA_BOTH);
}

TEST_F(FindDialog, TheSettingsAreKeptForTheNextOpening)
{
    find.OnInitDialog();
    Click(CFind::IDC_UP);
    Click(CFind::IDC_IN);
    Type("41");
    ASSERT_TRUE(find.OnOK());
    EXPECT_EQ(app.GetProfileInt("Find List", "Direction", -1), 0);
    EXPECT_EQ(app.GetProfileInt("Find List", "Data direction", -1), CFind::DATA_IN);

    // A second dialog on the same app starts from what the first stored: direction 0 is up, and
    // the typed text heads its history.
    CFind again(nullptr, app);
    again.OnInitDialog();
    EXPECT_FALSE(again.IsDirectionDown());
    EXPECT_EQ(again.GetDataDirection(), CFind::DATA_IN);
    EXPECT_TRUE(again.findChild<QAbstractButton*>(QString::number(CFind::IDC_UP))->isChecked());
    EXPECT_EQ(again.HistoryTexts(), QStringList{"41"});
}

TEST_F(FindDialog, TheSelectedBytesBecomeTheText)
{
    find.SetPatternBytes(std::string("\0\xFF", 2));
    find.OnInitDialog();
    // Each byte is shown as two hex digits and a space, so two bytes give six characters.
    EXPECT_EQ(find.GetText(), "00 FF ");
    // A long selection shows what fits in the field.
    find.SetPatternBytes(std::string(1000, 'A'));
    find.OnInitDialog();
    // 1000 bytes would give 3000 characters; only the first 255 are kept.
    EXPECT_EQ(find.GetText().size(), 255u);
    EXPECT_EQ(find.GetText().substr(0, 6), "41 41 ");
    find.SetAsciiFormat(true);
    find.SetPatternBytes("ab\x80");
    find.OnInitDialog();
    EXPECT_EQ(find.GetText(), "ab\x80");
    EXPECT_EQ(find.findChild<QComboBox*>(QString::number(CFind::IDC_HISTORY))->currentText().toStdString(), "ab€")
        << "shown as the views show the byte";
    EXPECT_TRUE(Button(CFind::IDC_FORMAT_ASCII)->isChecked());
}

TEST_F(FindDialog, HistoryIsNewestFirstWithoutDuplicatesAndSixteenLong)
{
    // i runs from 0 to 16, typing 40 10 up to 46 26. Newest first puts 46 26 at index 0 and 41 11,
    // the second one typed, at index 15.
    for (int i = 0; i < 17; ++i)
        ASSERT_TRUE(Search("4" + std::to_string(i % 10) + " " + std::to_string(10 + i), 0));
    // Seventeen different texts: the oldest is not saved.
    EXPECT_EQ(Saved(0), "46 26");
    EXPECT_EQ(Saved(15), "41 11");
    EXPECT_EQ(Saved(16), "<none>");

    find.OnInitDialog();
    ASSERT_EQ(find.HistoryTexts().size(), 16);
    EXPECT_EQ(find.HistoryTexts().front(), "46 26");
    EXPECT_EQ(find.HistoryTexts().back(), "41 11");

    // A text already in the list, in other letter case too, does not move.
    ASSERT_TRUE(Search("ab", 1));
    ASSERT_TRUE(Search("AB", 1));
    // ab goes in front and pushes the oldest entry, 41 11, out; AB and 45 25 match entries already
    // there. 45 25 still parses to the bytes 0x45 0x25, that is E%.
    ASSERT_TRUE(Search("45 25", 0));
    EXPECT_EQ(Saved(0), "ab");
    EXPECT_EQ(Saved(1), "46 26");
    EXPECT_EQ(Saved(5), "42 22");  // unchanged place behind the new one
    find.OnInitDialog();
    EXPECT_EQ(find.HistoryTexts().front(), "ab");
    EXPECT_EQ(find.HistoryTexts().size(), 16);
    EXPECT_EQ(find.GetPatternBytes(), "E%");
}

TEST_F(FindDialog, SettingsWithDuplicatesOrGapsReadAsAList)
{
    // X repeats x in another letter case and is dropped; reading stops at the missing index 3, so
    // index 4 is never read.
    app.WriteProfileString("Find List", "0", "x");
    app.WriteProfileString("Find List", "1", "X");
    app.WriteProfileString("Find List", "2", "y");
    app.WriteProfileString("Find List", "4", "after a gap");
    find.OnInitDialog();
    EXPECT_EQ(find.HistoryTexts(), (QStringList{"x", "y"}));
}

TEST_F(FindDialog, RunsModallyAndAnswersOkOnlyForAValidPattern)
{
    // The zero-delay timer runs once DoModal's event loop has started. The buttons named 1 and 2
    // end the dialog with IDOK and IDCANCEL, as the results show.
    QTimer::singleShot(0, &find, [this] {
        Type("zz");
        Button(1)->click();  // refused: stays open
        Type("01 02");
        Button(1)->click();
    });
    EXPECT_EQ(find.DoModal(), platform::mfc::IDOK);
    EXPECT_EQ(find.GetPatternBytes(), "\x01\x02");
    EXPECT_EQ(dialogs.messages().size(), 1u);

    // Cancelling leaves the bytes of the last accepted search.
    QTimer::singleShot(0, &find, [this] { Button(2)->click(); });
    EXPECT_EQ(find.DoModal(), platform::mfc::IDCANCEL);
    EXPECT_EQ(find.GetPatternBytes(), "\x01\x02");
}

TEST_F(FindDialog, Picture)
{
    // The search fills the history before the picture; the set bytes then fill the field.
    ASSERT_TRUE(Search("41 42", 0));
    find.SetPatternBytes("\x01\x02");
    find.OnInitDialog();
    find.adjustSize();
    const char* binary = std::getenv("TRZ_BINARY_DIR");
    const QString folder = QString(binary ? binary : ".") + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(find.grab().save(folder + "/TRZ-find.png"));
}

}  // namespace analyzer
