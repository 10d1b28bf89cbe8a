// The configurator page inside the window, against a controller played by
// the test: the frames it sends, in order and with their waits, the file of
// nozzle frames, the reading of configuration replies and the erase.
#include "pista_fixture.h"

#include "pagina_configurador.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/frame.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include <fstream>
#include <functional>
#include <sstream>

namespace dvq::legacy {
namespace {

// The configurator page as the window holds it, with the clock and the port driven by the test;
// each test opens the port itself.
class ConfiguradorTest : public PistaFixture {
protected:
    void SetUp() override
    {
        PistaFixture::SetUp();
        W<QSlider>("TrackBar1")->setValue(30);
    }
    PaginaConfigurador& Page() { return pista->Configurador(); }
    // The value goes in as edit text, the way a user would type it, whether or not the box lists
    // that entry.
    void Set(const char* combo, const char* text) { W<QComboBox>(combo)->setEditText(text); }
    std::string Combo(const char* combo) { return W<QComboBox>(combo)->currentText().toStdString(); }
    // Lets the configuration's steps run, each wait passing on the window's
    // clock, and notes the waits.
    std::vector<int> RunSteps()
    {
        std::vector<int> waits;
        // At most 100 waits, so a sequence that keeps asking for more cannot hang the test. Each
        // pass notes the wait now armed and moves the clock by exactly that much, which fires the
        // timer and runs the next steps. For a sequence asking for 1000 then 2000 ms the loop runs
        // twice and returns {1000, 2000}.
        for (int guarda = 0; guarda < 100 && Page().Envio().Ativa(); ++guarda) {
            waits.push_back(Page().Envio().EsperaAtual());
            Passa(std::chrono::milliseconds(waits.back()));
        }
        EXPECT_FALSE(Page().Envio().Ativa()) << "the steps did not end";
        return waits;
    }
    std::string Memo3() { return W<QPlainTextEdit>("Memo3")->toPlainText().toStdString(); }

    // The page's config.ini lands here through TRZ_DRIVE_C. Declared before the variable, the
    // directory exists when the variable points at it and outlives its restoring.
    testing_support::TempDir drive;
    testing_support::ScopedEnv driveC{"TRZ_DRIVE_C", drive.path()};
};

// Read in binary so the "\r\n" line ends come back as written; a file that cannot be opened gives
// an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST_F(ConfiguradorTest, EnteringThePageReadsTheConfigurationAndFilesEachReplyByItsChannel)
{
    Open(false);
    W<QTabWidget>("PageControl1")->setCurrentIndex(kPaginaConfiguradorDvq);
    EXPECT_EQ(Sent(), "(&R)");
    EXPECT_EQ(pista->Pedido(), kPedidoConfigurador);
    W<QTabWidget>("PageControl2")->setCurrentIndex(0);
    // Box n answers to channel (n-1)/4+1 and address (n-1)%4+1: C02 with address 03 fills box 7,
    // C08 with address 04 fills box 32, and C09 lies past box 32, so it only appears in Memo3.
    Reply("(C02G2E0302)(C08M3A0401)(C09G2E0302)");
    ASSERT_TRUE(Until([&] { return Combo("TB32") == "M - Minnow/Mec"; }));
    EXPECT_EQ(Combo("TB7"), "G - Gilbarco");
    EXPECT_EQ(Combo("CV7"), "2E");
    EXPECT_EQ(Combo("NB7"), "02");
    EXPECT_NE(Memo3().find("(C09G2E0302)"), std::string::npos);
}

// What the form showed before a read, typed or read from another controller,
// is gone once the read is asked: channel boxes and the whole "Modem" page.
TEST_F(ConfiguradorTest, EveryReadReplacesTheWholeForm)
{
    // Leaving the page first matters: setting the index it already has emits no change, so no read
    // would be asked.
    const std::function<void()> leituras[] = {
        [&] {
            W<QTabWidget>("PageControl1")->setCurrentIndex(kPaginaAbastecimentos);
            W<QTabWidget>("PageControl1")->setCurrentIndex(kPaginaConfiguradorDvq);
        },
        [&] { Page().Button1Click(); },
    };
    Open(false);
    for (const auto& le : leituras) {
        Set("TB5", "G - Gilbarco");
        Set("CV5", "2E");
        Set("NB5", "02");
        W<QRadioButton>("Habilitado")->setChecked(true);
        for (const char* box : {"AtendeChamada", "LinhaGVT", "CheckBox7", "CheckBox8", "CheckBox9"})
            W<QCheckBox>(box)->click();
        W<QTimeEdit>("Horario1")->setTime(QTime(7, 45));
        W<QTimeEdit>("Horario2")->setTime(QTime(8, 0));
        W<QLineEdit>("Edit9")->setText("0");
        W<QLineEdit>("Edit10")->setText("1234");
        Set("ComboBox8", "2 Segundos");
        Set("ComboBox9", "14 - Brasil Telecom");
        Set("ComboBox10", "41 - Curitiba");
        le();
        EXPECT_EQ(Sent("(&R)"), "(&R)");
        // Only channel 1, address 1 is reported, so every other box must come back empty.
        Reply("(C01W3A0101)");
        ASSERT_TRUE(Until([&] { return Combo("TB1") == "W - Wayne"; }));
        for (const char* box : {"TB5", "CV5", "NB5", "ComboBox8", "ComboBox9", "ComboBox10"})
            EXPECT_EQ(Combo(box), "") << box;
        EXPECT_TRUE(W<QRadioButton>("Desabilitado")->isChecked());
        for (const char* box : {"AtendeChamada", "LinhaGVT", "CheckBox7", "CheckBox8", "CheckBox9"})
            EXPECT_FALSE(W<QCheckBox>(box)->isChecked()) << box;
        for (const char* box : {"Horario1", "Horario2"})
            EXPECT_EQ(W<QTimeEdit>(box)->time(), QTime(0, 0)) << box;
        EXPECT_FALSE(W<QTimeEdit>("Horario2")->isEnabled());
        EXPECT_EQ(Text("Edit9"), "");
        EXPECT_FALSE(W<QLineEdit>("Edit9")->isEnabled());
        EXPECT_EQ(Text("Edit10"), "");
        // A send now sends what the controller reported, and no modem.
        Page().Button8Click();
        RunSteps();
        const std::string bico = protocol::AdicionaCheck("&CW013A0101");
        EXPECT_EQ(Sent(bico), bico);
        EXPECT_EQ(NothingSent(), "");
    }
}

TEST_F(ConfiguradorTest, ReadAgainFromTheButtonClearsThePagesAndIsNotDropped)
{
    Open(false);
    W<QTabWidget>("PageControl1")->setCurrentIndex(kPaginaConfiguradorDvq);
    Sent("(&R)");
    Set("TB1", "W - Wayne");
    // A command group leaves its own request kind behind.
    W<QLineEdit>("Edit6")->setText("5");
    // The group leaves its own request kind behind, so the reply below fills box 1 only if the
    // read button sets the configurator's kind again.
    pista->LbButton9Click();
    // Takes the group's frame, so that the next check sees only the read request.
    Sent();
    Page().Button1Click();
    EXPECT_EQ(Sent(), "(&R)");
    EXPECT_EQ(Combo("TB1"), "");
    Reply("(C01W3A0101)");
    ASSERT_TRUE(Until([&] { return Combo("TB1") == "W - Wayne"; }));
}

TEST_F(ConfiguradorTest, SendingANozzleConfigurationSendsItsFrameAndKeepsItInConfigIni)
{
    Open(false);
    Set("TB7", "G - Gilbarco");
    Set("CV7", "2E");
    Set("NB7", "02");
    Page().Button8Click();
    const std::string frame = protocol::AdicionaCheck("&CG022E0302");
    EXPECT_EQ(Sent(), frame);
    EXPECT_FALSE(W<QPushButton>("Button1")->isEnabled());
    EXPECT_EQ(W<QTabWidget>("PageControl2")->currentIndex(), 1);
    // The waits come out in the order the steps asked for them, and the read button is usable
    // again only after the last one.
    EXPECT_EQ(RunSteps(), (std::vector<int>{1000, 2000}));
    EXPECT_TRUE(W<QPushButton>("Button1")->isEnabled());
    // The file holds each sent nozzle frame as one line ended by CR LF.
    EXPECT_EQ(ReadFile(drive.file("config.ini")), frame + "\r\n");
}

TEST_F(ConfiguradorTest, FechaSerialDuringASendStopsItAndNamesWhatWasNotSent)
{
    Open(false);
    for (const char* n : {"1", "5", "9"}) {
        Set(("TB" + std::string(n)).c_str(), "G - Gilbarco");
        Set(("CV" + std::string(n)).c_str(), "2E");
        Set(("NB" + std::string(n)).c_str(), "02");
    }
    Page().Button8Click();
    const std::string primeiro = protocol::AdicionaCheck("&CG012E0102");
    EXPECT_EQ(Sent(primeiro), primeiro);
    // Closing the port in the middle of the sequence: boxes 5 and 9 (channel 2 and 3, address 1)
    // had not gone out yet, and the message names them in that order.
    W<QPushButton>("Button7")->click();
    ASSERT_FALSE(pista->ComPort1().Connected());
    EXPECT_FALSE(Page().Envio().Ativa());
    EXPECT_TRUE(W<QPushButton>("Button1")->isEnabled());
    EXPECT_TRUE(W<QComboBox>("TB1")->styleSheet().isEmpty());
    ASSERT_TRUE(Until([&] { return !messages.empty(); }));
    EXPECT_NE(messages.back().find("Não enviados: canal 2 endereço 1, canal 3 endereço 1"), std::string::npos)
        << messages.back();
    // Opened again, the port carries nothing of the send, whatever steps
    // were left to run.
    Open(false);
    RunSteps();
    EXPECT_EQ(NothingSent(), "");
    // Frames that were never sent never reach the file either, so it holds only the first.
    EXPECT_EQ(ReadFile(drive.file("config.ini")), primeiro + "\r\n");
}

TEST_F(ConfiguradorTest, TheModemFollowsTheNozzlesInOrderWithItsWaits)
{
    Open(false);
    Set("TB1", "W - Wayne");
    Set("CV1", "3A");
    Set("NB1", "01");
    Set("TB32", "T - Tokheim");
    Set("CV32", "2F");
    Set("NB32", "04");
    W<QRadioButton>("Habilitado")->setChecked(true);
    W<QCheckBox>("LinhaGVT")->setChecked(true);
    W<QTimeEdit>("Horario1")->setTime(QTime(7, 45));
    W<QLineEdit>("Edit10")->setText("1234");
    Set("ComboBox9", "00 - Não utilizado");
    Set("ComboBox10", "00 - Não utilizado");
    Page().Button8Click();
    const std::vector<int> waits = RunSteps();
    // Two nozzle frames, then the five modem frames; the list is each wait the steps asked for,
    // one per frame.
    EXPECT_EQ(waits, (std::vector<int>{1000, 1000, 400, 400, 400, 400, 2000}));
    // The 07:45 start time goes out as 0745 at the end of the first H frame, and the typed number
    // 1234 as FFFF1234 in the Y frame.
    const std::string expected = protocol::AdicionaCheck("&CW013A0101") + protocol::AdicionaCheck("&CT082F0404") +
                                 protocol::AdicionaCheck("&CH01F80745") + protocol::AdicionaCheck("&CH11000000") +
                                 protocol::AdicionaCheck("&CH21000000") + protocol::AdicionaCheck("&CYFFFF1234") +
                                 protocol::AdicionaCheck("&COFFF000FF");
    EXPECT_EQ(Sent(expected), expected);
    EXPECT_EQ(Text("Edit10"), "FFFF1234");
    EXPECT_TRUE(messages.empty());
    EXPECT_NE(W<QPlainTextEdit>("Memo1")->toPlainText().toStdString().find(protocol::AdicionaCheck("&CYFFFF1234")),
              std::string::npos);
}

// With a line to ask for and nothing typed as its number, the "00" put into
// the box goes out whole; a typed number is one character.
TEST_F(ConfiguradorTest, TheLinePrefixFilledWithItsDefaultGoesOutWhole)
{
    Open(false);
    // Click toggles, so the box must start clear for the click to tick it.
    ASSERT_FALSE(W<QCheckBox>("CheckBox7")->isChecked());
    W<QCheckBox>("CheckBox7")->click();
    Set("ComboBox8", "2 Segundos");
    Set("ComboBox9", "00 - Não utilizado");
    Set("ComboBox10", "00 - Não utilizado");
    W<QRadioButton>("Habilitado")->setChecked(true);
    Page().Button8Click();
    RunSteps();
    EXPECT_EQ(Text("Edit9"), "00");
    const std::string prefixo = protocol::AdicionaCheck("&CO00E000FF");
    const std::string enviado = Sent();
    EXPECT_NE(enviado.find(prefixo), std::string::npos) << enviado;

    QLineEdit* caixa = W<QLineEdit>("Edit9");
    caixa->clear();
    caixa->setFocus();
    QTest::keyClicks(caixa, "92");
    EXPECT_EQ(caixa->text(), "9");
}

TEST_F(ConfiguradorTest, ABadTelephoneCharacterStopsOnlyTheTelephone)
{
    Open(false);
    W<QRadioButton>("Habilitado")->setChecked(true);
    W<QLineEdit>("Edit10")->setText("12A4");
    Page().Button8Click();
    RunSteps();
    // A letter in the number gives one message and drops only the Y frame; the three H frames and
    // the O frame still go out in order.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Erro caractere nro. telefone");
    // Everything but the telephone.
    EXPECT_EQ(Sent(), protocol::AdicionaCheck("&CH01F00000") + protocol::AdicionaCheck("&CH11000000") +
                          protocol::AdicionaCheck("&CH21000000") + protocol::AdicionaCheck("&COFFF000FF"));
}

TEST_F(ConfiguradorTest, ManualConfigurationAndOptionRegister)
{
    Open(false);
    for (const char* box : {"Especial1", "Especial2", "Especial3"})
        W<QCheckBox>(box)->click();
    Page().Button16Click();
    EXPECT_EQ(Sent(), protocol::AdicionaCheck("&CH31070000"));

    // Choosing an address unticks Especial1, so the next frame is built from the boxes: address
    // 01, kind H, F0, 12 and 30 give &CH01F01230.
    Set("ComboBox12", "01");
    EXPECT_FALSE(W<QCheckBox>("Especial1")->isChecked());
    Set("ComboBox13", "H - Hora/Data");
    Set("ComboBox14", "F0");
    Set("ComboBox15", "12");
    Set("ComboBox16", "30");
    Page().Button16Click();
    EXPECT_EQ(Sent(), protocol::AdicionaCheck("&CH01F01230"));
}

TEST_F(ConfiguradorTest, SerialNumberGoesToTheText)
{
    // With the port still closed, the button only shows a message and sends nothing.
    Page().Button19Click();
    ASSERT_EQ(messages.size(), 1u);
    Open(false);
    W<QTabWidget>("PageControl1")->setCurrentIndex(kPaginaConfiguradorDvq);
    Sent("(&R)");
    Page().Button19Click();
    EXPECT_EQ(Sent(), protocol::AdicionaCheck("&T99N"));
    EXPECT_EQ(pista->Pedido(), kPedidoNumeroSerie);
    Reply("(TC00012345)");
    ASSERT_TRUE(Until([&] { return Memo3().find("(TC00012345)") != std::string::npos; }));
}

TEST_F(ConfiguradorTest, TheEraseAnswerIsDroppedAndReadingGoesOnAfterIt)
{
    Open(false);
    W<QTabWidget>("PageControl1")->setCurrentIndex(kPaginaConfiguradorDvq);
    Sent("(&R)");
    // A No to the confirmation leaves the port silent.
    answer = platform::vcl::mrNo;
    Page().Button15Click();
    EXPECT_EQ(NothingSent(), "");
    answer = platform::vcl::mrYes;
    Page().Button15Click();
    EXPECT_EQ(messages.back(), "Confirma limpeza de memória?");
    EXPECT_EQ(Sent(), protocol::ComandoApagaAbastecimentos().texto);
    EXPECT_EQ(pista->Pedido(), kPedidoApagaMemoria);
    // Both frames come in one receive event. Only the erase answer is taken, and the channel 2
    // frame is left waiting in the port.
    Reply("(C#)(C02W3A0101)");
    ASSERT_TRUE(Until([&] { return W<QPlainTextEdit>("Memo1")->toPlainText().contains("Resposta : (C#)"); }));
    // The rest of that receive event waits in the port for the next one.
    EXPECT_EQ(Combo("TB5"), "");
    // The lone CR only raises a new receive event; the waiting channel 2, address 1 frame then
    // fills box 5.
    Reply("\r");
    ASSERT_TRUE(Until([&] { return Combo("TB5") == "W - Wayne"; }));
}

}  // namespace
}  // namespace dvq::legacy
