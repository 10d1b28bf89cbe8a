// DVQManager against the controller simulator over its pseudo-terminal,
// reached through the COM map, with the real timers: the clock set, the poll
// cycle in the simulator's own log, the grids and lamps filling. Leaves
// screenshots of the window in the build folder (screenshots/).
#include "pagina_configurador.h"
#include "pagina_leitor_log.h"
#include "pista.h"

#include "simulator.h"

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
#include <QSlider>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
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
    struct Responder {
        explicit Responder(std::vector<std::string>& into)
        {
            platform::vcl::SetMessageResponder([&into](const platform::vcl::MessageRequest& r) {
                into.push_back(r.text.toStdString());
                return int(platform::vcl::mrOk);
            });
        }
        ~Responder() { platform::vcl::SetMessageResponder({}); }
    } responder(messages);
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

}  // namespace
}  // namespace dvq::legacy
