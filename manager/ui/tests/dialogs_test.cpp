/*
 * Tests three dialogs: the connecting dialog TForm6, the progress dialog TForm5 and the details
 * dialog TForm10. Each timed check advances a ManualClock and then calls the timer handler itself,
 * so the results depend on the clock and not on real timers. The connecting dialog lights its
 * stages and animates a waiting label on Timer1. After stage 3 it counts the connection time on
 * Timer2 and closes itself. The progress dialog closes once no report has come for 1500 ms,
 * counted in timer steps.
 */
#include "connecting_dialog.h"
#include "details_dialog.h"
#include "progress_dialog.h"
#include "qstring_printer.h"

#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace dvq::ui {
namespace {

using namespace std::chrono_literals;

class ConnectingDialogTest : public ::testing::Test {
protected:
    ConnectingDialogTest()
    {
        // Each test starts at stage 1, shown, with the waiting animation running, as a connection
        // that has just begun.
        dialog.SetEtapa(1);
        dialog.show();
        dialog.Timer1->SetEnabled(true);
    }

    // Advances the clock in steps of the 1000 ms timer, as the timer would.
    void Tick(int times)
    {
        for (int i = 0; i < times; ++i) {
            // The clock moves before the handler runs because Timer2Timer reads the elapsed time
            // from the clock, not from the number of calls.
            clock.Advance(1000ms);
            dialog.Timer2Timer();
        }
    }

    platform::ManualClock clock;
    // Declared after clock so that clock is already built when the dialog takes it; members are
    // built in declaration order.
    TForm6 dialog{clock};
};

TEST_F(ConnectingDialogTest, StagesLightUpToTheCurrentOne)
{
    // SetEtapa(1) in the fixture still leaves every picture neutral. SetEtapa(2) then marks stages
    // 1 and 2 active, but not 3.
    for (int stage = 1; stage <= 3; ++stage)
        EXPECT_EQ(dialog.FiguraEtapa(stage), Figura::EtapaNeutra);
    dialog.SetEtapa(2);
    EXPECT_TRUE(dialog.EtapaAtiva(1));
    EXPECT_TRUE(dialog.EtapaAtiva(2));
    EXPECT_FALSE(dialog.EtapaAtiva(3));
    EXPECT_EQ(dialog.Etapa(), 2);
}

TEST_F(ConnectingDialogTest, WaitingAnimationGrowsAndStartsAgain)
{
    QStringList texts;
    // Seven ticks go through the cycle of five texts (no dots, then one to four) and start it
    // again. The bar moves by one on each tick, so it ends at 7.
    for (int i = 0; i < 7; ++i) {
        dialog.Timer1Timer();
        texts << dialog.Label1->text();
    }
    EXPECT_EQ(texts, (QStringList{"Aguarde .", "Aguarde . .", "Aguarde . . .", "Aguarde . . . .", "Aguarde", "Aguarde .",
                                  "Aguarde . ."}));
    EXPECT_EQ(dialog.ProgressBar1->value(), 7);
}

TEST_F(ConnectingDialogTest, AfterTheLastStageItCountsTheConnectionAndClosesAboutFiveSecondsLater)
{
    dialog.EtapaConcluida(1, true);
    dialog.EtapaConcluida(2, true);
    EXPECT_TRUE(dialog.isVisible());
    // Only the third success ends the waiting: the animation stops, the connection time starts and
    // the bar fills.
    dialog.EtapaConcluida(3, true);
    EXPECT_FALSE(dialog.Timer1->Enabled());
    EXPECT_TRUE(dialog.Timer2->Enabled());
    EXPECT_EQ(dialog.ProgressBar1->value(), 100);
    EXPECT_FALSE(dialog.Button1->isVisibleTo(&dialog));

    // The button appears between 0.8 s and 0.9 s after the last stage, and the time shown starts
    // from zero then.
    clock.Advance(800ms);
    dialog.Timer2Timer();
    EXPECT_FALSE(dialog.Button1->isVisibleTo(&dialog)) << "0.8 s";
    clock.Advance(100ms);
    dialog.Timer2Timer();
    EXPECT_TRUE(dialog.Button1->isVisibleTo(&dialog)) << "0.9 s";
    EXPECT_EQ(dialog.Label1->text(), QString::fromUtf8("Conexão ativa: 00:00:00"));

    // At 5.1 s the label shows 00:00:05 and the dialog is still up; 0.1 s later it closes.
    clock.Advance(4200ms);
    dialog.Timer2Timer();
    EXPECT_TRUE(dialog.isVisible()) << "5.1 s";
    EXPECT_EQ(dialog.Label1->text(), QString::fromUtf8("Conexão ativa: 00:00:05"));
    clock.Advance(100ms);
    dialog.Timer2Timer();
    EXPECT_FALSE(dialog.isVisible()) << "5.2 s";
}

TEST_F(ConnectingDialogTest, FailedStagesByStage)
{
    {
        SCOPED_TRACE("stage 2 fails: only its picture");
        dialog.EtapaConcluida(1, true);
        // A failed middle stage changes only its own picture; the dialog stays up and nothing is
        // counted.
        dialog.EtapaConcluida(2, false);
        EXPECT_EQ(dialog.FiguraEtapa(1), Figura::EtapaConcluida);
        EXPECT_EQ(dialog.FiguraEtapa(2), Figura::EtapaFalhou);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.Timer2->Enabled());
    }
    {
        SCOPED_TRACE("stage 3 fails: its picture, then the connection time");
        // A failed last stage still starts the connection time, and six one-second ticks close the
        // dialog.
        dialog.EtapaConcluida(3, false);
        EXPECT_EQ(dialog.FiguraEtapa(3), Figura::EtapaFalhou);
        EXPECT_TRUE(dialog.Timer2->Enabled());
        Tick(6);
        EXPECT_FALSE(dialog.isVisible());
    }
    {
        SCOPED_TRACE("stage 1 fails: closes at once");
        // Showing the dialog again resets the pictures. A failed first stage then hides it without
        // starting Timer2.
        dialog.show();
        EXPECT_EQ(dialog.FiguraEtapa(1), Figura::EtapaNeutra) << "showing again starts afresh";
        dialog.EtapaConcluida(1, false);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.Timer2->Enabled());
    }
}

TEST_F(ConnectingDialogTest, HidingStopsTheConnectionTime)
{
    dialog.EtapaConcluida(3, true);
    Tick(1);
    // Closing with the button also stops the time count, so no later tick acts on a hidden dialog.
    dialog.Button1->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Timer2->Enabled());
}

class ProgressDialogTest : public ::testing::Test {
protected:
    platform::ManualClock clock;
    TForm5 dialog{clock};
};

TEST_F(ProgressDialogTest, WatchdogStartsWithTheFirstReportAndClosesAStalledDialog)
{
    dialog.show();
    // A maximum alone does not start the watchdog; the first Progresso report does.
    dialog.SetMaximo(40);
    EXPECT_FALSE(dialog.Timer1->Enabled()) << "before the first report it stays until closed";
    dialog.Progresso(3, "Registro 0003", 120);
    EXPECT_TRUE(dialog.Timer1->Enabled());
    EXPECT_EQ(dialog.GetPosicao(), 3);
    EXPECT_EQ(dialog.GetMaximo(), 40);
    // A report with empty text moves the position but adds nothing to the memo. The memo keeps
    // "name time ms" from the earlier report.
    dialog.Progresso(4, "", 0);
    EXPECT_EQ(dialog.Memo1->toPlainText(), "Registro 0003 120 ms");
    // 1500 ms of silence, stepped as the timer steps.
    for (int passo = 1; passo < 15; ++passo) {
        clock.Advance(100ms);
        // Fourteen 100 ms steps are 1400 ms of silence; the fifteenth reaches 1500 ms, which
        // closes the dialog and clears its position and memo.
        dialog.Timer1Timer();
    }
    EXPECT_TRUE(dialog.isVisible()) << "1400 ms";
    clock.Advance(100ms);
    dialog.Timer1Timer();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetPosicao(), 0);
    EXPECT_TRUE(dialog.Memo1->toPlainText().isEmpty());
}

// A window held up for seconds (a loaded computer) has not heard a silent
// link: only the time it was free to hear a report counts.
TEST_F(ProgressDialogTest, TheTimeTheWindowWasBusyIsNotTheLinksSilence)
{
    dialog.show();
    dialog.Progresso(1, "Registro 0001", 80);
    // The clock jumps 3 s and then 4 s, but the assertion counts the two steps as 400 ms in all,
    // well under the 1500 ms limit.
    clock.Advance(3s);
    dialog.Timer1Timer();
    clock.Advance(4s);
    dialog.Timer1Timer();
    EXPECT_TRUE(dialog.isVisible()) << "two late steps count as 400 ms";
    dialog.Progresso(2, "Registro 0002", 80);
    for (int passo = 0; passo < 14; ++passo) {
        clock.Advance(100ms);
        dialog.Timer1Timer();
    }
    EXPECT_TRUE(dialog.isVisible()) << "a report starts the count again";
    clock.Advance(100ms);
    dialog.Timer1Timer();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgressDialogTest, DetailsToggleAndEndingWaitsASecond)
{
    dialog.show();
    EXPECT_FALSE(dialog.Panel1->isVisibleTo(&dialog));
    // Button1 shows and hides Panel1, and its caption points the way the next click goes.
    dialog.Button1->click();
    EXPECT_EQ(dialog.Button1->text(), "Detalhes <<");
    EXPECT_TRUE(dialog.Panel1->isVisibleTo(&dialog));
    dialog.Button1->click();
    EXPECT_EQ(dialog.Button1->text(), "Detalhes >>");
    EXPECT_FALSE(dialog.Panel1->isVisibleTo(&dialog));

    dialog.SetMaximo(10);
    // Conclui waits one second through the clock, which the ManualClock records instead of
    // blocking, and then hides the dialog.
    dialog.Conclui();
    EXPECT_EQ(clock.Sleeps(), std::vector<std::chrono::milliseconds>{1000ms});
    EXPECT_FALSE(dialog.isVisible());
}

TEST(DetailsDialogTest, OnlyPartsFollowedByASeparatorAreShown)
{
    TForm10 dialog;
    // "A;B;C" lists only A and B, because C has no ";" after it. The empty middle value still
    // gives a row in ListBox2. The third argument goes whole into the memo.
    dialog.MostraDetalhes("A;B;C", "1;;3;", "whole");
    ASSERT_EQ(dialog.ListBox1->count(), 2);
    EXPECT_EQ(dialog.ListBox1->item(1)->text(), "B : ");
    ASSERT_EQ(dialog.ListBox2->count(), 3);
    EXPECT_EQ(dialog.ListBox2->item(1)->text(), "");
    EXPECT_EQ(dialog.Memo1->toPlainText(), "whole");
    // Empty input leaves both lists empty, so earlier rows do not survive a new call.
    dialog.MostraDetalhes("", "", "");
    EXPECT_EQ(dialog.ListBox1->count(), 0);
}

}  // namespace
}  // namespace dvq::ui
