/*
 * Tests the configuration page inside a shown main window, with a recording link standing in for
 * the controller. The clock test sets the date and time combos and checks the exact command text.
 * It then checks that the clock buttons stay disabled until the thread answers through
 * RelogioAtualizado. The channel test checks which lists and labels each channel type brings and
 * what the sent configuration holds.
 */
#include "pages/configuration_page.h"

#include "link_control.h"
#include "main_window_fixture.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace dvq::ui {
namespace {

using testing::MainWindowFixture;

class ConfigurationPageTest : public ::testing::Test, public MainWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Show());
        form.SetButtons(true);
    }
    ConfigurationPage& page() { return form.Configuracao(); }
};

// Collects the combo's item texts in order, so a whole list can be compared at once.
QStringList Itens(const QComboBox* lista)
{
    QStringList itens;
    for (int i = 0; i < lista->count(); ++i)
        itens << lista->itemText(i);
    return itens;
}

TEST_F(ConfigurationPageTest, TheClockGoesWithTheChosenDateAndItsButtonsWaitForTheThread)
{
    // The year list ends ten years ahead, as two digits. A current year of 2025 gives "35".
    const QString ultimo = QString("%1").arg((QDate::currentDate().year() + 10) % 100, 2, 10, QChar('0'));
    EXPECT_EQ(page().ComboAno->itemText(page().ComboAno->count() - 1), ultimo);
    page().ComboDia->setCurrentText("29");
    page().ComboMes->setCurrentText("02");
    page().ComboAno->setCurrentText("28");
    page().ComboHora->setCurrentText("07");
    page().ComboMinuto->setCurrentText("05");
    page().Button19->click();
    // The command drops leading zeros and gives a full year: 29/02/28 07:05 becomes "29/2/2028
    // 7:5". February 29 is accepted because 2028 is a leap year.
    EXPECT_EQ(link->Count("SetClock 29/2/2028 7:5"), 1);
    EXPECT_FALSE(page().Button19->isEnabled());
    EXPECT_FALSE(page().Button23->isEnabled());
    // A reply of either kind re-enables both buttons. Each reply shows its own message, confirmed
    // first and then not confirmed.
    page().RelogioAtualizado(true);
    EXPECT_TRUE(page().Button19->isEnabled() && page().Button23->isEnabled());
    page().RelogioAtualizado(false);
    ASSERT_EQ(dialog.texts.size(), 2u);
    EXPECT_EQ(dialog.texts[0], QString::fromUtf8("Relógio da DVQ atualizado."));
    EXPECT_EQ(dialog.texts[1], QString::fromUtf8("A DVQ não confirmou o novo horário."));
}

TEST_F(ConfigurationPageTest, TheChannelFieldsFollowTheTypeAndGoOutAsTheirFirstCharacters)
{
    page().ComboBox18->setCurrentText("I - Tagorvex");
    EXPECT_EQ(page().Label18->text(), QString::fromUtf8("Endereço"));
    EXPECT_EQ(Itens(page().ComboBox15), (QStringList{"10 segundos", "20 segundos", "30 segundos"}));
    page().ComboBox17->setCurrentText("04");
    page().ComboBox16->setCurrentText("EA");
    page().Button24->click();
    ASSERT_EQ(link->configuracoes.size(), 1u);
    // Each field goes out as the first characters of its text, so "10 segundos" is sent as "10".
    EXPECT_EQ(link->configuracoes[0], (std::vector<std::string>{"I", "04", "01", "10", "EA"}));

    // Changing the type to Gilbarco replaces the lists and the label for that brand.
    page().ComboBox18->setCurrentText("G - Gilbarco");
    EXPECT_EQ(Itens(page().ComboBox16), (QStringList{"01", "02", "03", "04"}));
    EXPECT_EQ(Itens(page().ComboBox14), (QStringList{"3A", "3E", "2A", "2E"}));
    EXPECT_EQ(page().Label20->text(), "Num. de Bicos");

    page().Button25->click();
    EXPECT_EQ(link->Count("LeConfiguracoes"), 1);
    page().AdicionaTexto("(C01W3A0102AB)");
    // After text is added to the memo, Button18 empties it.
    page().Button18->click();
    EXPECT_TRUE(page().memoConfig->toPlainText().isEmpty());
}

}  // namespace
}  // namespace dvq::ui
