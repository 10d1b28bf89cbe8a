// The older manager's window against a controller played by the test: the
// clock set at opening, the poll cycle, closing while polling, the reply
// routing, the displays and the commands. The window's timers count on the
// fixture's manual clock: their ticks are the handlers called by the test,
// so no test waits for a period to pass and none fires behind its back.
#include "pista_fixture.h"

#include "formatos.h"
#include "lampada.h"

#include "dvq/protocol/frame.h"
#include "platform/vcl/string_grid.h"
#include "testing/scoped_env.h"

#include <QComboBox>
#include <QLCDNumber>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include <fstream>
#include <sstream>

namespace dvq::legacy {
namespace {

// Adds to the fixture only a fixed slider position and a typed lookup of the fuelling grid, so
// every test below starts from the same window state.
class PistaTest : public PistaFixture {
protected:
    void SetUp() override
    {
        PistaFixture::SetUp();
        // TrackBar1 is set before any test opens the port, so whatever the window reads from it is
        // already in place when polling starts.
        W<QSlider>("TrackBar1")->setValue(30);
    }
    // findChild returns null when no child has this name, so a renamed grid fails the first test
    // that dereferences it rather than a lookup check.
    platform::vcl::TStringGrid* GridAb() { return W<platform::vcl::TStringGrid>("GridAb"); }
};

// A 52-character fuelling record: total, volume, price, decimal codes, time,
// nozzle, day/hour/minute, address, totaliser.
std::string Fuelling52(const std::string& tempo = "0130")
{
    // The fields are fixed-width, so `tempo` must stay four characters; with the default "0130"
    // the grid later shows "04" as nozzle, "0006,78" as volume and "0001234567" as totaliser. The
    // framing and check come from AdicionaCheck, so the result is compared whole against what the
    // window writes to its log.
    return protocol::AdicionaCheck(std::string("012345") + "000678" + "1234" + "3" + "A" + tempo + "04" + "141230" +
                                   "000000" + "0001234567" + "00");
}

TEST_F(PistaTest, OpeningSetsTheClockThenPollingStartsWithItsAnswer)
{
    Open();
    // The clock command carries day, hour and minute of the fixture's manual clock: 14/12 at 15:30
    // gives "(&H141530)".
    EXPECT_EQ(Sent(), "(&H141530)");
    EXPECT_EQ(pista->Pedido(), kPedidoRelogio);
    EXPECT_EQ(Panel(1), "Ajustando Relógio... Aguarde");
    EXPECT_EQ(Panel(2), "Porta COM1");
    EXPECT_TRUE(pista->Timer2().Enabled());
    EXPECT_FALSE(pista->Timer1().Enabled());
    // Timer1 waits at 3000 ms and stays off; Timer2 is the one running while the clock answer is
    // awaited.
    EXPECT_EQ(pista->Timer1().Interval(), 3000);
    EXPECT_FALSE(W<QPushButton>("Button3")->isEnabled());
    EXPECT_TRUE(W<QPushButton>("Button7")->isEnabled());

    // The answer's content is not checked: any complete reply will do.
    Reply("(&H)");
    // The answer is read through the event loop, so Until keeps processing events until Timer1 is
    // switched on.
    ASSERT_TRUE(Until([&] { return pista->Timer1().Enabled(); }));
    EXPECT_EQ(Panel(1), "Automação encontrada - Relógio ajustado");
    EXPECT_FALSE(pista->Timer2().Enabled());
}

TEST_F(PistaTest, WithoutAutomaticReadingOpeningSendsNothingAndNoTimerRuns)
{
    Open(false);
    // NothingSent writes the fixture's mark and reads up to it, so an empty result means the
    // opening wrote nothing at all.
    EXPECT_EQ(NothingSent(), "");
    EXPECT_FALSE(pista->Timer1().Enabled());
    EXPECT_FALSE(pista->Timer2().Enabled());
    EXPECT_TRUE(W<QPushButton>("Button9")->isEnabled());
    EXPECT_FALSE(W<QCheckBox>("CheckBox2")->isEnabled());
}

TEST_F(PistaTest, ThePollCycleIsFuellingStatusLiveViewAndNothingOnTheStatusReadingPage)
{
    OpenAndSetClock();
    // The cycle repeats fuelling, status, live view; each tick sends one step and leaves Timer1 at
    // 500 ms.
    const std::pair<const char*, int> ciclo[] = {
        {"(&A)", kPedidoAbastecimento}, {"(&S)", kPedidoStatus}, {"(&V)", kPedidoVisualizacao},
        {"(&A)", kPedidoAbastecimento}, {"(&S)", kPedidoStatus}};
    for (const auto& [comando, pedido] : ciclo) {
        pista->Timer1Timer();
        EXPECT_EQ(Sent(comando), comando);
        EXPECT_EQ(pista->Pedido(), pedido);
        EXPECT_EQ(pista->Timer1().Interval(), 500);
    }
    // The second status request found the first unanswered.
    EXPECT_EQ(Panel(1), "Automação: Não presente");

    // On the status reading page the tick writes nothing but still uses up its step: after the
    // fifth step (status) the live view is skipped, so the next tick sends the fuelling request.
    W<QTabWidget>("PageControl1")->setCurrentIndex(kPaginaLeituraStatus);
    pista->Timer1Timer();
    EXPECT_EQ(NothingSent(), "");
    W<QTabWidget>("PageControl1")->setCurrentIndex(kPaginaAbastecimentos);
    // The step went on while the page was shown: the fuelling request is next.
    pista->Timer1Timer();
    EXPECT_EQ(Sent("(&A)"), "(&A)");
}

TEST_F(PistaTest, ClosingWhilePollingClosesAtTheNextTick)
{
    OpenAndSetClock();
    // SelButton10Click only sets Timer1 to 1 ms and keeps the port open; the port closes in the
    // next Timer1Timer, which then also stops the timer.
    pista->SelButton10Click();
    EXPECT_TRUE(pista->ComPort1().Connected());
    EXPECT_EQ(pista->Timer1().Interval(), 1);
    EXPECT_EQ(Panel(1), "Automação desconhecida ou não presente");
    pista->Timer1Timer();
    EXPECT_FALSE(pista->ComPort1().Connected());
    EXPECT_FALSE(pista->Timer1().Enabled());
    EXPECT_EQ(Panel(2), "Porta Fechada");
    EXPECT_EQ(NothingSent(), "");
}

TEST_F(PistaTest, ClosingWhenIdleClosesAtOnce)
{
    // Without automatic reading no timer runs, so the same click closes the port with no tick.
    Open(false);
    pista->SelButton10Click();
    EXPECT_FALSE(pista->ComPort1().Connected());
}

TEST_F(PistaTest, AClockThatIsNotSetAsksWhetherToGoOn)
{
    Open();
    // Sent() with no argument drains the clock command, so later expectations see only what
    // follows.
    Sent();
    answer = platform::vcl::mrYes;
    // Timer2Timer stands for the clock answer never coming; its message is answered with the
    // fixture's `answer`.
    pista->Timer2Timer();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "O relógio da placa não foi ajustado. Deseja continuar utilizando o programa?");
    EXPECT_EQ(Panel(1), "Relógio não ajustado");
    EXPECT_TRUE(pista->Timer1().Enabled());
    EXPECT_FALSE(pista->Timer2().Enabled());
    EXPECT_EQ(ended, 0);

    answer = platform::vcl::mrNo;
    // With mrNo the window calls the fixture's end callback, counted in `ended`, and closes the
    // port.
    pista->Timer2Timer();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(pista->ComPort1().Connected());
    EXPECT_FALSE(pista->Timer1().Enabled());
}

TEST_F(PistaTest, AStrayClosingParenthesisDoesNotRouteTheReplyAgain)
{
    OpenAndSetClock();
    // With CheckBox2 checked the window answers a fuelling record with "(&I)", as these tests
    // show.
    W<QCheckBox>("CheckBox2")->setChecked(true);
    pista->Timer1Timer();
    ASSERT_EQ(Sent("(&A)"), "(&A)");
    Reply(Fuelling52() + ")");
    ASSERT_TRUE(Until([&] { return !GridAb()->Cells(0, 1).isEmpty(); }));
    EXPECT_EQ(Sent("(&I)"), "(&I)");
    // The lone ")" and the following "(0)" arrive as separate writes; the trace shows "(0)" and
    // the acknowledgement count stays at one, so the record was routed only once.
    Reply(")");
    Reply("(0)");
    ASSERT_TRUE(Until([&] { return W<QPlainTextEdit>("Memo1")->toPlainText().contains("Resposta : (0)"); }));
    EXPECT_EQ(pista->AcknowledgementsSent(), 1);
    EXPECT_EQ(NothingSent(), "");
}

TEST_F(PistaTest, TheSameFuellingTwiceFillsOneRowAndIsAcknowledgedTwice)
{
    OpenAndSetClock();
    W<QCheckBox>("CheckBox2")->setChecked(true);
    for (int i = 0; i < 2; ++i) {
        pista->Timer1Timer();
        ASSERT_EQ(Sent("(&A)"), "(&A)");
        Reply(Fuelling52());
        ASSERT_EQ(Sent("(&I)"), "(&I)");
        // The status and live-view steps are sent to bring the cycle back to the fuelling step for
        // the second round.
        pista->Timer1Timer();
        Sent("(&S)");
        pista->Timer1Timer();
        Sent("(&V)");
    }
    EXPECT_EQ(pista->AcknowledgementsSent(), 2);
    EXPECT_EQ(GridAb()->Cells(0, 1).toStdString(), "04");
    // The volume "000678" is shown with a comma before its last two digits.
    EXPECT_EQ(GridAb()->Cells(2, 1).toStdString(), "0006,78");
    EXPECT_EQ(GridAb()->Cells(7, 1).toStdString(), "0001234567");
    // Row 2 stays empty: the repeated record fills no new row although it is acknowledged again.
    EXPECT_TRUE(GridAb()->Cells(0, 2).isEmpty());
}

TEST_F(PistaTest, FuellingsBeyondTheGridsRowsAreKept)
{
    OpenAndSetClock();
    pista->Timer1Timer();
    Sent("(&A)");
    std::string replies;
    // All 501 records answer one "(&A)"; the time field 1000+i tells the rows apart, so row 501
    // holds 1000+500 = "1500".
    for (int i = 0; i < 501; ++i)
        replies += Fuelling52(std::to_string(1000 + i));
    Reply(replies);
    // The grid must grow past row 501; Until waits for the last record because Reply returns once
    // the line has taken the bytes, not once the window has parsed them.
    ASSERT_TRUE(Until([&] { return GridAb()->RowCount() > 501 && !GridAb()->Cells(4, 501).isEmpty(); }));
    EXPECT_EQ(GridAb()->Cells(4, 501).toStdString(), "1500");
    EXPECT_EQ(GridAb()->Cells(4, 1).toStdString(), "1000");
}

TEST_F(PistaTest, StatusReplyLightsTheNozzleLampsAndNamesTheController)
{
    OpenAndSetClock();
    pista->Timer1Timer();
    Sent("(&A)");
    pista->Timer1Timer();
    Sent("(&S)");
    std::string letras(32, 'L');
    // Letter index 29 is nozzle 30, whose lamps are Shape30 and Shape62 (30+32); index 0 is nozzle
    // 1, lit as blocked.
    letras[29] = 'A';
    letras[0] = 'B';
    Reply("(S" + letras + "00004V3.1-2.0G7A)");
    ASSERT_TRUE(Until([&] { return Panel(1) == "Automação: DVQ-04"; }));
    EXPECT_EQ(W<Lampada>("Shape30")->Cor(), kCorInfoBk);
    EXPECT_EQ(W<Lampada>("Shape62")->Cor(), kCorInfoBk);
    EXPECT_EQ(W<Lampada>("Shape30")->toolTip().toStdString(), "Abastecendo");
    EXPECT_EQ(W<Lampada>("Shape1")->Cor(), 0x4080FFu);
    EXPECT_EQ(W<Lampada>("hhALed1")->Cor(), 0x00FF00u);
    EXPECT_DOUBLE_EQ(W<QLCDNumber>("Display1")->value(), 12.0);

    // A short status of an older controller: the missing nozzles fail and the
    // channel boxes' upper lamps go.
    pista->Timer1Timer();
    Sent("(&V)");
    // A reply of only 15 letters: nozzle 20 has no letter and is shown as failing.
    Reply("(SLLL" + std::string(12, 'P') + ")");
    ASSERT_TRUE(Until([&] { return Panel(1) == "Automação: DVQ-01"; }));
    EXPECT_EQ(W<Lampada>("Shape20")->toolTip().toStdString(), "Bomba não responde");
    EXPECT_TRUE(W<Lampada>("Shape48")->isHidden());
    EXPECT_FALSE(W<Lampada>("Shape47")->isHidden());
}

// Each status letter lights nozzle 1's lamps in the colour of its legend lamp,
// with its hint.
TEST_F(PistaTest, TheSevenStatusLettersTakeTheirLegendsColours)
{
    // Each case pairs a status letter with its legend's text, the colour expected of the legend
    // lamp and the hint given to the nozzle's lamp.
    struct Caso {
        char letra;
        const char* legenda;
        std::uint32_t cor;
        const char* dica;
    } casos[] = {
        {'A', "Abastecendo", kCorInfoBk, "Abastecendo"}, {'B', "Bloqueada", 0x4080FF, "Bloqueada"},
        {'C', "Concluiu", 0xFF8000, "Concluiu Abastecimento"}, {'E', "Em espera", 0xC0C0C0, "Solicita Liberação"},
        {'F', "Falha", 0xA00000, "Bomba não responde"},    {'L', "Livre", 0x408000, "Livre"},
        {'P', "Pronta", 0x808080, "Pronta"},
    };
    OpenAndSetClock();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.legenda);
        // The legend's lamp stands just before its label.
        const Lampada* daLegenda = nullptr;
        // Every label with the legend's text is tried, the last match wins, and the lamp is the
        // layout item just before it; a label first in its layout or without a layout gives none.
        for (QLabel* rotulo : pista->findChildren<QLabel*>()) {
            if (rotulo->text() != QString::fromUtf8(caso.legenda) || rotulo->parentWidget() == nullptr)
                continue;
            QLayout* linha = rotulo->parentWidget()->layout();
            const int at = linha ? linha->indexOf(rotulo) : -1;
            if (at > 0)
                daLegenda = qobject_cast<Lampada*>(linha->itemAt(at - 1)->widget());
        }
        ASSERT_NE(daLegenda, nullptr);
        EXPECT_EQ(daLegenda->Cor(), caso.cor);

        // The poll's turn that reads the status.
        for (int vez = 0; vez < 4; ++vez) {
            pista->Timer1Timer();
            const std::string enviado = Sent();
            if (enviado.find("(&S)") != std::string::npos || enviado.find("(&V)") != std::string::npos)
                break;
        }
        // Nozzle 1 gets the case's letter and the other 31 a different letter.
        Reply("(S" + std::string(1, caso.letra) + std::string(31, caso.letra == 'L' ? 'P' : 'L') +
              "00004V3.1-2.0G7A)");
        // The lamp colour changes only once the reply is handled in the event loop, so it is
        // waited for.
        ASSERT_TRUE(Until([&] { return W<Lampada>("Shape1")->Cor() == caso.cor; }));
        EXPECT_EQ(W<Lampada>("Shape33")->Cor(), caso.cor) << "both lamps of the nozzle";
        EXPECT_EQ(W<Lampada>("Shape1")->toolTip(), QString::fromUtf8(caso.dica));
    }
}

TEST_F(PistaTest, CommandGroupsPadTheirValuesAndShowTheAnswerInTheirOwnField)
{
    Open(false);
    W<QLineEdit>("Edit6")->setText("5");
    W<QComboBox>("ComboBox5")->setEditText("0A");
    W<QLineEdit>("Edit5")->setText("old");
    W<QLineEdit>("Edit2")->setText("kept");
    // Edit6's "5" is padded to six digits and sent with nozzle "0A" as "&P0A000005", framed by
    // AdicionaCheck; Edit5 is cleared at the send.
    pista->LbButton9Click();
    EXPECT_EQ(Sent(), protocol::AdicionaCheck("&P0A000005"));
    EXPECT_EQ(Text("Edit6"), "000005");
    EXPECT_EQ(Text("Edit5"), "");
    EXPECT_EQ(pista->Pedido(), kPedidoComando);
    // The preset answer lands in Edit5 only; Edit2, of another group, keeps its text.
    Reply("(P0A)");
    ASSERT_TRUE(Until([&] { return Text("Edit5") == "Preset bico 0A aceito"; }));
    EXPECT_EQ(Text("Edit2"), "kept");

    W<QLineEdit>("Edit8")->setText("12345");
    W<QComboBox>("ComboBox7")->setEditText("04");
    // The totaliser write pads "12345" to eight digits and goes out as "(&E0400012345)", not
    // through AdicionaCheck.
    pista->LbButton4Click();
    EXPECT_EQ(Sent(), "(&E0400012345)");
    EXPECT_EQ(Text("Edit8"), "00012345");
    // An error reply to the totaliser group is shown in that group's field, Edit2, leaving Edit5's
    // earlier answer.
    Reply("(T?b)");
    ASSERT_TRUE(Until([&] { return Text("Edit2") == "Erro cód. bico"; }));
    EXPECT_EQ(Text("Edit5"), "Preset bico 0A aceito");

    // An unframed totaliser write with a nozzle that could end the frame is
    // not sent.
    W<QComboBox>("ComboBox7")->setEditText("0)");
    // Nozzle "0)" is rejected before sending: Edit2 shows the parameter error and the line stays
    // silent.
    pista->LbButton4Click();
    EXPECT_EQ(Text("Edit2"), "Erro nos parâmetros de configuração.");
    EXPECT_EQ(NothingSent(), "");
}

// The totaliser write is acknowledged in its field; a terminal command sent
// afterwards gets its reply in the terminal's trace, not in that field.
TEST_F(PistaTest, ATotaliserWriteIsConfirmedAndALaterTerminalReplyLeavesItsField)
{
    Open(false);
    W<QLineEdit>("Edit8")->setText("12345");
    W<QComboBox>("ComboBox7")->setEditText("04");
    pista->LbButton4Click();
    EXPECT_EQ(Sent(), "(&E0400012345)");
    Reply("(E04)");
    ASSERT_TRUE(Until([&] { return Text("Edit2") == "Encerrante bico 04 gravado"; }));

    // RadioButton12 is the terminal's free-text choice (choice 9 in TerminalCommands, which maps
    // choice i to RadioButton i+3); its text goes out as typed, without parentheses.
    W<QRadioButton>("RadioButton12")->setChecked(true);
    W<QLineEdit>("Edit15")->setText("&M04L");
    W<QPushButton>("Button9")->click();
    EXPECT_EQ(Sent("&M04L"), "&M04L");
    Reply("(M04)");
    ASSERT_TRUE(Until([&] { return W<QPlainTextEdit>("Memo1")->toPlainText().contains("Resposta : (M04)"); }));
    EXPECT_EQ(Text("Edit2"), "Encerrante bico 04 gravado");
}

// At start "Leitura Autom." is checked: the terminal's panel and its button
// wait until it is cleared, as they do after a click on it.
TEST_F(PistaTest, AtStartTheTerminalWaitsWhileAutomaticReadingIsOn)
{
    // The fixture checks nothing at start, so this state comes from the window itself.
    ASSERT_TRUE(W<QCheckBox>("CheckBox10")->isChecked());
    EXPECT_FALSE(W<QPushButton>("Button9")->isEnabled());
    EXPECT_FALSE(W("Panel9")->isEnabled());
    W<QCheckBox>("CheckBox10")->click();
    EXPECT_TRUE(W<QPushButton>("Button9")->isEnabled());
    EXPECT_TRUE(W("Panel9")->isEnabled());
}

TEST_F(PistaTest, CommandGroupsNeedAnOpenPort)
{
    // No port was opened here, so the command group only shows the message.
    pista->Button10Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Antes de enviar um comando é necessário abrir a porta serial.");
}

TEST_F(PistaTest, TerminalCommands)
{
    Open(false);
    // Choice i checks RadioButton(i+3).
    auto escolhe = [&](int i) { W<QRadioButton>(("RadioButton" + std::to_string(i + 3)).c_str())->setChecked(true); };
    struct Caso {
        int escolha;
        std::function<void()> prepara;
        std::string enviado;
        int pedido;
    } casos[] = {
        {0, [&] { W<QLineEdit>("Edit13")->setText("4"); W<QComboBox>("ComboBox11")->setEditText("L"); },
         protocol::AdicionaCheck("&T04L"), kPedidoComando},
        {3, [&] { W<QLineEdit>("Edit11")->setText("04"); W<QLineEdit>("Edit12")->setText("299"); },
         protocol::AdicionaCheck("&U04000299"), kPedidoComando},
        {4, [] {}, "(&A)", kPedidoAbastecimento},
        {6, [] {}, "(&S)", kPedidoVisualizacao},
        {7, [] {}, "(&H141530)", kPedidoRelogioTerminal},
        {8, [] {}, "(&I)", kPedidoRelogioTerminal},
        {9, [&] { W<QLineEdit>("Edit15")->setText("(&S)"); W<QCheckBox>("IncluirChecksum")->setChecked(true); },
         protocol::AdicionaCheck("&S"), kPedidoComando},
        {9, [&] { W<QLineEdit>("Edit15")->setText("(&S)"); W<QCheckBox>("IncluirChecksum")->setChecked(false); },
         "(&S)", kPedidoComando},
    };
    for (const auto& c : casos) {
        escolhe(c.escolha);
        c.prepara();
        pista->Button9Click();
        EXPECT_EQ(Sent(c.enviado), c.enviado) << c.escolha;
        EXPECT_EQ(pista->Pedido(), c.pedido) << c.escolha;
    }
    // The command fields are cleared after each send.
    EXPECT_EQ(Text("Edit13"), "");
    EXPECT_EQ(Text("Edit15"), "");
    EXPECT_TRUE(W<QPlainTextEdit>("Memo1")->toPlainText().contains("Comando  : (&I)"));
}

TEST_F(PistaTest, ACommandReplyBeforeAnyGroupWasUsedHasNowhereToGo)
{
    Open(false);
    W<QRadioButton>("RadioButton12")->setChecked(true);
    W<QLineEdit>("Edit15")->setText("&M04L");
    pista->Button9Click();
    EXPECT_EQ(Sent("&M04L"), "&M04L");
    EXPECT_EQ(pista->Pedido(), kPedidoComando);
    Reply("(M04)");
    ASSERT_TRUE(Until([&] { return W<QPlainTextEdit>("Memo1")->toPlainText().contains("Resposta : (M04)"); }));
    // No group had sent a command, so the reply fills none of the groups' fields and shows only in
    // the trace.
    for (const char* field : {"Edit1", "Edit2", "Edit3", "Edit5", "Edit7"})
        EXPECT_EQ(Text(field), "") << field;
}

TEST_F(PistaTest, TheCommunicationLogHoldsItsHeaderAndEachNewFuelling)
{
    testing_support::TempDir dir;
    // The fixture's log callback reads `logFile` when the window calls it, so the name is set
    // before the port opens.
    logFile = dir.file("com.log");
    OpenAndSetClock();
    pista->Timer1Timer();
    Sent("(&A)");
    Reply(Fuelling52());
    ASSERT_TRUE(Until([&] { return !GridAb()->Cells(0, 1).isEmpty(); }));
    // Binary mode keeps the "\r\n" line ends the log is compared with: a header, the start time
    // from the manual clock, a 59-dash rule, then the record as it came.
    std::ifstream in(logFile, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), "DVQManager - Tarvolen\r\nInicio em 15:30:00 14/12/2026\r\n" + std::string(59, '-') + "\r\n" +
                             Fuelling52() + "\r\n");
}

}  // namespace
}  // namespace dvq::legacy
