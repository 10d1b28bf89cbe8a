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
#include "dvq/protocol/cards.h"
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

#include <map>
#include <optional>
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

// --- An older firmware's "Aplicar" checks the memory right before its erase ---

// Runs f when the watched widget is shown, inside the show itself.
class AoMostrar : public QObject {
public:
    explicit AoMostrar(std::function<void()> f) : f_(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* evento) override
    {
        if (evento->type() == QEvent::Show)
            f_();
        return false;
    }

private:
    std::function<void()> f_;
};

class OlderFirmwareApplyTest : public ControllerChangeTest {
protected:
    // The changes to the card memory that came on the serial line, from the
    // manager: not those of a second manager on the TCP side.
    static std::size_t MudancasDoGerente(const std::string& log)
    {
        std::size_t mudancas = 0;
        std::istringstream linhas(log);
        for (std::string linha; std::getline(linhas, linha);) {
            const auto fonte = linha.find('\t');
            if (fonte != std::string::npos && linha.compare(fonte + 1, 4, "pty\t") == 0 &&
                linha.compare(fonte + 5, 3, "(?F") == 0)
                ++mudancas;
        }
        return mudancas;
    }

    // A second manager on the controller's TCP side: one command, its reply
    // ("" for none).
    static std::string OutroGerente(const Simulator& controlador, const std::string& comando)
    {
        platform::net::TcpConnection outro;
        EXPECT_TRUE(outro.Connect("127.0.0.1", controlador.port(), 10s).ok());
        EXPECT_TRUE(outro.WriteAll(comando, 10s).ok());
        const auto lido = outro.ReadUntil(')', 10s);
        return lido.status.ok() ? lido.data + ")" : std::string();
    }

    static std::string GravaOutro(const Simulator& controlador, const std::string& codigo)
    {
        return OutroGerente(controlador, protocol::ComandoGravaCartao('2', '1', codigo, {"0000", "0000", "0000", "0000"}));
    }

    // The controller's memory as another manager reads it: slot -> code.
    static std::map<int, std::string> MemoriaDe(const Simulator& controlador, int quantos = 12)
    {
        std::map<int, std::string> memoria;
        platform::net::TcpConnection outro;
        EXPECT_TRUE(outro.Connect("127.0.0.1", controlador.port(), 10s).ok());
        for (int slot = 0; slot < quantos; ++slot) {
            EXPECT_TRUE(outro.WriteAll(protocol::ComandoLeCartao(slot), 10s).ok());
            const auto lido = outro.ReadUntil(')', 10s);
            const auto cartao = protocol::DecodificaSlotCartao(lido.data + ")");
            if (!cartao) {
                ADD_FAILURE() << "slot " << slot << ": " << lido.data;
                break;
            }
            if (!cartao->Livre())
                memoria[slot] = cartao->codigo;
        }
        return memoria;
    }

    // The cards of Cenario's slots.
    static std::map<int, std::string> CartoesEm(const std::vector<int>& posicoes)
    {
        std::map<int, std::string> memoria;
        for (int posicao : posicoes) {
            char codigo[17];
            std::snprintf(codigo, sizeof codigo, "00000000CA5E%04d", posicao);
            memoria[posicao] = codigo;
        }
        return memoria;
    }

    // "Aplicar", watched: the first change to the card memory that the
    // test does not allow stops the send with "Parar", and so does a send
    // that has not ended after two minutes. Whether it was stopped so.
    bool Aplica(CardsPage& cartoes, const Simulator& controlador, bool podeMudar = false)
    {
        TForm5& progresso = program->Progresso();
        const std::size_t antes = MudancasDoGerente(controlador.Log());
        const auto inicio = std::chrono::steady_clock::now();
        bool parado = false;
        QTimer vigia;
        vigia.setInterval(10);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (!progresso.isVisible() || parado)
                return;
            const bool mudou = !podeMudar && MudancasDoGerente(controlador.Log()) > antes;
            if (!mudou && std::chrono::steady_clock::now() - inicio < 120s)
                return;
            parado = true;
            progresso.Button29->click();
        });
        vigia.start();
        cartoes.Button21->click();
        vigia.stop();
        return parado;
    }

    void LeAteOFim(CardsPage& cartoes)
    {
        cartoes.Button22->click();
        ASSERT_EQ(cartoes.Cartao(kFimMemoriaAntiga).posicao, "000059") << "read to the end";
    }

    // Connected to the controller, its cards read to the end and the
    // pending rows added below them.
    void ListaLida(TForm1& form, const Simulator& controlador, const std::string& serie, int pendentes)
    {
        ASSERT_NO_FATAL_FAILURE(ConectaSerial(form, controlador, serie));
        ASSERT_NO_FATAL_FAILURE(LeAteOFim(Cartoes(form)));
        AdicionaPendentes(Cartoes(form), pendentes);
    }

    // The read of a slot no memory of the tests reaches: the command at
    // which the next controller takes the line.
    static std::string Gatilho() { return protocol::ComandoLeCartao(19999); }

    // A controller that the next one replaces on the same line, the line not
    // dropping, at TrocaSemQueda.
    static std::unique_ptr<Simulator> ComSucessor(const std::string& cenario, const std::string& sucessor)
    {
        auto controlador = std::make_unique<Simulator>(
            cenario, true, R"({"on": ")" + Gatilho().substr(1, 9) + R"(", "hangup": false, "scenario": )" + sucessor + "}");
        EXPECT_TRUE(controlador->ok()) << controlador->error();
        return controlador;
    }

    static void TrocaSemQueda(const Simulator& linha)
    {
        platform::net::TcpConnection outro;
        ASSERT_TRUE(outro.Connect("127.0.0.1", linha.port(), 10s).ok());
        ASSERT_TRUE(outro.WriteAll(Gatilho(), 10s).ok());
        ASSERT_TRUE(WaitServing([&] { return linha.Log().find("\treplaced") != std::string::npos; }))
            << "the next controller did not take the line";
    }

    static bool Contem(const std::string& texto, const char* utf8) { return texto.find(utf8) != std::string::npos; }
};

// Another manager stores a card after the read: right before erasing, the
// controller is asked how many cards it holds, and the question counts it.
TEST_F(OlderFirmwareApplyTest, ACardStoredSinceTheReadIsCountedInTheQuestionBeforeTheErase)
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
    // The check before the question shows the progress; a change to the
    // memory after the "Não" stops it at once.
    EXPECT_FALSE(Aplica(cartoes, *a)) << "the send began after a \"Não\"";
    ASSERT_EQ(dialog->texts.size(), 1u) << Dito();
    EXPECT_TRUE(Disse("1 cartão da memória da DVQ não está na lista e será apagado. Prosseguir?")) << Dito();
    EXPECT_EQ(Ocorrencias(a->Log(), "(?F00L"), 0u) << "erased after a \"Não\"";
    EXPECT_EQ(cartoes.labelCardMem->text(), "000003");
}

// The cable moves to another controller of the same firmware without the
// line dropping: "Aplicar" of the first one's list finds another serial
// number right before the erase, erases nothing and says so, whether the
// other holds fewer cards than the list or more (when a count alone would
// have asked about the wrong controller's cards).
TEST_F(OlderFirmwareApplyTest, AnotherControllerOnTheSameLineIsFoundRightBeforeTheEraseAndNothingIsErased)
{
    struct Caso {
        const char* nome;
        std::vector<int> deB;
    };
    const std::vector<Caso> casos = {
        {"it holds fewer cards than the list", {0, 1, 2}},
        {"it holds more cards than the list", {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TearDown();
        SetUp();
        TForm1& form = Tecnico();
        auto linha = ComSucessor(Cenario("00011111", "1.9", 6, {0, 1, 2, 3, 4}),
                                 Cenario("00022222", "1.9", 6, caso.deB));
        ASSERT_NO_FATAL_FAILURE(ListaLida(form, *linha, "00011111", 2));
        CardsPage& cartoes = Cartoes(form);
        ASSERT_NO_FATAL_FAILURE(TrocaSemQueda(*linha));
        dialog->texts.clear();
        EXPECT_FALSE(Aplica(cartoes, *linha)) << "stopped at a change to the memory";
        EXPECT_FALSE(Disse("Prosseguir?")) << Dito();
        EXPECT_TRUE(Disse("A memória da DVQ mudou desde a leitura dos cartões: nada foi apagado nem gravado.")) << Dito();
        EXPECT_TRUE(Disse("Responde agora a DVQ G - 00022222, e a lista foi lida da G - 00011111.")) << Dito();
        EXPECT_EQ(MudancasNosCartoes(linha->Log()), std::vector<std::string>{});
        EXPECT_EQ(MemoriaDe(*linha), CartoesEm(caso.deB)) << "the other controller keeps its own cards";
        EXPECT_TRUE(Origem(cartoes).contains("G - 00011111"));
        if (HasFailure())
            return;
    }
}

// A second manager stores a card after the read (the question counts it)
// and then erases the card of slot 0, so that the count is the list's
// again: the slot the list shows stored is found free right before the
// erase, and nothing is erased.
TEST_F(OlderFirmwareApplyTest, ACardErasedByAnotherManagerIsFoundRightBeforeTheEraseThoughTheCountIsTheListsAgain)
{
    TForm1& form = Tecnico();
    auto b = Controlador(Cenario("00022222", "1.9", 6, {0, 1, 2}));
    ASSERT_NO_FATAL_FAILURE(ListaLida(form, *b, "00022222", 1));
    CardsPage& cartoes = Cartoes(form);
    ASSERT_EQ(GravaOutro(*b, "00000000CAFE0001").substr(0, 3), "(FG") << "stored by the other manager";

    dialog->answer = platform::vcl::mrNo;
    EXPECT_FALSE(Aplica(cartoes, *b));
    ASSERT_EQ(dialog->texts.size(), 1u) << Dito();
    EXPECT_TRUE(Disse("1 cartão da memória da DVQ não está na lista e será apagado. Prosseguir?")) << Dito();

    const std::string apagado = OutroGerente(*b, protocol::ComandoApagaCartao("00000000CA5E0000", "000000"));
    ASSERT_EQ(apagado.substr(0, 3), "(FA") << apagado;
    dialog->texts.clear();
    dialog->answer = platform::vcl::mrOk;
    EXPECT_FALSE(Aplica(cartoes, *b)) << "stopped at a change to the memory";
    EXPECT_FALSE(Disse("Prosseguir?")) << Dito();
    EXPECT_TRUE(Disse("A memória da DVQ mudou desde a leitura dos cartões")) << Dito();
    EXPECT_TRUE(Disse("Na posição 000000 a lista mostra o cartão 00000000CA5E0000 e a DVQ tem a posição livre.")) << Dito();
    EXPECT_EQ(Ocorrencias(b->Log(), "(?F00L"), 0u);
    EXPECT_EQ(MemoriaDe(*b), (std::map<int, std::string>{
                                 {1, "00000000CA5E0001"}, {2, "00000000CA5E0002"}, {3, "00000000CAFE0001"}}));
}

// A second manager stores a card while the question about the one it
// stored before is open: "Sim" was given for one card, and the erase step
// finds two; nothing is erased.
TEST_F(OlderFirmwareApplyTest, ACardStoredWhileTheQuestionIsOpenStopsTheEraseAfterYes)
{
    TForm1& form = Tecnico();
    auto a = Controlador(Cenario("00019019", "1.9", 6, {0, 1}));
    ASSERT_NO_FATAL_FAILURE(ListaLida(form, *a, "00019019", 1));
    CardsPage& cartoes = Cartoes(form);
    ASSERT_EQ(GravaOutro(*a, "00000000CAFE0001").substr(0, 3), "(FG");

    std::string segundo;
    dialog->answer = platform::vcl::mrYes;
    dialog->whileShown = [&](testing::AnsweringDialog& aberto) {
        if (aberto.Label1->text().contains("Prosseguir?") && segundo.empty())
            segundo = GravaOutro(*a, "00000000CAFE0002");
    };
    EXPECT_FALSE(Aplica(cartoes, *a)) << "stopped at a change to the memory";
    dialog->whileShown = nullptr;
    ASSERT_EQ(segundo.substr(0, 3), "(FG") << Dito();
    EXPECT_EQ(segundo.substr(9, 6), "000004") << "the controller counted four cards";
    EXPECT_TRUE(Disse("1 cartão da memória da DVQ não está na lista e será apagado. Prosseguir?")) << Dito();
    EXPECT_TRUE(Disse("A memória da DVQ mudou desde a leitura dos cartões: nada foi apagado nem gravado. A DVQ tem 4 "
                      "cartões; quando a pergunta foi feita, tinha 3."))
        << Dito();
    EXPECT_EQ(Ocorrencias(a->Log(), "(?F00L"), 0u);
    EXPECT_EQ(MemoriaDe(*a), (std::map<int, std::string>{{0, "00000000CA5E0000"},
                                                          {1, "00000000CA5E0001"},
                                                          {2, "00000000CAFE0001"},
                                                          {3, "00000000CAFE0002"}}));
    EXPECT_EQ(cartoes.labelCardMem->text(), "000004");
}

// The same controller back on the line, after a hang-up or after "Fecha
// Serial" and a new connection: the list stays its memory ("Cartões na
// memória" keeps its count) and "Aplicar" goes through. Also when the
// line dropped after "Parar" in the erase steps: the memory left empty
// takes the cards the list still holds, none asked for again.
TEST_F(OlderFirmwareApplyTest, TheSameControllerBackKeepsItsListAndTakesItsCards)
{
    enum class Volta { DepoisDeQueda, DepoisDeFechar, ParadoNoApagarEQueda };
    struct Caso {
        const char* nome;
        Volta volta;
    };
    const std::vector<Caso> casos = {
        {"after a hang-up", Volta::DepoisDeQueda},
        {"after \"Fecha Serial\" and a new connection", Volta::DepoisDeFechar},
        {"after \"Parar\" in the erase steps and a hang-up", Volta::ParadoNoApagarEQueda},
    };
    const std::vector<int> deA = {0, 1, 2, 3, 4};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TearDown();
        SetUp();
        TForm1& form = Tecnico();
        auto a = Controlador(Cenario("00011111", "1.9", 6, deA));
        ASSERT_NO_FATAL_FAILURE(ListaLida(form, *a, "00011111", 2));
        CardsPage& cartoes = Cartoes(form);
        std::vector<int> deVolta = deA;
        if (caso.volta == Volta::ParadoNoApagarEQueda) {
            TForm5& progresso = program->Progresso();
            QTimer vigia;
            vigia.setInterval(10);
            QObject::connect(&vigia, &QTimer::timeout, [&] {
                if (progresso.isVisible() && Ocorrencias(a->Log(), "(?F00L") > 0) {
                    vigia.stop();
                    progresso.Button29->click();
                }
            });
            vigia.start();
            cartoes.Button21->click();
            vigia.stop();
            ASSERT_TRUE(Disse("Gravação interrompida: a memória de cartões da DVQ foi apagada e 7 cartões da lista "
                              "não foram gravados"))
                << Dito();
            ASSERT_EQ(MudancasNosCartoes(a->Log()).size(), 1u) << "stopped in the erase steps";
            deVolta.clear();
        }
        // The same controller, its memory as it is now.
        auto deNovo = Controlador(Cenario("00011111", "1.9", 6, deVolta));
        if (caso.volta == Volta::DepoisDeFechar) {
            form.Button6->click();
            a.reset();
            ASSERT_NO_FATAL_FAILURE(ConectaSerial(form, *deNovo, "00011111"));
        } else {
            Troca(a, *deNovo);
        }
        ASSERT_NO_FATAL_FAILURE(EsperaIdentificacaoEPolls(form, *deNovo, "00011111"));
        EXPECT_EQ(cartoes.labelCardMem->text(), deVolta.empty() ? "0" : "000005") << "the count is still its own";
        EXPECT_TRUE(Origem(cartoes).contains("G - 00011111"));

        dialog->texts.clear();
        form.SetButtons(true);
        EXPECT_FALSE(Aplica(cartoes, *deNovo, true)) << "the send did not end";
        EXPECT_TRUE(dialog->texts.empty()) << Dito();
        const auto depois = MemoriaDe(*deNovo);
        EXPECT_EQ(depois.size(), deA.size() + 2) << "every card of the list stored";
        EXPECT_EQ(Guardados(cartoes), static_cast<int>(deA.size()) + 2);
        EXPECT_EQ(Ocorrencias(deNovo->Log(), "(?F00L"), 1u);
        EXPECT_EQ(MudancasNosCartoes(deNovo->Log()).size(), 1u + deA.size() + 2) << "the erase, then every card";
        if (HasFailure())
            return;
    }
}

// The controller stops answering the slot reads right before an erase: the
// window shows the send's dialog at once, not after the tries; after them
// the send stops, erases nothing and says why. No count is taken from
// earlier replies.
TEST_F(OlderFirmwareApplyTest, ACheckThatGetsNoReplyErasesNothingAndTheWindowDoesNotWaitForIt)
{
    TForm1& form = Tecnico();
    auto a = ComSucessor(Cenario("00011111", "1.9", 6, {0, 1}),
                         Cenario("00011111", "1.9", 6, {0, 1}, R"(, "faults": {"silent": ["?L"]})"));
    ASSERT_NO_FATAL_FAILURE(ListaLida(form, *a, "00011111", 1));
    CardsPage& cartoes = Cartoes(form);
    ASSERT_NO_FATAL_FAILURE(TrocaSemQueda(*a));

    const std::string leSlot0 = protocol::ComandoLeCartao(0);
    const std::size_t lidosAntes = Ocorrencias(a->Log(), leSlot0);
    std::optional<std::size_t> aoMostrar;
    AoMostrar filtro([&] {
        if (!aoMostrar)
            aoMostrar = Ocorrencias(a->Log(), leSlot0) - lidosAntes;
    });
    program->Progresso().installEventFilter(&filtro);
    dialog->texts.clear();
    EXPECT_FALSE(Aplica(cartoes, *a)) << "stopped at a change to the memory";
    program->Progresso().removeEventFilter(&filtro);
    ASSERT_TRUE(aoMostrar) << "the send's dialog was never shown: " << Dito();
    EXPECT_LT(*aoMostrar, 3u) << "the dialog came only after the controller's tries";
    EXPECT_EQ(Ocorrencias(a->Log(), leSlot0) - lidosAntes, 3u) << "three tries";
    EXPECT_EQ(dialog->texts.size(), 1u) << Dito();
    EXPECT_TRUE(Disse("A DVQ não informou quantos cartões tem na memória: nada foi apagado.")) << Dito();
    EXPECT_EQ(MudancasNosCartoes(a->Log()), std::vector<std::string>{});
}

// Cards of every form (shifts, the wash machine, full control) pass the
// check before the erase as the list shows them, and the list after an
// "Aplicar" is the memory: a second one goes through too. A card another
// manager then stores again with another type, in its own slot, leaves the
// count and the code as they were; the check finds it and nothing is erased.
TEST_F(OlderFirmwareApplyTest, ACardOfTheListChangedInItsSlotIsFoundRightBeforeTheErase)
{
    TForm1& form = Tecnico();
    auto a = Controlador(R"({"identity": {"type": 6, "firmware": "1.9", "serial": "00011111"}, "cards": [
        {"slot": 0, "code": "00000000C0C00000", "flags": "6", "type": "7", "shifts": "0800120013001800"},
        {"slot": 1, "code": "00000000C0C00001", "flags": "0", "type": "F"},
        {"slot": 3, "code": "00000000C0C00003", "flags": "A", "type": "3", "shifts": "0600070000002359"}]})");
    ASSERT_NO_FATAL_FAILURE(ListaLida(form, *a, "00011111", 1));
    CardsPage& cartoes = Cartoes(form);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_FALSE(Aplica(cartoes, *a, true)) << "the send did not end";
        EXPECT_TRUE(dialog->texts.empty()) << Dito();
        EXPECT_EQ(Ocorrencias(a->Log(), "(?F00L"), std::size_t(vez));
        ASSERT_FALSE(HasFailure());
    }
    const std::map<int, std::string> gravados{{0, "00000000C0C00000"},
                                             {1, "00000000C0C00001"},
                                             {2, "00000000C0C00003"},
                                             {3, "00000000BEEF0000"}};
    EXPECT_EQ(MemoriaDe(*a), gravados);

    const std::string outroTipo =
        OutroGerente(*a, protocol::ComandoGravaCartao('2', '9', "00000000C0C00003", {"0000", "0000", "0000", "0000"}));
    ASSERT_EQ(outroTipo.substr(0, 9), "(FG000002") << outroTipo;
    EXPECT_FALSE(Aplica(cartoes, *a)) << "stopped at a change to the memory";
    EXPECT_TRUE(Disse("A memória da DVQ mudou desde a leitura dos cartões: nada foi apagado nem gravado. Na posição "
                      "000002 a lista mostra o cartão 00000000C0C00003 e a DVQ tem esse cartão com outro tipo, outras "
                      "marcas ou outros horários."))
        << Dito();
    EXPECT_EQ(Ocorrencias(a->Log(), "(?F00L"), 2u);
    EXPECT_EQ(MemoriaDe(*a), gravados);
}

}  // namespace
}  // namespace dvq::ui
