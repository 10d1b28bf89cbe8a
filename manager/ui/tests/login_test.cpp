/*
 * Tests the login window TForm4, which Window() builds lazily from a LoginEnvironment holding a
 * manual clock, an answering dialog, settings loaded from a store in a temporary folder, and two
 * callbacks: one records the level opened, the other counts program ends. Try selects a user type,
 * types a password, presses the button and returns the level opened, or nullopt. Settings are read
 * only when the window is built, so tests that change the store either do so before the first
 * Window() call or reset window first. The clock's Sleeps and the dialog's texts record the waits
 * and messages after each attempt.
 */
#include "login_window.h"
#include "program_version.h"
#include "ui_test_support.h"

#include "platform/text/date_time_text.h"
#include "platform/settings/store.h"
#include "platform/clock/clock.h"
#include "testing/scoped_env.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;
using dvq::NivelAcesso;
using dvq::ui::testing::AnsweringDialog;
using platform::settings::Hive;
using platform::settings::Store;

// Indices into ComboBox1 for the two user types.
constexpr int kCliente = 0;
constexpr int kTecnico = 1;

// A login window on a manual clock, with its own settings folder.
class LoginTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so dir exists before store takes its path; the
    // clock starts at a fixed instant so date codes are reproducible.
    LoginTest() : store(dir.path()), clock(std::chrono::system_clock::from_time_t(1781000000)) {}

    void SetSetting(std::string_view name, std::string_view value)
    {
        // A failed ASSERT here returns only from this helper, and the test carries on.
        auto key = store.Create(Hive::CurrentUser, dvq::kChavePrograma);
        ASSERT_TRUE(key.ok());
        ASSERT_TRUE(key->SetString(name, value).ok());
    }

    dvq::ui::TForm4& Window()
    {
        // Built on first use so settings written before it are loaded; window is declared last, so
        // it is destroyed before the clock and dialog it refers to.
        if (!window) {
            window.emplace(dvq::ui::LoginEnvironment{
                clock, dialog, dvq::ManagerSettings::Load(store),
                [this](NivelAcesso level) { opened = level; },
                [this] { ++ended; },
            });
        }
        return *window;
    }

    std::optional<NivelAcesso> Try(int userType, const QString& password)
    {
        // Cleared first, so a refused attempt returns nullopt and not the level from an earlier
        // try.
        opened.reset();
        Window().ComboBox1->setCurrentIndex(userType);
        Window().MaskEdit1->setText(password);
        Window().Button1Click();
        return opened;
    }

    std::string DateCodeNow() const
    {
        // Derived from the clock's local time, so it changes as the clock advances (see
        // TheDateCodeFollowsTheHour).
        return dvq::CodigoData(platform::text::LocalDateTime(clock.WallNow()));
    }

    std::vector<std::chrono::milliseconds> Waits() const { return clock.Sleeps(); }

    testing_support::TempDir dir;
    Store store;
    platform::ManualClock clock;
    AnsweringDialog dialog;
    std::optional<NivelAcesso> opened;
    int ended = 0;
    std::optional<dvq::ui::TForm4> window;
};

TEST_F(LoginTest, DecidesTheLevelFromTheUserTypeAndPassword)
{
    struct Case {
        const char* name;
        int userType;
        std::string password;
        std::optional<NivelAcesso> level;
    };
    const Case cases[] = {
        {"client, empty password", kCliente, "", dvq::kCliente},
        {"client, any password", kCliente, "wrong", dvq::kCliente},
        {"client, technician password", kCliente, "qd,5172364415", dvq::kCliente},
        {"date code", kTecnico, DateCodeNow(), dvq::kTecnico},
        {"technician password", kTecnico, "qd,5172364415", dvq::kTecnicoDebug},
        {"version code", kTecnico, "r7qTecno131", dvq::kTecnico},
        {"technician password with a blank", kTecnico, "qd,5172364415 ", std::nullopt},
        {"empty password", kTecnico, "", std::nullopt},
        {"version code prefix only", kTecnico, "r7qTecno", std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh window per case, so failures from earlier cases add no waits and count toward no
        // program end.
        window.reset();
        EXPECT_EQ(Try(c.userType, QString::fromStdString(c.password)), c.level) << c.name;
    }
}

TEST_F(LoginTest, TheDateCodeFollowsTheHour)
{
    const std::string thisHour = DateCodeNow();
    clock.Advance(1h);
    EXPECT_NE(DateCodeNow(), thisHour);
    // The code of the previous hour is refused once the clock has moved on an hour.
    EXPECT_EQ(Try(kTecnico, QString::fromStdString(thisHour)), std::nullopt);
    EXPECT_EQ(Try(kTecnico, QString::fromStdString(DateCodeNow())), dvq::kTecnico);
}

TEST_F(LoginTest, TechnicianPasswordAndPrefixComeFromTheSettings)
{
    // The stored value replaces the built-in password, which is then refused; the prefix likewise
    // replaces the built-in one, and the version code is that prefix followed by "131".
    SetSetting(dvq::kValorSenhaTecnico, dvq::ProtegeSenha("outra,senha", 1000));
    SetSetting(dvq::kValorPrefixoCodigoVersao, "ABCDEFGH");
    EXPECT_EQ(Try(kTecnico, "qd,5172364415"), std::nullopt);
    EXPECT_EQ(Try(kTecnico, "outra,senha"), dvq::kTecnicoDebug);
    EXPECT_EQ(Try(kTecnico, "ABCDEFGH131"), dvq::kTecnico);
    EXPECT_EQ(Try(kTecnico, "r7qTecno131"), std::nullopt);

    // Reads the store's file from the temporary folder to check that the typed text appears
    // nowhere in it.
    const std::string stored = testing_support::readFile(dir.file("user.reg"));
    EXPECT_EQ(stored.find("outra,senha"), std::string::npos) << "the password is never stored as it is typed";
}

TEST_F(LoginTest, AStoredPrefixThatIsEmptyOrNotEightCharactersIsRefusedAndTheDefaultKept)
{
    for (const char* prefix : {"", "ABC", "ABCDEFGHI"}) {
        SCOPED_TRACE(prefix);
        SetSetting(dvq::kValorPrefixoCodigoVersao, prefix);
        window.reset();
        EXPECT_EQ(Try(kTecnico, "r7qTecno131"), dvq::kTecnico);
        window.reset();
        EXPECT_EQ(Try(kTecnico, QString(prefix) + "131"), std::nullopt);
    }
    SetSetting(dvq::kValorPrefixoCodigoVersao, "Preço123");
    window.reset();
    // The length is counted in characters, not bytes: the 'ç' takes two bytes in UTF-8 yet the
    // prefix is accepted.
    EXPECT_EQ(Try(kTecnico, QString::fromUtf8("Preço123131")), dvq::kTecnico) << "eight characters, nine bytes";
}

TEST_F(LoginTest, AStoredPasswordMadeByAStandardPbkdf2ToolIsAccepted)
{
    // Python: hashlib.pbkdf2_hmac("sha256", b"outra,senha", salt, 1000)
    SetSetting(dvq::kValorSenhaTecnico,
               "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$"
               "17fda631846bb1b614e20e5ece444e2c50ad5531116d9e47765f2a2d58b34a48");
    // Fields are separated by '$': the scheme name, the iteration count, then salt and hash in
    // hex; changing one letter's case is refused.
    EXPECT_EQ(Try(kTecnico, "outra,senha"), dvq::kTecnicoDebug);
    EXPECT_EQ(Try(kTecnico, "outra,senhA"), std::nullopt);
}

TEST_F(LoginTest, AnUnreadableStoredPasswordAcceptsNothing)
{
    // A plain-text value, a zero iteration count and a non-hex salt each leave no password
    // accepted, not even the built-in one.
    for (const char* stored : {"qd,5172364415", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$10$zz$"}) {
        window.reset();
        SetSetting(dvq::kValorSenhaTecnico, stored);
        EXPECT_EQ(Try(kTecnico, "qd,5172364415"), std::nullopt) << stored;
    }
}

// Typed as people do: the password, Enter (to "Continuar"), Enter.
TEST_F(LoginTest, ThePasswordThenEnterTwiceLogsIn)
{
    Window().show();
    Window().ComboBox1->setCurrentIndex(kTecnico);
    QTest::keyClicks(Window().MaskEdit1, "qd,5172364415");
    QTest::keyClick(Window().MaskEdit1, Qt::Key_Return);
    EXPECT_FALSE(opened) << "the first Enter only moves on";
    QWidget* focado = Window().focusWidget();
    // The first Enter only moves focus to Button1; Enter on it then submits.
    ASSERT_EQ(focado, static_cast<QWidget*>(Window().Button1));
    QTest::keyClick(focado, Qt::Key_Return);
    EXPECT_EQ(opened, dvq::kTecnicoDebug);
}

TEST_F(LoginTest, FiveFailuresThenASuccessOpenTheMainWindow)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Try(kTecnico, "wrong"), std::nullopt);
    EXPECT_EQ(Try(kTecnico, "qd,5172364415"), dvq::kTecnicoDebug);
    EXPECT_EQ(ended, 0);
    // Each failure waits one second longer than the one before, and each shows the same message.
    EXPECT_EQ(Waits(), (std::vector<std::chrono::milliseconds>{1s, 2s, 3s, 4s, 5s}));
    EXPECT_EQ(dialog.texts, std::vector<QString>(5, QString::fromUtf8("Senha inválida")));
}

TEST_F(LoginTest, TheSixthFailureWaitsSixSecondsAndEndsTheProgram)
{
    for (int i = 0; i < 5; ++i) {
        Try(kTecnico, "wrong");
        EXPECT_EQ(ended, 0) << "after failure " << i + 1;
    }
    Try(kTecnico, "wrong");
    EXPECT_EQ(ended, 1);
    // The sixth wait is six seconds, and its message is shown before the end callback runs.
    EXPECT_EQ(Waits().back(), 6s);
    EXPECT_EQ(dialog.texts.size(), 6u) << "the message comes before the end";
}

TEST_F(LoginTest, NoUserTypeChosenIsRefusedWithoutCountingAnAttempt)
{
    // Index -1 means no user type is selected.
    Window().ComboBox1->setCurrentIndex(-1);
    Window().Button1Click();
    EXPECT_EQ(dialog.texts, std::vector<QString>{QString::fromUtf8("Selecione o tipo de usuário!")});
    EXPECT_EQ(Window().FailedAttempts(), 1);
    // No wait is recorded for this refusal.
    EXPECT_TRUE(Waits().empty());
}

TEST_F(LoginTest, ShowsTheVersionWithAPointAndTheClockInTheStatusBar)
{
    EXPECT_EQ(dvq::ui::TextoVersao(), "1.31");
    EXPECT_EQ(Window().Label2->text(), QString::fromUtf8("Versão 1.31"));
    const auto now = platform::text::LocalDateTime(clock.WallNow());
    EXPECT_EQ(Window().StatusPanel1().toStdString(), platform::text::FormatDateTime("dd/MM/yyyy hh:nn", now));
    clock.Advance(61s);
    // Called directly rather than waiting for the timer, after moving the clock past the next
    // minute.
    Window().Timer1Timer();
    EXPECT_EQ(Window().StatusPanel1().toStdString(),
              platform::text::FormatDateTime("dd/MM/yyyy hh:nn", platform::text::LocalDateTime(clock.WallNow())));
}

TEST_F(LoginTest, AClientTypeDisablesThePasswordFieldWhichAlwaysShowsStars)
{
    auto passwordCharacter = [this] {
        QLineEdit* field = Window().MaskEdit1;
        return field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field);
    };
    // The password character stays '*' whether the field is enabled or not; choosing client only
    // disables the field.
    EXPECT_EQ(passwordCharacter(), '*');
    Window().ComboBox1->setCurrentIndex(kCliente);
    EXPECT_FALSE(Window().MaskEdit1->isEnabled());
    EXPECT_EQ(passwordCharacter(), '*');
    Window().ComboBox1->setCurrentIndex(kTecnico);
    EXPECT_TRUE(Window().MaskEdit1->isEnabled());
    EXPECT_EQ(passwordCharacter(), '*');
}

TEST_F(LoginTest, ClosingTheLoginWindowEndsTheProgram)
{
    Window().show();
    Window().close();
    // Closing calls the end callback once and opens no level.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(opened.has_value());
}

}  // namespace
