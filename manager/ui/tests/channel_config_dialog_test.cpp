/*
 * Tests the channel configuration dialog against a RecordingLink that keeps each frame it is
 * handed. The dialog is opened for a type, channel and nozzle, and Button1 starts a send. The test
 * then calls the timer's handler by hand for as long as the timer stays enabled, so each paced
 * frame goes out without any real wait. The tests check the frames' content and order, the
 * progress bar, the dialog's result and the locking of the check boxes.
 */
#include "channel_config_dialog.h"
#include "main_window_fixture.h"

#include "dvq/protocol/frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace dvq::ui {
namespace {

using testing::RecordingLink;

class ChannelConfigTest : public ::testing::Test {
protected:
    // link is declared before form, so the pointer the dialog gets already points to a built
    // object.
    ChannelConfigTest() : form([this] { return &link; }) {}

    void Abre(const QString& tipo, int canal, int endereco)
    {
        form.Prepara(tipo, canal, endereco);
        form.show();
    }
    // Every paced frame, as the timer would send them.
    void EnviaTudo()
    {
        form.Button1Click();
        // The guard of 64 ticks ends the loop even if the timer never turns itself off. The bar's
        // value is recorded before each tick.
        for (int guarda = 0; guarda < 64 && form.Timer1->Enabled(); ++guarda) {
            progresso.push_back(form.ProgressBar1->value());
            form.Timer1Timer();
        }
    }

    RecordingLink link;
    TForm2 form;
    std::vector<int> progresso;
};

TEST_F(ChannelConfigTest, OpeningLocksItsOwnChannelAndNozzle)
{
    Abre("B", 3, 2);
    for (int c = 1; c <= 8; ++c) {
        SCOPED_TRACE(c);
        // The opening channel is ticked and locked. Every other channel stays free to tick.
        EXPECT_EQ(form.CheckBoxCanal[c - 1]->isChecked(), c == 3);
        EXPECT_EQ(form.CheckBoxCanal[c - 1]->isEnabled(), c != 3);
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(form.CheckBoxBico[c - 1][n - 1]->isChecked(), c == 3 && n == 2);
            // Only the opening channel's nozzles are enabled, except its own nozzle, which is
            // ticked and locked.
            EXPECT_EQ(form.CheckBoxBico[c - 1][n - 1]->isEnabled(), c == 3 && n != 2);
        }
    }
    form.CheckBoxCanal[4]->setChecked(true);
    // Ticking a channel enables its nozzles, and unticking it disables them again.
    EXPECT_TRUE(form.CheckBoxBico[4][0]->isEnabled());
    form.CheckBoxCanal[4]->setChecked(false);
    EXPECT_FALSE(form.CheckBoxBico[4][0]->isEnabled());
    EXPECT_EQ(form.windowTitle(), "Canal 3");
}

TEST_F(ChannelConfigTest, PumpFramesInChannelAndNozzleOrderPacedByTheTimer)
{
    Abre("B", 3, 2);
    form.ComboBox5->setCurrentText("G - Gilbarco");
    form.ComboBox1->setCurrentText("2E");
    form.ComboBox2->setCurrentText("02");
    form.CheckBoxCanal[4]->setChecked(true);
    form.CheckBoxBico[4][3]->setChecked(true);
    form.CheckBoxBico[4][0]->setChecked(true);
    // Channel 7 is ticked with no nozzle, so it adds no frame.
    form.CheckBoxCanal[6]->setChecked(true);  // a channel with no nozzle ticked
    EnviaTudo();
    const std::vector<std::vector<std::string>> esperadas = {
        {"G", "03", "2E", "02", "02"}, {"G", "05", "2E", "01", "02"}, {"G", "05", "2E", "04", "02"}};
    EXPECT_EQ(link.configuracoes, esperadas);
    EXPECT_EQ(form.Timer1->Interval(), TForm2::kPausaMs);
    EXPECT_EQ(form.ProgressBar1->maximum(), 3);
    EXPECT_EQ(form.ProgressBar1->value(), 3);
    // Three ticks ran, with the bar at 1, 1 and 2 before them and at 3, its maximum, at the end.
    EXPECT_EQ(progresso, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(link.sensores.empty());
}

TEST_F(ChannelConfigTest, SensorFunctionsSendTheirCodes)
{
    const struct {
        int radio;
        const char* codigos;
    } casos[] = {{0, "20FE"}, {1, "00FA"}, {2, "10F2"}, {3, "27EA"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigos);
        link.sensores.clear();
        // Reopening for type "I" resets the dialog for each case, locks the brand box and shows
        // the seconds list.
        Abre("I", 1, 1);
        EXPECT_FALSE(form.ComboBox5->isEnabled());
        EXPECT_EQ(form.ComboBox1->currentText(), "20 segundos");
        form.RadioButton[caso.radio]->setChecked(true);
        form.CheckBoxCanal[7]->setChecked(true);
        form.CheckBoxBico[7][2]->setChecked(true);
        EnviaTudo();
        ASSERT_EQ(link.sensores.size(), 2u);
        // The opening channel 1, nozzle 1 goes first, then channel 8, nozzle 3. Each frame gets
        // its check added.
        EXPECT_EQ(link.sensores[0], dvq::protocol::AdicionaCheck(std::string("?CI0101") + caso.codigos));
        EXPECT_EQ(link.sensores[1], dvq::protocol::AdicionaCheck(std::string("?CI0803") + caso.codigos));
        EXPECT_TRUE(link.configuracoes.empty());
    }
}

TEST_F(ChannelConfigTest, CancelSendsNothing)
{
    Abre("B", 1, 1);
    form.Button2Click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(link.configuracoes.empty());
}

}  // namespace
}  // namespace dvq::ui
