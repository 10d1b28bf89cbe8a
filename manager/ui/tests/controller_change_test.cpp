// The manager on the serial road while the cable goes from one controller to
// another (another serial number) on the same port, at each point of a work
// on the first one: what was begun with the first stops and says what was
// not done, the second hears nothing but who it is and the polls until it is
// identified, and its card memory is left as it was.
#include "card_editor.h"
#include "grid_lines.h"
#include "manager_program.h"
#include "pages/cards_page.h"
#include "pages/history_page.h"
#include "progress_dialog.h"
#include "qstring_printer.h"
#include "ui_test_support.h"

#include "simulator.h"

#include "dvq/access/access_codes.h"
#include "dvq/protocol/card_list.h"
#include "dvq/protocol/commands.h"
#include "dvq/thread/polling_list.h"
#include "platform/net/tcp_connection.h"
#include "platform/text/date_time_text.h"
#include "platform/vcl/message_box.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include <unistd.h>

namespace dvq::ui {
namespace {

using namespace std::chrono_literals;
using dvq::link::testing::Simulator;
using dvq::protocol::CartaoDaLinha;

using testing::WaitServing;

// A controller: its serial number, firmware and type, and the slots of its
// cards in posicoes ("00000000CA5E" + the slot's four digits). extra: more scenario
// fields, each preceded by ", ".
std::string Cenario(const std::string& serie, const std::string& firmware, int tipo, const std::vector<int>& posicoes,
                    const std::string& extra = "")
{
    std::ostringstream cenario;
    cenario << R"({"identity": {"type": )" << tipo << R"(, "firmware": ")" << firmware << R"(", "serial": ")"
            << serie << R"("}, "cards": [)";
    for (std::size_t i = 0; i < posicoes.size(); ++i) {
        char codigo[17];
        std::snprintf(codigo, sizeof codigo, "00000000CA5E%04d", posicoes[i]);
        cenario << (i ? ", " : "") << R"({"slot": )" << posicoes[i] << R"(, "code": ")" << codigo
                << R"(", "flags": "2", "type": "1"})";
    }
    cenario << "]" << extra << "}";
    return cenario.str();
}

// The commands a controller heard, in order.
std::vector<std::string> Comandos(const std::string& log)
{
    std::vector<std::string> comandos;
    std::istringstream linhas(log);
    for (std::string linha; std::getline(linhas, linha);) {
        std::vector<std::string> campos;
        std::istringstream partes(linha);
        for (std::string campo; std::getline(partes, campo, '\t');)
            campos.push_back(campo);
        if (campos.size() >= 3)
            comandos.push_back(campos[2]);
    }
    return comandos;
}

// What may reach a controller that is not identified yet: the question of
// who it is, and the polls of any page for any controller.
const std::set<std::string>& IdentificacaoEPolling()
{
    static const std::set<std::string> permitidos = [] {
        std::set<std::string> comandos = {protocol::ComandoNumeroSerie(), protocol::ComandoStatus()};
        for (int pagina = 0; pagina < kPaginas; ++pagina)
            for (bool limpar : {false, true})
                for (int tipo = 0; tipo <= 9; ++tipo)
                    for (auto firmware : {protocol::Versao::De(1, 9), protocol::Versao::De(3, 2)})
                        for (const std::string& c :
                             dvq::link::MontaListaPolling(pagina, limpar, protocol::Controlador{tipo, firmware}))
                            comandos.insert(c);
        return comandos;
    }();
    return permitidos;
}

// The commands of the log that are neither identification nor polls.
std::vector<std::string> Trabalho(const std::string& log)
{
    std::vector<std::string> outros;
    for (const std::string& comando : Comandos(log))
        if (!IdentificacaoEPolling().count(comando))
            outros.push_back(comando);
    return outros;
}

// Every command on the card memory but the read of a slot changes it.
std::vector<std::string> MudancasNosCartoes(const std::string& log)
{
    std::vector<std::string> mudancas;
    for (const std::string& comando : Comandos(log))
        if (comando.rfind("(?F", 0) == 0)
            mudancas.push_back(comando);
    return mudancas;
}

std::size_t Ocorrencias(const std::string& texto, const std::string& o)
{
    std::size_t n = 0;
    for (auto at = texto.find(o); at != std::string::npos; at = texto.find(o, at + o.size()))
        ++n;
    return n;
}

class ControllerChangeTest : public ::testing::Test {
protected:
    // An older firmware's card memory, made small.
    static constexpr int kFimMemoriaAntiga = 60;

    void SetUp() override
    {
        auto answering = std::make_unique<testing::AnsweringDialog>();
        dialog = answering.get();
        program = std::make_unique<ManagerProgram>(
            store, ManagerProgram::Options{platform::SystemClock::Instance(), 1, [] {}, kFimMemoriaAntiga},
            std::move(answering));
        program->Login().show();
    }

    void TearDown() override
    {
        if (program && program->MainWindow())
            program->MainWindow()->close();
        program.reset();
    }

    std::unique_ptr<Simulator> Controlador(const std::string& cenario)
    {
        auto controlador = std::make_unique<Simulator>(cenario);
        EXPECT_TRUE(controlador->ok()) << controlador->error();
        return controlador;
    }

    // The port's cable now reaches this controller.
    void Aponta(const Simulator& controlador)
    {
        const std::string temporario = porta + ".new";
        ::unlink(temporario.c_str());
        ASSERT_EQ(::symlink(controlador.ptyLink().c_str(), temporario.c_str()), 0);
        ASSERT_EQ(::rename(temporario.c_str(), porta.c_str()), 0);
    }

    // The cable moves: the controller on the port goes away and the next
    // one answers there.
    void Troca(std::unique_ptr<Simulator>& atual, const Simulator& proximo)
    {
        atual.reset();
        Aponta(proximo);
    }

    // The user's click, with the cable moved to proximo as soon as quando
    // holds while the work it started runs. Work that goes on with proximo
    // fails the test as soon as proximo hears it, and is stopped there.
    void TrocaDurante(QPushButton& botao, const std::function<bool()>& quando, std::unique_ptr<Simulator>& atual,
                      const Simulator& proximo)
    {
        QTimer vigia;
        vigia.setInterval(10);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (atual) {
                if (quando())
                    Troca(atual, proximo);
                return;
            }
            if (const auto ouvido = Trabalho(proximo.Log()); !ouvido.empty()) {
                vigia.stop();
                ADD_FAILURE() << "the next controller heard " << ouvido.front() << " (" << ouvido.size()
                              << " commands of work)";
            }
        });
        vigia.start();
        botao.click();
        vigia.stop();
        ASSERT_FALSE(atual) << "replaced during the work";
    }

    TForm1& Tecnico(bool debug = true)
    {
        if (debug) {
            program->Login().ComboBox1->setCurrentIndex(1);
            program->Login().MaskEdit1->setText("qd,5172364415");
        } else {
            const auto agora = platform::text::LocalDateTime(std::chrono::system_clock::now());
            program->Login().ComboBox1->setCurrentIndex(1);
            program->Login().MaskEdit1->setText(QString::fromStdString(CodigoData(agora)));
        }
        program->Login().Button1->click();
        EXPECT_NE(program->MainWindow(), nullptr);
        return *program->MainWindow();
    }

    // The controller with this serial number has told who it is.
    static bool Identificada(TForm1& form, const std::string& serie)
    {
        return WaitServing([&] {
            return form.LabelSerie->text() == QString::fromStdString("G - " + serie) &&
                   form.StatusPanel(kPainelAutomacao).endsWith("Serie: G-" + QString::number(std::stoul(serie)));
        });
    }

    void ConectaSerial(TForm1& form, const Simulator& controlador, const std::string& serie)
    {
        Aponta(controlador);
        ASSERT_TRUE(WaitServing([&] { return form.StatusPanel(kPainelLink) == "Off Line"; }));
        form.ComboBox7->setCurrentText("COM4");
        form.Button6->click();
        ASSERT_TRUE(Identificada(form, serie))
            << form.LabelSerie->text().toStdString() << " | " << form.StatusPanel(kPainelAutomacao).toStdString()
            << " | " << form.StatusPanel(kPainelLink).toStdString() << " | " << controlador.Log().substr(0, 600);
    }

    CardsPage& Cartoes(TForm1& form)
    {
        form.PageControl1->setCurrentIndex(kPaginaCartoes);
        form.SetButtons(true);
        return form.Cartoes();
    }

    // The next controller, identified, polled a few times more: whatever was
    // left for it has gone out by now.
    void EsperaIdentificacaoEPolls(TForm1& form, const Simulator& controlador, const std::string& serie)
    {
        ASSERT_TRUE(Identificada(form, serie)) << form.StatusPanel(kPainelAutomacao).toStdString();
        const std::size_t status = Ocorrencias(controlador.Log(), "(&S)");
        ASSERT_TRUE(WaitServing([&] { return Ocorrencias(controlador.Log(), "(&S)") >= status + 3; }));
    }

    // It heard nothing but who it is and the polls, the question of who it
    // is first, and its card memory is as it was.
    static void OuviuSoIdentificacaoEPolls(const Simulator& controlador)
    {
        const std::string log = controlador.Log();
        const auto comandos = Comandos(log);
        ASSERT_FALSE(comandos.empty());
        EXPECT_EQ(comandos.front(), protocol::ComandoNumeroSerie()) << log.substr(0, 2000);
        EXPECT_EQ(Trabalho(log), std::vector<std::string>{});
        EXPECT_EQ(MudancasNosCartoes(log), std::vector<std::string>{});
    }

    static void AdicionaPendentes(CardsPage& cartoes, int quantos)
    {
        for (int i = 0; i < quantos; ++i) {
            char linha[64];
            std::snprintf(linha, sizeof linha, "-----;00000000BEEF%04d;27;;;;;", i);
            cartoes.AdicionaCartao(CartaoDaLinha(linha));
        }
    }

    // Whose list it is, as the page shows it.
    static QString Origem(CardsPage& cartoes)
    {
        const auto* rotulo = cartoes.findChild<QLabel*>("labelOrigem");
        return rotulo != nullptr ? rotulo->text() : QString("(no label)");
    }

    static int Guardados(CardsPage& cartoes)
    {
        int guardados = 0;
        for (int linha = 1; !cartoes.Cartao(linha).posicao.empty(); ++linha)
            if (!cartoes.Cartao(linha).Pendente() && cartoes.Cartao(linha).codigo != std::string(16, '0'))
                ++guardados;
        return guardados;
    }

    bool Disse(const char* utf8) const
    {
        const QString texto = QString::fromUtf8(utf8);
        return std::any_of(dialog->texts.begin(), dialog->texts.end(), [&](const QString& t) { return t.contains(texto); });
    }

    std::string Dito() const
    {
        std::string todos;
        for (const QString& t : dialog->texts)
            todos += t.toStdString() + " | ";
        return todos;
    }

    testing_support::TempDir pasta;
    const std::string porta = pasta.file("COM4");
    testing_support::ScopedEnv mapa{"TRZ_COM4", porta};
    testing_support::TempDir settings;
    platform::settings::Store store{settings.path()};
    testing::AnsweringDialog* dialog = nullptr;
    std::unique_ptr<ManagerProgram> program;
    testing::FimNaFalha fimNaFalha;
};

// Replies a little late, so that the window can see a card read or store
// under way.
const std::string kDevagar = R"(, "faults": {"delay_ms": 15})";

// Firmware 1.9, "Aplicar" of a list read to the end plus sixty cards: after
// a dozen are stored, another controller answers on the port. The send stops
// and says the memory was erased and how many cards were not stored; the
// other controller hears none of them, and "Aplicar" for it is refused
// aloud, since the list is not its memory.
TEST_F(ControllerChangeTest, AnOlderFirmwaresApplyStopsAtTheReplacedControllerWhichGetsNoneOfTheCards)
{
    TForm1& form = Tecnico();
    auto a = Controlador(Cenario("00019019", "1.9", 6, {0, 1}, kDevagar));
    auto c = Controlador(Cenario("00077777", "1.9", 6, {5}));
    ASSERT_NO_FATAL_FAILURE(ConectaSerial(form, *a, "00019019"));
    CardsPage& cartoes = Cartoes(form);
    cartoes.Button22->click();
    ASSERT_EQ(cartoes.Cartao(kFimMemoriaAntiga).posicao, "000059") << "read to the end";
    EXPECT_TRUE(Origem(cartoes).contains("G - 00019019"));
    AdicionaPendentes(cartoes, 60);

    ASSERT_NO_FATAL_FAILURE(TrocaDurante(*cartoes.Button21, [&] { return Guardados(cartoes) >= 14; }, a, *c));
    EXPECT_TRUE(Disse("Gravação interrompida (a comunicação com a DVQ caiu): a memória de cartões da DVQ foi "
                      "apagada e "))
        << Dito();
    EXPECT_TRUE(Disse("cartões da lista não foram gravados")) << Dito();

    ASSERT_NO_FATAL_FAILURE(EsperaIdentificacaoEPolls(form, *c, "00077777"));
    OuviuSoIdentificacaoEPolls(*c);
    EXPECT_EQ(cartoes.labelCardMem->text(), "?") << "the count was the other controller's";
    EXPECT_TRUE(Origem(cartoes).contains("G - 00019019")) << "the list says whose it is";
    const char* binario = std::getenv("TRZ_BINARY_DIR");
    const QString pastaFotos = QString(binario ? binario : ".") + "/screenshots";
    QDir().mkpath(pastaFotos);
    EXPECT_TRUE(form.grab().save(pastaFotos + "/DVQManagerR7Q-cards-another-controller.png"));

    dialog->texts.clear();
    cartoes.Button21->click();
    EXPECT_TRUE(Disse("A lista foi lida de outra DVQ (G - 00019019)")) << Dito();
    EXPECT_EQ(MudancasNosCartoes(c->Log()), std::vector<std::string>{});
}

// A list read to the end from one controller, the link closed with "Fecha
// Serial" and opened to another: "Aplicar" is refused aloud until the list
// is read from it, and "Limpa tabela" leaves the count as the controller told
// it.
TEST_F(ControllerChangeTest, AListReadFromOneControllerIsNotTheMemoryOfTheNextOneConnected)
{
    TForm1& form = Tecnico();
    auto a = Controlador(Cenario("00019019", "1.9", 6, {0, 1}));
    auto b = Controlador(Cenario("00022222", "1.9", 6, {0, 1, 2, 3}));
    ASSERT_NO_FATAL_FAILURE(ConectaSerial(form, *a, "00019019"));
    CardsPage& cartoes = Cartoes(form);
    cartoes.Button22->click();
    ASSERT_EQ(cartoes.Cartao(kFimMemoriaAntiga).posicao, "000059");
    EXPECT_EQ(cartoes.labelCardMem->text(), "000002");

    form.Button6->click();
    ASSERT_TRUE(WaitServing([&] { return testing::SemLigacao(form); }));
    ASSERT_NO_FATAL_FAILURE(ConectaSerial(form, *b, "00022222"));
    ASSERT_NO_FATAL_FAILURE(EsperaIdentificacaoEPolls(form, *b, "00022222"));
    form.SetButtons(true);
    AdicionaPendentes(cartoes, 1);
    cartoes.Button21->click();
    EXPECT_TRUE(Disse("A lista foi lida de outra DVQ (G - 00019019)")) << Dito();
    OuviuSoIdentificacaoEPolls(*b);
    EXPECT_EQ(cartoes.labelCardMem->text(), "?");

    // Its own read: the list is its memory, and says so.
    cartoes.Button22->click();
    EXPECT_EQ(cartoes.Cartao(4).codigo, "00000000CA5E0003");
    EXPECT_EQ(cartoes.labelCardMem->text(), "000004");
    EXPECT_TRUE(Origem(cartoes).contains("G - 00022222"));
    cartoes.Button3->click();
    EXPECT_EQ(cartoes.labelCardMem->text(), "000004") << "the memory still holds its cards";
    EXPECT_TRUE(Origem(cartoes).isEmpty());
}

// A card read cut by another controller on the port, on older and newer
// firmware: the read stops and says from which slot on nothing was read; the
// next controller is asked nothing but who it is and the polls. A type 5
// controller has no cards page at level 2.
TEST_F(ControllerChangeTest, ACardReadStopsAtTheReplacedControllerAndSaysWhereItEnded)
{
    struct Caso {
        const char* nome;
        bool debug;
        std::string a;
        std::string proximo;
        std::string serie;
        int trocaEm;
    };
    const std::vector<int> comLacuna = {0, 1, 2, 300};
    const std::vector<Caso> casos = {
        {"firmware 1.9", true, Cenario("00019019", "1.9", 6, {0, 1}, kDevagar),
         Cenario("00066666", "1.9", 6, {10, 50}), "00066666", 20},
        {"firmware 3.2, a type 5 next", false, Cenario("00019019", "3.2", 6, comLacuna, kDevagar),
         Cenario("00055555", "3.2", 5, {}), "00055555", 50},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TearDown();
        SetUp();
        dialog->texts.clear();
        TForm1& form = Tecnico(caso.debug);
        auto a = Controlador(caso.a);
        auto proximo = Controlador(caso.proximo);
        ASSERT_NO_FATAL_FAILURE(ConectaSerial(form, *a, "00019019"));
        CardsPage& cartoes = Cartoes(form);
        ASSERT_NO_FATAL_FAILURE(TrocaDurante(
            *cartoes.Button22, [&] { return GridTag(*cartoes.StringGrid3) - 1 >= caso.trocaEm; }, a, *proximo));
        const int lidos = GridTag(*cartoes.StringGrid3) - 1;
        EXPECT_LT(lidos, caso.debug ? kFimMemoriaAntiga : 301) << "the read went on";
        EXPECT_TRUE(Disse("Leitura interrompida: os cartões a partir da posição ")) << Dito();
        ASSERT_NO_FATAL_FAILURE(EsperaIdentificacaoEPolls(form, *proximo, caso.serie));
        OuviuSoIdentificacaoEPolls(*proximo);
        EXPECT_EQ(GridTag(*cartoes.StringGrid3) - 1, lidos) << "nothing of the next controller in the list";
        if (!caso.debug)
            EXPECT_FALSE(form.TabVisivel(kPaginaCartoes)) << "a type 5 controller has no card memory";
    }
}

// "Sim" to a question about the memory, given after another controller came
// on the port and was identified, does nothing to it: the older firmware's
// erase before "Aplicar" and "Limpa memória".
TEST_F(ControllerChangeTest, AYesGivenAfterAnotherControllerCameDoesNothingToIt)
{
    struct Caso {
        const char* nome;
        bool debug;
        std::string firmware;
        const char* pergunta;
    };
    const std::vector<Caso> casos = {
        {"Aplicar", true, "1.9", "serão apagados. Prosseguir?"},
        {"Limpa memória", false, "3.2", "Esse procedimento apagará todos os cartões da memória da DVQ"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TearDown();
        SetUp();
        TForm1& form = Tecnico(caso.debug);
        // Slot 100 lies beyond what the read of an older firmware's memory
        // (made small) reaches: the list holds fewer cards than the memory.
        auto a = Controlador(Cenario("00019019", caso.firmware, 6, {0, 1, 100, 101}));
        auto b = Controlador(Cenario("00044444", caso.firmware, 6, {0, 1, 2, 3}));
        ASSERT_NO_FATAL_FAILURE(ConectaSerial(form, *a, "00019019"));
        CardsPage& cartoes = Cartoes(form);
        if (caso.debug) {
            cartoes.Button22->click();
            AdicionaPendentes(cartoes, 1);
        }
        bool perguntou = false;
        dialog->answer = platform::vcl::mrYes;
        dialog->whileShown = [&](testing::AnsweringDialog& aberto) {
            if (!aberto.Label1->text().contains(QString::fromUtf8(caso.pergunta)))
                return;
            perguntou = true;
            Troca(a, *b);
            EsperaIdentificacaoEPolls(form, *b, "00044444");
        };
        if (caso.debug)
            cartoes.Button21->click();
        else
            cartoes.Button30->click();
        dialog->whileShown = nullptr;
        ASSERT_TRUE(perguntou) << Dito();
        EXPECT_TRUE(Disse("A comunicação com a DVQ caiu enquanto a pergunta estava aberta: nada foi feito.")) << Dito();
        // Anything posted went out ahead of the polls by now.
        ASSERT_NO_FATAL_FAILURE(EsperaIdentificacaoEPolls(form, *b, "00044444"));
        OuviuSoIdentificacaoEPolls(*b);
        dialog->answer = platform::vcl::mrOk;
    }
}

// Another manager stores a card after the read: right before erasing, the
// controller is asked how many cards it holds, and the question counts it.
TEST_F(ControllerChangeTest, ACardStoredSinceTheReadIsCountedInTheQuestionBeforeTheErase)
{
    TForm1& form = Tecnico();
    auto a = Controlador(Cenario("00019019", "1.9", 6, {0, 1}));
    ASSERT_NO_FATAL_FAILURE(ConectaSerial(form, *a, "00019019"));
    CardsPage& cartoes = Cartoes(form);
    cartoes.Button22->click();
    ASSERT_EQ(cartoes.labelCardMem->text(), "000002");

    platform::net::TcpConnection outro;
    ASSERT_TRUE(outro.Connect("127.0.0.1", a->port(), 10s).ok());
    ASSERT_TRUE(outro.WriteAll(protocol::ComandoGravaCartao('2', '1', "00000000CAFE0001", {"0000", "0000", "0000", "0000"}),
                               10s)
                    .ok());
    ASSERT_TRUE(outro.ReadUntil(')', 10s).status.ok()) << "stored by the other manager";

    AdicionaPendentes(cartoes, 1);
    dialog->answer = platform::vcl::mrNo;
    {
        testing::SemProgresso semEnvio(program->Progresso(), "the send began after a \"Não\" or with no question");
        cartoes.Button21->click();
    }
    ASSERT_EQ(dialog->texts.size(), 1u) << Dito();
    EXPECT_TRUE(Disse("1 cartão da memória da DVQ não está na lista e será apagado. Prosseguir?")) << Dito();
    EXPECT_EQ(Ocorrencias(a->Log(), "(?F00L"), 0u) << "erased after a \"Não\"";
    EXPECT_EQ(cartoes.labelCardMem->text(), "000003");
}

// A history read cut by another controller on the port: the configuration
// that ends the history text is not asked of the other one, and the text
// names only the controller that was read.
TEST_F(ControllerChangeTest, AnInterruptedHistoryReadAsksTheNextControllerForNothing)
{
    TForm1& form = Tecnico();
    std::string demo = testing_support::readFile(testing_support::SourceDir() + "/tools/dvqsim/scenarios/demo.json");
    auto a = Controlador(demo);
    auto b = Controlador(Cenario("00099999", "3.2", 6, {},
                                 R"(, "channels": [{"channel": 1, "brand": "G", "decimal": "3A", "nozzle": 1, "count": 2}])"));
    ASSERT_NO_FATAL_FAILURE(ConectaSerial(form, *a, "00031415"));
    HistoryPage& historico = form.Historico();
    form.PageControl1->setCurrentIndex(kPaginaHistorico);
    ASSERT_NO_FATAL_FAILURE(
        TrocaDurante(*historico.Button26, [&] { return !historico.StringGrid2->Cells(0, 30).isEmpty(); }, a, *b));
    ASSERT_NO_FATAL_FAILURE(EsperaIdentificacaoEPolls(form, *b, "00099999"));
    OuviuSoIdentificacaoEPolls(*b);
    const QString texto = historico.Memo2->toPlainText();
    EXPECT_EQ(texto.split('\n').filter("Leitura interrompida: os registros a partir de").size(), 1);
    EXPECT_TRUE(texto.contains(QString::fromUtf8("Configurações não lidas"))) << texto.right(600).toStdString();
    EXPECT_FALSE(texto.contains("00099999"));
    EXPECT_EQ(texto.split('\n').back(), QString::fromUtf8("Número de Série : G - 00031415"));
}

}  // namespace
}  // namespace dvq::ui
