// DVQManager against the controller simulator over its pseudo-terminal,
// reached through the COM map, with the real timers: the clock set, the poll
// cycle in the simulator's own log, the grids and lamps filling. Leaves
// screenshots of the window in the build folder (screenshots/).
#include "pagina_configurador.h"
#include "pagina_leitor_log.h"
#include "pista.h"

#include "simulator.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/frame.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/string_grid.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>

namespace dvq::legacy {
namespace {

using namespace std::chrono_literals;
using dvq::link::testing::Simulator;

template <class Cond>
bool Serving(Cond cond, std::chrono::milliseconds limit = 40s)
{
    return testing_support::waitFor(
        [&] {
            QCoreApplication::processEvents();
            return cond();
        },
        limit);
}

// The commands the simulator received on its pseudo-terminal, in order.
std::vector<std::string> PtyCommands(const std::string& log)
{
    std::vector<std::string> commands;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string ms, source, command;
        std::getline(fields, ms, '\t');
        std::getline(fields, source, '\t');
        std::getline(fields, command, '\t');
        if (source == "pty")
            commands.push_back(command);
    }
    return commands;
}

// A message the program shows is noted and answered with Yes or OK.
struct Respondedor {
    explicit Respondedor(std::vector<std::string>& into)
    {
        platform::vcl::SetMessageResponder([&into](const platform::vcl::MessageRequest& r) {
            into.push_back(r.text.toStdString());
            return int(platform::vcl::mrYes);
        });
    }
    ~Respondedor() { platform::vcl::SetMessageResponder({}); }
};

TEST(DVQManagerProgram, PollsTheSimulatorOverItsSerialLine)
{
    // The older manager knows the 52-character stored records only.
    std::string scenario = testing_support::readFile(testing_support::SourceDir() + "/tools/dvqsim/scenarios/demo.json");
    const std::string extended = "\"extended_records\": true";
    const auto at = scenario.find(extended);
    ASSERT_NE(at, std::string::npos);
    scenario.replace(at, extended.size(), "\"extended_records\": false");
    Simulator simulator(scenario);
    ASSERT_TRUE(simulator.ok()) << simulator.error();
    // A message the program shows is noted and answered, never left open
    // waiting for a person: none is expected on this journey.
    std::vector<std::string> messages;
    Respondedor responder(messages);
    testing_support::ScopedEnv com("TRZ_COM1", simulator.ptyLink());
    Tpista pista({platform::SystemClock::Instance(), {}, [] { return std::string(); }, [] {}, {}});
    pista.resize(1280, 800);
    pista.show();
    pista.findChild<QSlider*>("TrackBar1")->setValue(1);
    pista.findChild<QCheckBox*>("CheckBox2")->setChecked(true);
    pista.SelButton9Click();
    ASSERT_TRUE(pista.ComPort1().Connected());

    auto panel = [&](int i) {
        return pista.findChild<QLabel*>(QString("StatusBar1.%1").arg(i))->text().toStdString();
    };
    auto* gridAb = pista.findChild<platform::vcl::TStringGrid*>("GridAb");
    auto* gridVs = pista.findChild<platform::vcl::TStringGrid*>("GridVs");
    ASSERT_TRUE(Serving([&] { return panel(1).rfind("Automação: DVQ-06", 0) == 0; })) << panel(1);
    ASSERT_TRUE(Serving([&] { return !gridAb->Cells(0, 1).isEmpty() && !gridVs->Cells(0, 1).isEmpty(); }));
    EXPECT_EQ(panel(2), "Porta COM1");

    // The log: the clock first, then fuelling, status and live view in turn,
    // with an acknowledgement after each fuelling record.
    const auto commands = PtyCommands(simulator.Log());
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands[0].rfind("(&H", 0), 0u) << commands[0];
    const std::string ciclo[] = {"(&A)", "(&S)", "(&V)"};
    std::size_t passo = 0;
    for (std::size_t i = 1; i < commands.size(); ++i) {
        if (commands[i] == "(&I)") {
            EXPECT_EQ(commands[i - 1], "(&A)") << i;
            continue;
        }
        EXPECT_EQ(commands[i], ciclo[passo % 3]) << i;
        ++passo;
    }

    const char* binary = std::getenv("TRZ_BINARY_DIR");
    const QString folder = QString(binary ? binary : ".") + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto* pages = pista.findChild<QTabWidget*>("PageControl1");
    const std::pair<int, const char*> shots[] = {{kPaginaAbastecimentos, "fuellings"}, {kPaginaStatus, "status"}};
    for (const auto& [page, name] : shots) {
        pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
        const QString file = QString("%1/DVQManager-%2.png").arg(folder, name);
        EXPECT_TRUE(pista.grab().save(file)) << file.toStdString();
    }

    // The configurator reads the simulator's nozzle configuration.
    pages->setCurrentIndex(kPaginaConfiguradorDvq);
    auto* tb1 = pista.findChild<QComboBox*>("TB1");
    ASSERT_TRUE(Serving([&] { return !tb1->currentText().isEmpty(); }));
    EXPECT_FALSE(pista.Timer1().Enabled());
    EXPECT_TRUE(pista.grab().save(QString("%1/DVQManager-configurator.png").arg(folder)));

    // The modem written with the nozzles, then read back.
    pista.findChild<QRadioButton*>("Habilitado")->setChecked(true);
    pista.findChild<QCheckBox*>("LinhaGVT")->setChecked(true);
    pista.findChild<QTimeEdit*>("Horario1")->setTime(QTime(7, 45));
    pista.Configurador().Button8Click();
    auto* ler = pista.findChild<QPushButton*>("Button1");
    ASSERT_TRUE(Serving([&] { return ler->isEnabled(); }, 60s));
    pista.findChild<QCheckBox*>("LinhaGVT")->setChecked(false);
    pista.findChild<QTimeEdit*>("Horario1")->setTime(QTime(0, 0));
    ler->click();
    ASSERT_TRUE(Serving([&] { return pista.findChild<QCheckBox*>("LinhaGVT")->isChecked(); }));
    EXPECT_EQ(pista.findChild<QTimeEdit*>("Horario1")->time(), QTime(7, 45));
    EXPECT_FALSE(tb1->currentText().isEmpty());

    // The log reader reads the whole event area and record memory.
    pages->setCurrentIndex(kPaginaLeitorLog);
    // A request is asked again only when its wait ran out: counted here.
    auto* leitor = pista.findChild<PaginaLeitorLog*>("LeitorLog");
    ASSERT_NE(leitor, nullptr);
    int esgotados = 0;
    leitor->Espera().OnTimer = [&] {
        esgotados += leitor->Lendo() ? 1 : 0;
        leitor->TempoEsgotado();
    };
    auto* iniciar = pista.findChild<QPushButton*>("Button4");
    iniciar->click();
    ASSERT_TRUE(Serving([&] { return iniciar->isEnabled(); }, 120s));
    auto* registros = pista.findChild<platform::vcl::TStringGrid*>("StringGrid1");
    int lidos = 0;
    for (int row = 1; row <= 1000; ++row)
        lidos += registros->Cells(1, row) != "00" ? 1 : 0;
    EXPECT_GE(lidos, 20);
    EXPECT_EQ(registros->Cells(0, 1000).toStdString(), "999");
    EXPECT_TRUE(pista.grab().save(QString("%1/DVQManager-log-reader.png").arg(folder)));
    // Every block and every record was asked, each exactly once unless its
    // wait ran out (on a busy machine an answer may come late and the reader
    // asks again): never twice for one answer.
    const auto depois = PtyCommands(simulator.Log());
    std::set<std::string> blocos, pedidos;
    int envios = 0;
    for (const std::string& c : depois) {
        if (c.rfind("(&LE01", 0) == 0) {
            blocos.insert(c);
            ++envios;
        } else if (c.rfind("(&LR", 0) == 0) {
            pedidos.insert(c);
            ++envios;
        }
    }
    EXPECT_EQ(blocos.size(), 15u);
    EXPECT_EQ(pedidos.size(), 1000u);
    EXPECT_EQ(envios, 15 + 1000 + esgotados) << esgotados << " waits ran out";

    pista.SelButton10Click();
    ASSERT_TRUE(Serving([&] { return !pista.ComPort1().Connected(); }));
    EXPECT_FALSE(pista.Timer1().Enabled());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// --- another controller on the line ----------------------------------------

// The commands the simulator received after its controller was replaced:
// what the second controller heard.
std::vector<std::string> DoSegundo(const std::string& log)
{
    std::vector<std::string> commands;
    bool trocado = false;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string f; std::getline(in, f, '\t');)
            fields.push_back(f);
        if (fields.size() >= 5 && fields[4] == "replaced")
            trocado = true;
        else if (trocado && fields.size() >= 3 && fields[1] == "pty")
            commands.push_back(fields[2]);
    }
    return commands;
}

// What a controller may hear from the window that has just opened the port:
// the clock set that identifies it, and the polls.
bool IdentificacaoOuSondagem(const std::string& c)
{
    return c.rfind("(&H", 0) == 0 || c == "(&A)" || c == "(&S)" || c == "(&V)" || c == "(&I)";
}

// Controller A on the serial line, replaced by B at the command `on` with the
// line hung up; the window as a technician uses it.
class ControladorTrocado {
public:
    ControladorTrocado(const std::string& a, const std::string& b, const std::string& on)
        : simulator(a, true, R"({"on": ")" + on + R"(", "hangup": true, "scenario": )" + b + "}"),
          respondedor(messages),
          com("TRZ_COM1", simulator.ptyLink()),
          driveC("TRZ_DRIVE_C", drive.path()),
          pista({platform::SystemClock::Instance(), {}, [] { return std::string(); }, [] {},
                 [this](bool) { return drive.file("leitura.log"); }})
    {
        pista.resize(1280, 800);
        pista.show();
        W<QSlider>("TrackBar1")->setValue(1);
    }

    template <class T = QWidget>
    T* W(const QString& name) { return pista.findChild<T*>(name); }
    std::string Panel(int i) { return W<QLabel>(QString("StatusBar1.%1").arg(i))->text().toStdString(); }
    // "Abre Serial", and the controller's type in the status bar.
    bool AbreEIdentifica(char tipo)
    {
        W<QPushButton>("Button3")->click();
        return pista.ComPort1().Connected() &&
               Serving([&] { return Panel(1) == std::string("Automação: DVQ-0") + tipo; });
    }
    void Pagina(int pagina)
    {
        auto* pages = W<QTabWidget>("PageControl1");
        pages->setCurrentIndex(pagina);
        QCoreApplication::processEvents();
    }
    // Everything the second controller heard so far was its identification or a poll.
    void SoIdentificacaoESondagem()
    {
        const auto heard = DoSegundo(simulator.Log());
        EXPECT_FALSE(heard.empty());
        std::vector<std::string> outros;
        std::copy_if(heard.begin(), heard.end(), std::back_inserter(outros),
                     [](const std::string& c) { return !IdentificacaoOuSondagem(c); });
        EXPECT_TRUE(outros.empty()) << outros.size() << " other commands, the first " << outros.front();
    }
    std::string Mensagens() const
    {
        std::string all;
        for (const std::string& m : messages)
            all += m + "\n";
        return all;
    }

    Simulator simulator;
    std::vector<std::string> messages;
    Respondedor respondedor;
    testing_support::ScopedEnv com;
    testing_support::TempDir drive;
    testing_support::ScopedEnv driveC;
    Tpista pista;
};

// Controller A: type 4 with four configured channels and a few stored
// records; B: type 5 with one channel of another make and records of its own.
constexpr const char* kControladorA = R"({"identity": {"type": 4, "serial": "00011111"},
  "channels": [{"channel": 1, "brand": "G", "decimal": "2E", "nozzle": 1, "count": 2},
               {"channel": 2, "brand": "G", "decimal": "2E", "nozzle": 1, "count": 2},
               {"channel": 3, "brand": "G", "decimal": "2E", "nozzle": 1, "count": 2},
               {"channel": 4, "brand": "G", "decimal": "2E", "nozzle": 1, "count": 2}],
  "records": [{"number": 0, "nozzle": "04", "volume": 1000, "totaliser": 1000},
              {"number": 1, "nozzle": "04", "volume": 2000, "totaliser": 3000}]})";
constexpr const char* kControladorB = R"({"identity": {"type": 5, "serial": "00022222"},
  "channels": [{"channel": 1, "brand": "W", "decimal": "3A", "nozzle": 1, "count": 1}],
  "records": [{"number": 300, "nozzle": "08", "volume": 500, "totaliser": 500},
              {"number": 301, "nozzle": "08", "volume": 700, "totaliser": 1200}]})";

// The steps a message names as not sent, in its order; none without one.
std::vector<std::string> NaoEnviados(const std::string& mensagens)
{
    const std::string marca = "Não enviados: ";
    const auto at = mensagens.find(marca);
    if (at == std::string::npos)
        return {};
    std::vector<std::string> nomes;
    std::istringstream lista(mensagens.substr(at + marca.size(), mensagens.find('\n', at) - at - marca.size()));
    for (std::string nome; std::getline(lista, nome, ',');)
        nomes.push_back(nome.erase(0, std::min(nome.size(), nome.find_first_not_of(' '))));
    return nomes;
}

TEST(DVQManagerProgram, AConfigurationSendEndsWithTheLineAndNothingOfItReachesTheNextController)
{
    struct Caso {
        const char* on;  // the frame A loses the line on
        bool modem;      // "Habilitado": the modem registers follow the nozzles
        std::vector<std::string> depois;  // the steps after that frame, in order
    };
    const Caso casos[] = {
        {"&CG02", false, {"canal 3 endereço 1", "canal 4 endereço 1"}},
        {"&CH11", true, {"registro 21", "telefone", "prefixo de discagem"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.on);
        ControladorTrocado t(kControladorA, kControladorB, caso.on);
        ASSERT_TRUE(t.simulator.ok()) << t.simulator.error();
        ASSERT_TRUE(t.AbreEIdentifica('4')) << t.Panel(1);
        // The configurator reads A's four channels.
        t.Pagina(kPaginaConfiguradorDvq);
        ASSERT_TRUE(Serving([&] { return t.W<QComboBox>("TB13")->currentText() == "G - Gilbarco"; }));
        t.W<QRadioButton>(caso.modem ? "Habilitado" : "Desabilitado")->setChecked(true);
        t.W<QPushButton>("Button8.1")->click();
        // A goes away on the frame named; the technician opens the port again
        // at once, and B answers.
        ASSERT_TRUE(Serving([&] { return !t.pista.ComPort1().Connected(); }));
        ASSERT_TRUE(t.AbreEIdentifica('5')) << t.Panel(1);
        ASSERT_TRUE(Serving([&] { return !t.pista.Configurador().Envio().Ativa(); }, 60s));
        ASSERT_TRUE(Serving([&] { return t.W<QPushButton>("Button1")->isEnabled(); }));
        // The window said what was not sent: the steps after the last one it
        // sent, none of which A heard. It sends the next step when that
        // step's wait is over unless it has seen the line drop by then, and
        // how soon it sees that is up to the simulator and the machine: the
        // steps sent meanwhile went into a line that was going, and are not
        // named. Whatever was sent, the rest is named, up to the last step.
        const std::vector<std::string> naoEnviados = NaoEnviados(t.Mensagens());
        ASSERT_LE(naoEnviados.size(), caso.depois.size()) << t.Mensagens();
        EXPECT_TRUE(std::equal(naoEnviados.begin(), naoEnviados.end(), caso.depois.end() - naoEnviados.size()))
            << t.Mensagens();
        t.SoIdentificacaoESondagem();
        // B still holds its own configuration: the page entered again (which
        // stops the polling) and "Lê Configuração".
        t.Pagina(kPaginaAbastecimentos);
        t.Pagina(kPaginaConfiguradorDvq);
        ASSERT_TRUE(Serving([&] { return t.W<QComboBox>("TB1")->currentText() == "W - Wayne"; }));
        t.W<QPushButton>("Button1")->click();
        ASSERT_TRUE(Serving([&] { return t.W<QComboBox>("TB1")->currentText() == "W - Wayne"; }));
        EXPECT_TRUE(t.W<QComboBox>("TB5")->currentText().isEmpty());
        const QString memo3 = t.W<QPlainTextEdit>("Memo3")->toPlainText();
        EXPECT_FALSE(memo3.contains("(&H")) << memo3.toStdString();
    }
}

TEST(DVQManagerProgram, ALogReadEndsWithTheLineAndItsSavedLogHoldsOneController)
{
    ControladorTrocado t(kControladorA, kControladorB, "&LR0300");
    ASSERT_TRUE(t.simulator.ok()) << t.simulator.error();
    ASSERT_TRUE(t.AbreEIdentifica('4')) << t.Panel(1);
    t.Pagina(kPaginaLeitorLog);
    t.W<QPushButton>("Button4")->click();
    // A goes away when record 300 is asked; the technician turns the polling
    // on again and opens the port at once, and B answers.
    ASSERT_TRUE(Serving([&] { return !t.pista.ComPort1().Connected(); }, 120s));
    t.W<QCheckBox>("CheckBox10")->click();
    ASSERT_TRUE(t.W<QCheckBox>("CheckBox10")->isChecked());
    ASSERT_TRUE(t.AbreEIdentifica('5')) << t.Panel(1);
    ASSERT_TRUE(Serving([&] { return !t.pista.LeitorLog().Lendo(); }, 120s));
    // Polls answered after the identification: any request of the reading
    // would have gone out by now.
    const auto ouvidos = DoSegundo(t.simulator.Log()).size();
    ASSERT_TRUE(Serving([&] { return DoSegundo(t.simulator.Log()).size() >= ouvidos + 6; }));
    t.SoIdentificacaoESondagem();
    EXPECT_NE(t.Mensagens().find("Porta serial não conectada!"), std::string::npos) << t.Mensagens();
    EXPECT_NE(t.Mensagens().find("registros 0300 a 0999"), std::string::npos) << t.Mensagens();

    // The saved log holds A's records up to 299 and says where it stopped.
    t.W<QPushButton>("Button6")->click();
    const std::string saved = testing_support::readFile(t.drive.file("leitura.log"));
    EXPECT_NE(saved.find("[0299]   ("), std::string::npos);
    EXPECT_EQ(saved.find("[0300]"), std::string::npos);
    EXPECT_EQ(saved.find("[CONF]"), std::string::npos);
    EXPECT_NE(saved.find("registros 0300 a 0999"), std::string::npos);
}

// --- the window as a technician uses it, on one line and then another ------

// The window on a simulator's serial line, used with the mouse; every message
// it shows is noted and answered.
class Janela {
public:
    explicit Janela(const std::string& linha)
        : respondedor(messages),
          driveC("TRZ_DRIVE_C", drive.path()),
          pista({platform::SystemClock::Instance(), {}, [] { return std::string(); }, [] {}, {}})
    {
        Cabo(linha);
        pista.resize(1280, 800);
        pista.show();
        W<QSlider>("TrackBar1")->setValue(1);
    }
    // COM1 is now the cable to `linha`.
    void Cabo(const std::string& linha)
    {
        cabo.reset();
        cabo.emplace("TRZ_COM1", linha);
    }

    template <class T = QWidget>
    T* W(const QString& name) { return pista.findChild<T*>(name); }
    std::string Panel(int i) { return W<QLabel>(QString("StatusBar1.%1").arg(i))->text().toStdString(); }
    std::string Caixa(const QString& nome) { return W<QComboBox>(nome)->currentText().toStdString(); }
    // A click on a button the user can see and press; false when there is none.
    bool Clica(const QString& nome)
    {
        auto* botao = W<QPushButton>(nome);
        if (!botao || !botao->isVisible() || !botao->isEnabled())
            return false;
        QTest::mouseClick(botao, Qt::LeftButton);
        return true;
    }
    void Aba(const QString& controle, int indice)
    {
        QTabBar* abas = W<QTabWidget>(controle)->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(indice).center());
        QCoreApplication::processEvents();
    }
    // "Abre Serial", and the controller's type in the status bar.
    bool AbreEIdentifica(char tipo)
    {
        return Clica("Button3") && Serving([&] { return Panel(1) == std::string("Automação: DVQ-0") + tipo; });
    }

    std::vector<std::string> messages;
    Respondedor respondedor;
    std::optional<testing_support::ScopedEnv> cabo;
    testing_support::TempDir drive;
    testing_support::ScopedEnv driveC;
    Tpista pista;
};

// A controller that does not answer the log reader: the reader asks a few
// times, then ends with a message naming what it did not read, the same line
// in the ALL list, and asks for the configuration. "Leitura Autom." is off
// before the port opens, so no late poll reply can stand in for an answer.
TEST(DVQManagerProgram, ALogReadOfAControllerThatDoesNotAnswerSaysWhatWasNotRead)
{
    Simulator simulator(R"({"identity": {"type": 4},
      "channels": [{"channel": 1, "brand": "W", "decimal": "3A", "nozzle": 1, "count": 1}],
      "faults": {"silent": ["&L"]}})");
    ASSERT_TRUE(simulator.ok()) << simulator.error();
    Janela j(simulator.ptyLink());
    QTest::mouseClick(j.W<QCheckBox>("CheckBox10"), Qt::LeftButton);
    ASSERT_FALSE(j.W<QCheckBox>("CheckBox10")->isChecked());
    ASSERT_TRUE(j.Clica("Button3"));
    j.Aba("PageControl1", kPaginaLeitorLog);
    ASSERT_TRUE(j.Clica("Button4"));
    ASSERT_TRUE(Serving([&] { return !j.pista.LeitorLog().Lendo(); }));

    const std::string naoLido = "Leitura interrompida: blocos 01 a 15 e registros 0000 a 0999 não lidos.";
    EXPECT_EQ(j.messages, std::vector<std::string>{"Automação não responde.\n" + naoLido});
    const QString all = j.W<QPlainTextEdit>("ALL")->toPlainText();
    EXPECT_TRUE(all.contains(QString::fromStdString("\n" + naoLido))) << all.right(400).toStdString();
    // Block 1 asked as many times as the reader asks one, then the configuration.
    ASSERT_TRUE(Serving([&] { return !PtyCommands(simulator.Log()).empty() &&
                                     PtyCommands(simulator.Log()).back() == "(&R)"; }));
    std::vector<std::string> esperados(PaginaLeitorLog::kMaxEnvios, protocol::ComandoLeEnderecos(1));
    esperados.push_back("(&R)");
    EXPECT_EQ(PtyCommands(simulator.Log()), esperados);
    auto* memo2 = j.W<QPlainTextEdit>("Memo2");
    EXPECT_TRUE(Serving([&] { return memo2->toPlainText().contains("Config         : (C01W3A0101"); }))
        << memo2->toPlainText().toStdString();
}

// The nozzle configuration frames a controller received on its line, in order.
std::vector<std::string> Configuracoes(const Simulator& simulator)
{
    std::vector<std::string> frames;
    for (const std::string& c : PtyCommands(simulator.Log()))
        if (c.rfind("(&C", 0) == 0)
            frames.push_back(c);
    return frames;
}

// A technician reads the configuration of one controller, closes the port,
// moves the cable to another, opens the port and reads again: the form shows
// the second controller's configuration alone, and "Envia Configuração"
// sends that controller nothing but what it reported.
TEST(DVQManagerProgram, AConfigurationReadShowsOnlyTheControllerOnTheLine)
{
    // A: channels 1 to 4, each at address 4; B: channel 1 at address 1, two nozzles.
    Simulator a(R"({"identity": {"type": 4, "serial": "00011111"},
      "channels": [{"channel": 1, "brand": "W", "decimal": "3A", "nozzle": 4, "count": 2},
                   {"channel": 2, "brand": "W", "decimal": "3A", "nozzle": 4, "count": 2},
                   {"channel": 3, "brand": "W", "decimal": "3A", "nozzle": 4, "count": 2},
                   {"channel": 4, "brand": "W", "decimal": "3A", "nozzle": 4, "count": 2}]})");
    Simulator b(R"({"identity": {"type": 5, "serial": "00022222"},
      "channels": [{"channel": 1, "brand": "W", "decimal": "3A", "nozzle": 1, "count": 2}]})");
    ASSERT_TRUE(a.ok()) << a.error();
    ASSERT_TRUE(b.ok()) << b.error();
    Janela j(a.ptyLink());
    // The boxes of the channel pages that show something, by name and text.
    auto formulario = [&] {
        std::vector<std::string> preenchidas;
        for (int n = 1; n <= 32; ++n)
            for (const char* tipo : {"TB", "CV", "NB"}) {
                const QString nome = QString("%1%2").arg(tipo).arg(n);
                if (!j.Caixa(nome).empty())
                    preenchidas.push_back(nome.toStdString() + "=" + j.Caixa(nome));
            }
        return preenchidas;
    };
    const std::vector<std::string> deB = {"TB1=W - Wayne", "CV1=3A", "NB1=02"};

    ASSERT_TRUE(j.AbreEIdentifica('4')) << j.Panel(1);
    j.Aba("PageControl1", kPaginaConfiguradorDvq);
    ASSERT_TRUE(Serving([&] { return j.Caixa("TB16") == "W - Wayne"; }));
    ASSERT_EQ(j.Caixa("TB4"), "W - Wayne");

    j.Aba("PageControl1", kPaginaAbastecimentos);
    ASSERT_TRUE(j.Clica("Button7"));
    ASSERT_TRUE(Serving([&] { return !j.pista.ComPort1().Connected(); }));
    j.Cabo(b.ptyLink());
    ASSERT_TRUE(j.AbreEIdentifica('5')) << j.Panel(1);
    j.Aba("PageControl1", kPaginaConfiguradorDvq);
    ASSERT_TRUE(Serving([&] { return j.Caixa("TB1") == "W - Wayne" && j.Caixa("NB1") == "02"; })) << j.Caixa("TB1");
    EXPECT_EQ(formulario(), deB);

    j.Aba("PageControl2", 0);
    ASSERT_TRUE(j.Clica("Button8.1"));
    ASSERT_TRUE(Serving([&] { return !j.pista.Configurador().Envio().Ativa(); }, 60s));
    EXPECT_EQ(Configuracoes(b), std::vector<std::string>{protocol::AdicionaCheck("&CW013A0102")});
    EXPECT_TRUE(Configuracoes(a).empty());

    // B holds what it held: read again with "Lê Configuração".
    j.Aba("PageControl2", 9);
    ASSERT_TRUE(j.Clica("Button1"));
    auto* memo3 = j.W<QPlainTextEdit>("Memo3");
    ASSERT_TRUE(Serving([&] { return memo3->toPlainText().contains(")"); }));
    EXPECT_EQ(formulario(), deB) << memo3->toPlainText().toStdString();
    EXPECT_TRUE(j.messages.empty()) << j.messages.front();
}

}  // namespace
}  // namespace dvq::legacy
