// The log reader inside the window, against a controller played by the test:
// the order of its requests, where each answer lands, stopping, a silent
// controller, and a saved list opened again.
#include "pista_fixture.h"

#include "pagina_leitor_log.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/frame.h"
#include "platform/vcl/string_grid.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

namespace dvq::legacy {
namespace {

const std::string kBloco = "(01120830151209311612100017121110)";

std::string Registro(const std::string& volume, const std::string& encerrante, const std::string& dia = "10")
{
    return protocol::AdicionaCheck("012345" + volume + "1234" + "3" + "A" + "0130" + "04" + dia + "1230" + "12" +
                                   "0000" + encerrante + "00");
}

class LeitorLogTest : public PistaFixture {
protected:
    void SetUp() override
    {
        PistaFixture::SetUp();
        W<QSlider>("TrackBar1")->setValue(30);
    }
    PaginaLeitorLog& Page() { return pista->LeitorLog(); }
    std::string List(const char* name) { return W<QPlainTextEdit>(name)->toPlainText().toStdString(); }
    std::vector<std::string> Errors()
    {
        std::vector<std::string> e;
        auto* l = W<QListWidget>("ListBox2");
        for (int i = 0; i < l->count(); ++i)
            e.push_back(l->item(i)->text().toStdString());
        return e;
    }
    platform::vcl::TStringGrid* Grid() { return W<platform::vcl::TStringGrid>("StringGrid1"); }
    // Answers the 15 blocks as they are asked, checking each request.
    void AnswerBlocks()
    {
        for (unsigned bloco = 1; bloco <= 15; ++bloco) {
            const std::string pedido = protocol::ComandoLeEnderecos(bloco);
            ASSERT_EQ(Sent(pedido), pedido) << bloco;
            Reply(kBloco);
        }
    }
};

TEST_F(LeitorLogTest, ReadsBlocksThenRecordsAndStopsBeforeTheNextRecord)
{
    Open();
    Sent();
    W<QTabWidget>("PageControl1")->setCurrentIndex(kPaginaLeitorLog);
    Page().Button4Click();
    EXPECT_FALSE(pista->Timer1().Enabled());
    EXPECT_FALSE(W<QCheckBox>("CheckBox10")->isChecked());
    EXPECT_FALSE(W<QPushButton>("Button7")->isEnabled());
    EXPECT_EQ(protocol::ComandoLeEnderecos(1), protocol::AdicionaCheck("&LE0110"));
    EXPECT_EQ(protocol::ComandoLeEnderecos(15), protocol::AdicionaCheck("&LE01F0"));
    AnswerBlocks();

    const std::string r0 = Registro("001000", "0000500000"), r1 = Registro("002550", "0000502550");
    ASSERT_EQ(Sent(protocol::AdicionaCheck("&LR0000")), protocol::AdicionaCheck("&LR0000"));
    EXPECT_EQ(pista->Pedido(), kPedidoRegistro);
    Reply(r0);
    ASSERT_EQ(Sent(protocol::AdicionaCheck("&LR0001")), protocol::AdicionaCheck("&LR0001"));
    Page().Button5Click();
    Reply(r1);
    EXPECT_EQ(Sent("(&R)"), "(&R)");
    EXPECT_EQ(pista->Pedido(), kPedidoConfiguracaoLog);
    EXPECT_FALSE(Page().Lendo());
    EXPECT_TRUE(W<QPushButton>("Button7")->isEnabled());

    const std::string tempos = "01/12 08:30   15/12 09:31   16/12 10:00   17/12 11:10   ";
    const std::string power = List("PowerOnOff");
    EXPECT_NE(power.find("ON  :" + tempos), std::string::npos);
    EXPECT_NE(power.find("OFF :" + tempos), std::string::npos);
    EXPECT_NE(List("MEM").find(tempos), std::string::npos);
    EXPECT_NE(List("ALL").find("[15]   MEM  " + tempos), std::string::npos);
    EXPECT_EQ(Grid()->Cells(11, 1).toStdString(), "Enc.Inicial");
    EXPECT_EQ(Grid()->Cells(11, 2).toStdString(), "0");
    EXPECT_EQ(Errors(), std::vector<std::string>{"0000 - Inicial"});

    Reply("(C01W3A0101 C02G2E0302 )");
    ASSERT_TRUE(Until([&] { return List("ALL").find("[CONF]   (C01W3A0101") != std::string::npos; }));
    auto* codigos = W<QListWidget>("ListBox1");
    ASSERT_EQ(codigos->count(), 2);
    EXPECT_EQ(codigos->item(0)->text().toStdString(), "3A0101");
    EXPECT_NE(List("Memo2").find("Config         : (C01W3A0101"), std::string::npos);
}

// A request is asked again each time its wait is over, and not before; after
// the last asking the reading ends, says what it did not read and still asks
// for the configuration.
TEST_F(LeitorLogTest, ASilentControllerIsAskedABoundedNumberOfTimesAndWhatWasNotReadIsSaid)
{
    struct Caso {
        bool registros;  // silent on record 2 rather than on block 1
        std::string pedido;
        std::chrono::milliseconds espera;
        std::string naoLido;
    };
    const Caso casos[] = {
        {false, protocol::ComandoLeEnderecos(1), std::chrono::milliseconds(PaginaLeitorLog::kEsperaBlocoMs),
         "Leitura interrompida: blocos 01 a 15 e registros 0000 a 0999 não lidos."},
        {true, protocol::ComandoLeRegistro(2), std::chrono::milliseconds(PaginaLeitorLog::kEsperaRegistroMs),
         "Leitura interrompida: registros 0002 a 0999 não lidos."},
    };
    Open(false);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.pedido);
        messages.clear();
        Page().Button4Click();
        if (caso.registros) {
            AnswerBlocks();
            for (unsigned n = 0; n < 2; ++n) {
                const std::string pedido = protocol::ComandoLeRegistro(n);
                ASSERT_EQ(Sent(pedido), pedido);
                Reply(Registro("001000", "0000500000"));
            }
        }
        ASSERT_EQ(Sent(caso.pedido), caso.pedido);
        for (int i = 1; i < PaginaLeitorLog::kMaxEnvios; ++i) {
            Passa(caso.espera - 1ms);
            ASSERT_EQ(NothingSent(), "") << "asked again before its wait was over, " << i;
            Passa(1ms);
            ASSERT_EQ(Sent(caso.pedido), caso.pedido) << i;
        }
        EXPECT_TRUE(messages.empty());
        Passa(caso.espera);
        EXPECT_FALSE(Page().Lendo());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Automação não responde.\n" + caso.naoLido);
        EXPECT_EQ(Sent("(&R)"), "(&R)");
        const std::string all = List("ALL");
        EXPECT_EQ(all.substr(all.rfind('\n') + 1), caso.naoLido);
        Passa(caso.espera);
        EXPECT_EQ(NothingSent(), "");
    }
}

// A block asked again because its answer was late is answered twice: the
// second answer is dropped, not filed under the next block, and the next
// block is asked once it has come, or once the line stayed quiet for twice
// the wait.
TEST_F(LeitorLogTest, ALateAnswerToABlockAskedAgainIsNotTakenForTheNext)
{
    const auto espera = std::chrono::milliseconds(PaginaLeitorLog::kEsperaBlocoMs);
    Open(false);
    Page().Button4Click();
    const std::string pedido1 = protocol::ComandoLeEnderecos(1);
    ASSERT_EQ(Sent(pedido1), pedido1);
    Passa(espera);
    ASSERT_EQ(Sent(pedido1), pedido1);
    Reply(kBloco);
    ASSERT_TRUE(Until([&] { return !List("PowerOnOff").empty(); }));
    Passa(2 * espera - 1ms);
    EXPECT_EQ(NothingSent(), "") << "the next block asked while an answer to the first is due";
    Reply(kBloco);
    const std::string pedido2 = protocol::ComandoLeEnderecos(2);
    EXPECT_EQ(Sent(pedido2), pedido2);
    EXPECT_EQ(List("PowerOnOff").find("ON  :"), List("PowerOnOff").rfind("ON  :")) << "one block shown";

    // Asked again, and only one answer comes: the next is asked when the
    // line has been quiet for twice the wait.
    Passa(espera);
    ASSERT_EQ(Sent(pedido2), pedido2);
    const std::string all = List("ALL");
    Reply(kBloco);
    ASSERT_TRUE(Until([&] { return List("ALL") != all; }));
    Passa(2 * espera - 1ms);
    EXPECT_EQ(NothingSent(), "");
    Passa(1ms);
    const std::string pedido3 = protocol::ComandoLeEnderecos(3);
    EXPECT_EQ(Sent(pedido3), pedido3);
}

TEST_F(LeitorLogTest, AClosedPortIsRefused)
{
    Page().Button4Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Porta serial não conectada!");
    EXPECT_FALSE(Page().Lendo());
}

TEST_F(LeitorLogTest, ASavedListOpenedAgainGivesTheSameGridAndErrors)
{
    testing_support::TempDir dir;
    savedLog = dir.file("leitura.log");
    Open(false);
    W<QTabWidget>("PageControl1")->setCurrentIndex(kPaginaLeitorLog);
    Page().Button4Click();
    AnswerBlocks();
    const std::string registros[] = {Registro("001000", "0000500000"), Registro("002550", "0000502550", "11"),
                                     Registro("001000", "00005X0000", "11"), "(" + std::string(50, '0') + ")"};
    for (int n = 0; n < 4; ++n) {
        const std::string pedido = protocol::ComandoLeRegistro(unsigned(n));
        ASSERT_EQ(Sent(pedido), pedido);
        if (n == 3)
            Page().Button5Click();
        Reply(registros[n]);
    }
    ASSERT_EQ(Sent("(&R)"), "(&R)");
    Reply("(C01W3A0101)");
    ASSERT_TRUE(Until([&] { return List("ALL").find("[CONF]") != std::string::npos; }));
    std::vector<std::vector<std::string>> rows;
    for (int r = 1; r <= 4; ++r) {
        rows.emplace_back();
        for (int c = 0; c < kColunasLog; ++c)
            rows.back().push_back(Grid()->Cells(c, r).toStdString());
    }
    const auto errors = Errors();
    EXPECT_EQ(errors, (std::vector<std::string>{"0000 - Inicial", "0002 - Erro Mem."}));
    Page().Button6Click();

    // Opened right after the read, the list is judged on its own: the dates
    // the read left behind give no "Data Ant.".
    Page().Button18Click();
    EXPECT_EQ(Errors(), errors);

    // A fresh window opens it.
    pista = std::make_unique<Tpista>(
        Tpista::Ambiente{clock, {}, [] { return std::string(); }, [] {}, [this](bool) { return savedLog; }});
    Page().Button18Click();
    for (int r = 1; r <= 4; ++r)
        for (int c = 0; c < kColunasLog; ++c)
            EXPECT_EQ(Grid()->Cells(c, r).toStdString(), rows[r - 1][c]) << r << "," << c;
    EXPECT_EQ(Errors(), errors);
    EXPECT_NE(List("PowerOnOff").find("ON  : 01/12 08:30 - 15/12 09:31"), std::string::npos);
}

}  // namespace
}  // namespace dvq::legacy
