// The manager against the controller simulator on loopback: a login at each
// level, the connect button, and the live pages filling while the
// simulator's timeline runs. Saves one screenshot per page in the build
// folder (screenshots/) for a person to look at.
#include "card_editor.h"
#include "file_dialog_hands.h"
#include "grid_lines.h"
#include "pages/cards_page.h"
#include "pages/configuration_page.h"
#include "manager_program.h"
#include "pages/diagnostics_page.h"
#include "pages/events_page.h"
#include "pages/history_page.h"
#include "pages/fuellings_page.h"
#include "pages/terminal_page.h"
#include "pages/wireless_page.h"
#include "qstring_printer.h"
#include "progress_dialog.h"
#include "thread_lan_control.h"
#include "tab_strip_hands.h"
#include "ui_test_support.h"

#include "simulator.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/frame.h"
#include "platform/text/date_time_text.h"
#include "platform/vcl/framework_language.h"
#include "platform/vcl/message_box.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace dvq::ui {
namespace {

using namespace std::chrono_literals;
using dvq::link::testing::Simulator;

using testing::WaitServing;

std::string DemoScenario()
{
    return testing_support::readFile(testing_support::SourceDir() + "/tools/dvqsim/scenarios/demo.json");
}

class ProgramTest : public ::testing::Test {
protected:
    // The controller the program talks to.
    virtual std::string Scenario() const { return DemoScenario(); }

    void SetUp() override
    {
        simulator = std::make_unique<Simulator>(Scenario(), false);
        ASSERT_TRUE(simulator->ok()) << simulator->error();
        auto answering = std::make_unique<testing::AnsweringDialog>();
        dialog = answering.get();
        program = std::make_unique<ManagerProgram>(
            store,
            ManagerProgram::Options{platform::SystemClock::Instance(), simulator->port(), [this] { ++quits; },
                                    fimMemoriaCartoesAntiga},
            std::move(answering));
        program->Login().show();
    }

    void TearDown() override
    {
        if (program && program->MainWindow())
            program->MainWindow()->close();
        program.reset();
    }

    // Logs in as the login window is used: user type, password, "Continuar".
    TForm1& LogIn(int userType, const QString& password)
    {
        program->Login().ComboBox1->setCurrentIndex(userType);
        program->Login().MaskEdit1->setText(password);
        program->Login().Button1->click();
        EXPECT_NE(program->MainWindow(), nullptr);
        return *program->MainWindow();
    }

    // A technician at level 2, with today's date code.
    TForm1& LogInWithTheDateCode()
    {
        const std::string dateCode = CodigoData(platform::text::LocalDateTime(std::chrono::system_clock::now()));
        return LogIn(1, QString::fromStdString(dateCode));
    }

    void Connect(TForm1& form)
    {
        // The link thread starts its loop from a clean state; a person cannot
        // press a button before its first turn, a test can.
        ASSERT_TRUE(WaitServing([&] { return form.StatusPanel(kPainelLink) == "Off Line"; }));
        form.editIP->setText("127.0.0.1");
        // Each step comes, or a box instead ("Falha ao conectar."): after
        // the box the step never comes, and the test says so at once.
        const std::size_t ditos = dialog->texts.size();
        const auto chega = [&](const std::function<bool()>& passo) {
            return WaitServing([&] { return passo() || dialog->texts.size() > ditos; }) &&
                   dialog->texts.size() == ditos;
        };
        const auto estado = [&] {
            return form.StatusPanel(kPainelAutomacao).toStdString() + " | " +
                   (dialog->texts.size() > ditos ? dialog->texts.back().toStdString() : std::string()) + " | " +
                   simulator->Log().substr(0, 600);
        };
        form.Button7->click();
        ASSERT_TRUE(chega([&] { return testing::EmLinha(form); })) << estado();
        ASSERT_TRUE(chega([&] { return !form.DisplayFirmSerial->text().isEmpty(); })) << estado();
    }

    static QString Cell(platform::vcl::TStringGrid& grid, int column, int row) { return grid.Cells(column, row); }

    static bool AnyPump(TForm1& form, Figura figura)
    {
        return std::any_of(form.Abastecimentos().st.begin(), form.Abastecimentos().st.end(), [&](ImageBox* st) { return st->Picture() == figura; });
    }

    testing_support::TempDir settings;
    platform::settings::Store store{settings.path()};
    std::unique_ptr<Simulator> simulator;
    testing::AnsweringDialog* dialog = nullptr;
    std::unique_ptr<ManagerProgram> program;
    testing::FimNaFalha fimNaFalha;
    int quits = 0;
    int fimMemoriaCartoesAntiga = dvq::link::MemoriaCartoes::kFimMemoriaAntiga;
};

TEST_F(ProgramTest, AClientSeesTheLiveViewAndThePumpsChange)
{
    TForm1& form = LogIn(0, "");
    EXPECT_EQ(form.Nivel(), kCliente);
    EXPECT_FALSE(form.TabVisivel(kPaginaDiagnostico));
    Connect(form);
    EXPECT_EQ(program->Conectando().FiguraEtapa(1), Figura::EtapaConcluida);
    ASSERT_TRUE(WaitServing([&] { return program->Conectando().FiguraEtapa(3) == Figura::EtapaConcluida; }));

    ASSERT_TRUE(WaitServing([&] { return !Cell(*form.Abastecimentos().GridVs, 0, 1).isEmpty(); }));
    const QString nozzle = Cell(*form.Abastecimentos().GridVs, 0, 1);
    const QString first = Cell(*form.Abastecimentos().GridVs, 1, 1);
    EXPECT_TRUE(WaitServing([&] { return Cell(*form.Abastecimentos().GridVs, 0, 1) != nozzle || Cell(*form.Abastecimentos().GridVs, 1, 1) != first; }))
        << "the live volume moves on";
    EXPECT_TRUE(WaitServing([&] { return AnyPump(form, Figura::Abastecendo); }));
    EXPECT_TRUE(AnyPump(form, Figura::Livre));
    EXPECT_FALSE(form.TabVisivel(kPaginaDiagnostico)) << "the identification keeps a client's pages";

    // Every command a client must not reach, page by page, with the link up:
    // the pages of the technicians are absent, and on the pages a client
    // sees nothing erases or clears what the controller holds.
    for (int pagina : {kPaginaDiagnostico, kPaginaEventos, kPaginaConfiguracao, kPaginaCartoes, kPaginaWireless})
        EXPECT_FALSE(form.TabVisivel(pagina)) << pagina;
    form.PageControl1->setCurrentIndex(kPaginaAbastecimentos);
    EXPECT_FALSE(form.Abastecimentos().CheckBox2->isVisible()) << "Limpar Abastecidas";
    EXPECT_FALSE(form.Abastecimentos().CheckBox2->isEnabled());
    form.PageControl1->setCurrentIndex(kPaginaHistorico);
    QPushButton* erase = form.Historico().Button10;
    EXPECT_FALSE(erase->isVisible()) << "Limpar memória";
    EXPECT_FALSE(erase->isEnabled());
    dialog->answer = platform::vcl::mrYes;
    erase->click();
    form.Historico().Button10Click();
    form.Historico().SetButtons(true);
    EXPECT_FALSE(erase->isEnabled()) << "the link's buttons never bring it back";
    // The link goes on polling; an erase would have gone out by now.
    const std::size_t polled = simulator->Log().size();
    EXPECT_TRUE(WaitServing([&] { return simulator->Log().size() > polled + 200; }));
    EXPECT_EQ(simulator->Log().find("&C#"), std::string::npos) << "the fuelling memory was erased";
    EXPECT_TRUE(dialog->texts.empty()) << "no question was even asked";
    dialog->answer = 1;

    form.close();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(dialog->texts.empty());
}

std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// What the controller heard that belongs to the technicians' pages: the
// diagnostics polls, the card memory, the events, the clock, the channel
// and identifier configuration and its reads, the erase of the fuellings.
std::vector<std::string> TechniciansCommands(const std::string& log)
{
    std::vector<std::string> heard;
    for (const char* command : {"(&F)", "(?D)", "&W", "?F", "?L", "&LP", "&LL", "&LT", "&H", "&C", "(&R)", "(?R)", "?C"})
        if (log.find(command) != std::string::npos)
            heard.push_back(command);
    return heard;
}

// A client's hands on the window: the wheel, the keys and the mouse over the
// tab strip open none of the pages a client does not have, and the
// controller hears none of their commands; what reaches those pages'
// handlers anyway is refused, aloud.
TEST_F(ProgramTest, AClientsWheelKeysAndClicksOpenNoHiddenPageAndTheControllerHearsNoneOfItsCommands)
{
    TForm1& form = LogIn(0, "");
    Connect(form);
    form.TrackBar1->setValue(50);
    const std::set<int> visiveis = {kPaginaAbastecimentos, kPaginaTerminal, kPaginaHistorico};
    std::set<int> abertas;
    QObject::connect(form.PageControl1, &QTabWidget::currentChanged, [&](int pagina) { abertas.insert(pagina); });
    // A page that opens is polled for before the next step.
    int ultima = form.PageControl1->currentIndex();
    testing::TryEveryWayOverTheTabStrip(*form.PageControl1, [&] {
        if (form.PageControl1->currentIndex() == ultima)
            return;
        ultima = form.PageControl1->currentIndex();
        const std::size_t status = Occurrences(simulator->Log(), "(&S)");
        EXPECT_TRUE(WaitServing([&] { return Occurrences(simulator->Log(), "(&S)") >= status + 2; }));
    });
    EXPECT_GT(abertas.size(), 1u) << "the strip was reached";
    for (int pagina : abertas)
        EXPECT_TRUE(visiveis.count(pagina)) << "page " << pagina << " opened";

    // Whatever reaches the hidden pages' handlers: the tester's "Cartões" →
    // "Limpa memória" → "Sim", the card read, the clock, the configuration
    // read, the events, the identifier and wireless menus.
    dialog->answer = platform::vcl::mrYes;
    form.Diagnostico().popupMenu = [](QMenu&, QPoint) {};
    form.Wireless().popupMenu = [](QMenu&, QPoint) {};
    const std::vector<std::function<void()>> handlers = {
        [&] { form.Cartoes().Button30Click(); },
        [&] { form.Cartoes().Button22Click(); },
        [&] { form.Configuracao().Button23Click(); },
        [&] { form.Configuracao().Button25Click(); },
        [&] { form.Eventos().LeEventos(50); },
        [&] {
            form.Diagnostico().C1E1Click("LabelC1E1", {});
            form.Diagnostico().ModoIdentificador("H");
        },
        [&] {
            form.Wireless().LQI11Click("LQI11", {});
            form.Wireless().ModoWireless("W");
        },
    };
    for (const auto& handler : handlers)
        handler();
    const std::size_t status = Occurrences(simulator->Log(), "(&S)");
    ASSERT_TRUE(WaitServing([&] { return Occurrences(simulator->Log(), "(&S)") >= status + 5; }));
    EXPECT_EQ(TechniciansCommands(simulator->Log()), std::vector<std::string>{});
    const QString recusa = QString::fromUtf8("Comando não permitido neste nível de acesso.");
    EXPECT_EQ(std::count(dialog->texts.begin(), dialog->texts.end(), recusa), std::ptrdiff_t(handlers.size()))
        << "each refusal is said";
    EXPECT_TRUE(std::all_of(dialog->texts.begin(), dialog->texts.end(), [&](const QString& t) {
        return t == recusa || t.startsWith(QString::fromUtf8("Esse procedimento apagará todos os cartões"));
    }));
}

// A technician on a type 6 controller closes the link with the card editor
// open: the editor closes with the page, and until the next controller is
// identified the pages of a type 6 controller are gone and whatever reaches
// their commands is refused. The controller connected next hears none of it;
// its identification brings the pages back.
TEST_F(ProgramTest, ALinkClosedUnderTheCardEditorLeavesNothingForTheNextController)
{
    TForm1& form = LogInWithTheDateCode();
    ASSERT_EQ(form.Nivel(), kTecnico);
    Connect(form);
    ASSERT_TRUE(form.TabVisivel(kPaginaCartoes)) << "a type 6 controller";
    form.PageControl1->setCurrentIndex(kPaginaCartoes);

    // "Fecha Ethernet" pressed with the editor up; the editor must be gone
    // once the link says it closed, else it is closed here to go on.
    TForm3& editor = form.Cartoes().Editor();
    bool pediu = false;
    bool ficou = false;
    const auto limite = std::chrono::steady_clock::now() + 40s;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!editor.isVisible())
            return;
        if (!pediu) {
            pediu = true;
            form.Button7->click();
        } else if (testing::SemLigacao(form) || std::chrono::steady_clock::now() > limite) {
            ficou = true;
            editor.done(QDialog::Rejected);
        }
    });
    vigia.start();
    form.Cartoes().Button20Click();
    vigia.stop();
    EXPECT_TRUE(pediu);
    EXPECT_FALSE(ficou) << "the editor stayed up after the link closed";
    ASSERT_TRUE(WaitServing([&] { return testing::SemLigacao(form); }));
    for (int pagina : {kPaginaDiagnostico, kPaginaEventos, kPaginaCartoes})
        EXPECT_FALSE(form.TabVisivel(pagina)) << pagina;

    // The tester's "Cartões" → "Limpa memória" → "Sim" and the identifier
    // menu, before the next link.
    dialog->answer = platform::vcl::mrYes;
    form.Diagnostico().popupMenu = [](QMenu&, QPoint) {};
    form.Cartoes().Button30Click();
    form.Diagnostico().C1E1Click("LabelC1E1", {});
    form.Diagnostico().ModoIdentificador("H");
    const QString recusa = QString::fromUtf8("Comando não permitido neste nível de acesso.");
    EXPECT_EQ(std::count(dialog->texts.begin(), dialog->texts.end(), recusa), 2);

    // What was posted goes out ahead of the identification, so it has been
    // heard once the controller is identified.
    const std::size_t ouvido = simulator->Log().size();
    Connect(form);
    EXPECT_TRUE(WaitServing([&] { return form.TabVisivel(kPaginaCartoes); })) << "identified as type 6 again";
    EXPECT_EQ(TechniciansCommands(simulator->Log().substr(ouvido)), std::vector<std::string>{});
}

TEST_F(ProgramTest, ATechnicianClearsFuellingsAsTheyArrive)
{
    TForm1& form = LogInWithTheDateCode();
    ASSERT_EQ(form.Nivel(), kTecnico);
    Connect(form);
    EXPECT_TRUE(form.TabVisivel(kPaginaCartoes)) << "a type 6 controller";
    EXPECT_FALSE(form.TabVisivel(kPaginaWireless)) << "no wireless file on this machine";

    form.Abastecimentos().CheckBox2->click();
    EXPECT_TRUE(form.Abastecimentos().GridAb->isVisible());
    ASSERT_TRUE(WaitServing([&] { return !Cell(*form.Abastecimentos().GridAb, 0, 1).isEmpty(); }, 60s));
    EXPECT_EQ(Cell(*form.Abastecimentos().GridAb, 9, 1).left(1), "(");
    EXPECT_TRUE(WaitServing([&] { return simulator->Log().find("&I") != std::string::npos; }))
        << "the fuelling shown is acknowledged";
    EXPECT_TRUE(WaitServing([&] { return !Cell(*form.Abastecimentos().GridAb, 0, 2).isEmpty(); }, 60s))
        << "the next stored fuelling follows";
    EXPECT_TRUE(form.Terminal().Memo1->toPlainText().contains("Comando : (&I)"));
}

TEST_F(ProgramTest, ADebugTechnicianSeesDiagnosticsAndWirelessLevelsAndEveryPageIsPictured)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    ASSERT_EQ(form.Nivel(), kTecnicoDebug);
    EXPECT_TRUE(program->Debug().isVisible());
    Connect(form);

    form.PageControl1->setCurrentIndex(kPaginaDiagnostico);
    ASSERT_TRUE(WaitServing([&] { return form.Diagnostico().C[0]->Picture() != Figura::Vazio; }));
    EXPECT_FALSE(form.Diagnostico().LabelC[0]->text().isEmpty());
    ASSERT_TRUE(WaitServing([&] { return form.Wireless().LQI[0]->Picture() != Figura::Wifi0; }));
    EXPECT_EQ(form.Wireless().LQI[0]->Picture(), FiguraWifi(0xA));
    EXPECT_EQ(form.Wireless().RSSI[0]->Picture(), FiguraWifi(9));

    form.PageControl1->setCurrentIndex(kPaginaAbastecimentos);
    form.Abastecimentos().CheckBox2->click();
    WaitServing([&] { return !Cell(*form.Abastecimentos().GridAb, 0, 1).isEmpty() && !Cell(*form.Abastecimentos().GridVs, 0, 1).isEmpty(); }, 30s);

    const char* binary = std::getenv("TRZ_BINARY_DIR");
    const QString folder = QString(binary ? binary : ".") + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int page = 0; page < kPaginas; ++page) {
        // The pages no level has are pictured too.
        const bool hidden = !form.TabVisivel(page);
        form.PageControl1->setTabEnabled(page, true);
        form.PageControl1->setTabVisible(page, true);
        form.PageControl1->setCurrentIndex(page);
        QCoreApplication::processEvents();
        const QString file = QString("%1/DVQManagerR7Q-page-%2.png").arg(folder).arg(page);
        EXPECT_TRUE(form.grab().save(file)) << file.toStdString();
        if (hidden) {
            form.PageControl1->setTabVisible(page, false);
            form.PageControl1->setTabEnabled(page, false);
        }
    }
    // The debug window's lists follow the newest lines as they come.
    QCoreApplication::processEvents();
    for (QPlainTextEdit* memo : {program->Debug().Memo5, program->Debug().Memo1}) {
        const QScrollBar* bar = memo->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), bar->maximum()) << memo->objectName().toStdString();
    }
    EXPECT_TRUE(program->Debug().grab().save(folder + "/DVQManagerR7Q-debug.png"));
    program->Conectando().show();
    program->Conectando().SetEtapa(2);
    program->Conectando().EtapaConcluida(1, true);
    EXPECT_TRUE(program->Conectando().grab().save(folder + "/DVQManagerR7Q-connecting.png"));
}

TEST_F(ProgramTest, TheSerialButtonOpensTheMappedPortAndThePageSteersThePolling)
{
    Simulator serial(DemoScenario());
    ASSERT_TRUE(serial.ok()) << serial.error();
    testing_support::ScopedEnv map("TRZ_COM4", serial.ptyLink());
    TForm1& form = LogIn(1, "qd,5172364415");
    ASSERT_TRUE(WaitServing([&] { return form.StatusPanel(kPainelLink) == "Off Line"; }));
    form.ComboBox7->setCurrentText("COM4");
    form.Button6->click();
    ASSERT_TRUE(WaitServing([&] { return testing::EmLinha(form); }));
    EXPECT_EQ(form.Button6->text(), "Fecha Serial");
    EXPECT_FALSE(form.Button7->isEnabled());
    EXPECT_EQ(form.imgSerial->Picture(), Figura::Livre);
    ASSERT_TRUE(WaitServing([&] { return form.StatusPanel(kPainelAutomacao).startsWith(QString::fromUtf8("Automação encontrada")); }));

    auto& thread = dynamic_cast<ThreadLanControl&>(*form.ThreadLan()).Thread();
    const auto polls = [&](const std::string& command) {
        const auto list = thread.ListaPolling();
        return std::find(list.begin(), list.end(), command) != list.end();
    };
    form.PageControl1->setCurrentIndex(kPaginaDiagnostico);
    EXPECT_TRUE(WaitServing([&] { return polls("(&F)"); }));
    EXPECT_TRUE(polls(dvq::protocol::AdicionaCheck("&W"))) << "type 6 with firmware 3.2";

    form.Button6->click();
    ASSERT_TRUE(WaitServing([&] { return testing::SemLigacao(form); }));
    EXPECT_EQ(form.Button6->text(), "Conectar RS-232");
    EXPECT_TRUE(form.Button7->isEnabled());
    EXPECT_TRUE(form.DisplayFirmSerial->text().isEmpty());
    EXPECT_EQ(form.imgSerial->Picture(), Figura::Bloqueada);
}

QString ScreenshotFolder()
{
    const char* binary = std::getenv("TRZ_BINARY_DIR");
    const QString folder = QString(binary ? binary : ".") + "/screenshots";
    QDir().mkpath(folder);
    return folder;
}

TEST_F(ProgramTest, ATechnicianReadsTheHistoryStopsItHalfWayAndReadsTheLastEvents)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    HistoryPage& historico = form.Historico();
    form.PageControl1->setCurrentIndex(kPaginaHistorico);
    TForm5& progresso = program->Progresso();

    // The button runs the progress dialog modally: the checks run inside its
    // loop, on a timer, and stop the read with "Parar" half-way.
    bool viuDialogo = false;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!progresso.isVisible() || Cell(*historico.StringGrid2, 0, 30).isEmpty())
            return;
        vigia.stop();
        viuDialogo = true;
        EXPECT_EQ(progresso.ProgressBar1->maximum(), 10000);
        progresso.Button1->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.grab().save(ScreenshotFolder() + "/DVQManagerR7Q-history-reading.png"));
        EXPECT_TRUE(progresso.grab().save(ScreenshotFolder() + "/DVQManagerR7Q-progress.png"));
        progresso.Button29->click();
    });
    vigia.start();
    historico.Button26->click();
    ASSERT_TRUE(viuDialogo);
    const int lidos = GridTag(*historico.StringGrid2);
    const QStringList memo = historico.Memo2->toPlainText().split('\n');
    ASSERT_GE(memo.size(), 3);
    EXPECT_EQ(memo.back(), "Número de Série : " + form.LabelSerie->text());
    EXPECT_TRUE(memo.filter("Leitura interrompida: os registros a partir de").size() == 1) << "the saved text says so";
    EXPECT_EQ(Cell(*historico.StringGrid2, 0, 1), "0000");
    EXPECT_EQ(Cell(*historico.StringGrid2, 11, 25), "EMP-AB") << "the demo's erased record";
    EXPECT_GE(historico.PageControl2->count(), 3) << "a page per nozzle";
    QCoreApplication::processEvents();
    EXPECT_EQ(GridTag(*historico.StringGrid2), lidos) << "the read ended with the dialog";

    EventsPage& eventos = form.Eventos();
    form.PageControl1->setCurrentIndex(kPaginaEventos);
    // The dialog closes by itself once the read is over and the reports stop.
    eventos.BotoesEventos[4]->click();
    EXPECT_FALSE(progresso.isVisible());
    EXPECT_EQ(eventos.StringEvents->Cells(0, 10), "");
    EXPECT_FALSE(eventos.StringEvents->Cells(3, 9).isEmpty()) << "the demo's nine events";
    EXPECT_TRUE(form.grab().save(ScreenshotFolder() + "/DVQManagerR7Q-events.png"));
    EXPECT_TRUE(dialog->texts.empty());
}

// A window that is busy for two seconds right after a record was shown, as
// on a loaded computer: the read goes on, since the controller did answer.
TEST_F(ProgramTest, AHistoryReadGoesOnWhenTheWindowIsBusyForSecondsBetweenTwoRecords)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    HistoryPage& historico = form.Historico();
    form.PageControl1->setCurrentIndex(kPaginaHistorico);
    TForm5& progresso = program->Progresso();
    // The window's own work between two reports, not the link's: after
    // records 3, 6, 9, 12 and 15, each a new chance for the window to take
    // its own slowness for a silent link.
    int ocupado = 0;
    bool viu30 = false;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!progresso.isVisible())
            return;
        if (ocupado < 5 && !Cell(*historico.StringGrid2, 0, 3 * (ocupado + 1)).isEmpty()) {
            ++ocupado;
            std::this_thread::sleep_for(2s);
            return;
        }
        if (Cell(*historico.StringGrid2, 0, 30).isEmpty())
            return;
        vigia.stop();
        viu30 = true;
        progresso.Button29->click();
    });
    vigia.start();
    historico.Button26->click();
    EXPECT_EQ(ocupado, 5);
    EXPECT_TRUE(viu30) << "the read ended at record " << GridTag(*historico.StringGrid2) - 1;
    EXPECT_TRUE(dialog->texts.empty()) << dialog->texts.front().toStdString();
}

// The system's save dialog, as a person uses it: inspect sees it open, then
// the file name is typed and the dialog accepted.
void SaveThroughTheFileDialog(QPushButton& botao, const QString& arquivo,
                              const std::function<void(QFileDialog&)>& inspect = {})
{
    testing::EscolheNoDialogo(arquivo, [&] { botao.click(); }, inspect);
}

// Reads the history and takes the controller away after 30 records: the
// read says where it ended, aloud and in the text that gets saved.
void ReadTheHistoryAndLoseTheController(TForm1& form, std::unique_ptr<Simulator>& controlador,
                                        testing::AnsweringDialog& dialog, const QString& screenshot)
{
    HistoryPage& historico = form.Historico();
    form.PageControl1->setCurrentIndex(kPaginaHistorico);
    const QString serie = form.LabelSerie->text();
    ASSERT_FALSE(serie.isEmpty());
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (historico.StringGrid2->Cells(0, 30).isEmpty())
            return;
        vigia.stop();
        controlador.reset();
    });
    vigia.start();
    historico.Button26->click();
    const QStringList memo = historico.Memo2->toPlainText().split('\n');
    const QStringList avisos = memo.filter("Leitura interrompida: os registros a partir de");
    ASSERT_EQ(avisos.size(), 1) << historico.Memo2->toPlainText().right(400).toStdString();
    const int lidos = GridTag(*historico.StringGrid2) - 1;
    EXPECT_GE(lidos, 30);
    EXPECT_TRUE(avisos[0].contains(QString("%1 ").arg(lidos, 4, 10, QChar('0')))) << avisos[0].toStdString();
    ASSERT_FALSE(dialog.texts.empty());
    EXPECT_EQ(dialog.texts.front(), avisos[0]);
    EXPECT_TRUE(form.grab().save(ScreenshotFolder() + "/" + screenshot));

    // The text that gets saved names the controller that was read, though
    // the link went down with it before the read ended.
    EXPECT_TRUE(form.LabelSerie->text().isEmpty());
    EXPECT_EQ(memo.back(), "Número de Série : " + serie);
}

TEST_F(ProgramTest, AHistoryReadCutByTheControllerGoingAwayOverEthernetSaysWhereItEnded)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    ReadTheHistoryAndLoseTheController(form, simulator, *dialog, "DVQManagerR7Q-history-cut-tcp.png");
}

TEST_F(ProgramTest, AHistoryReadCutByTheControllerGoingAwayOverSerialSaysWhereItEnded)
{
    auto serial = std::make_unique<Simulator>(DemoScenario());
    ASSERT_TRUE(serial->ok()) << serial->error();
    testing_support::ScopedEnv map("TRZ_COM4", serial->ptyLink());
    TForm1& form = LogIn(1, "qd,5172364415");
    ASSERT_TRUE(WaitServing([&] { return form.StatusPanel(kPainelLink) == "Off Line"; }));
    form.ComboBox7->setCurrentText("COM4");
    form.Button6->click();
    ASSERT_TRUE(WaitServing([&] { return !form.DisplayFirmSerial->text().isEmpty(); }));
    ReadTheHistoryAndLoseTheController(form, serial, *dialog, "DVQManagerR7Q-history-cut-serial.png");
}

// The controller's end of the line stops and comes back, as a controller
// that is switched off and on: the manager notices both without a press.
TEST_F(ProgramTest, TheSerialRoadComesBackByItselfAfterTheControllersEndWentAway)
{
    testing_support::TempDir dir;
    const std::string link = dir.file("COM4");
    const auto pointAt = [&](const std::string& target) {
        const std::string temporary = link + ".new";
        ::unlink(temporary.c_str());
        ASSERT_EQ(::symlink(target.c_str(), temporary.c_str()), 0);
        ASSERT_EQ(::rename(temporary.c_str(), link.c_str()), 0);
    };
    auto serial = std::make_unique<Simulator>(DemoScenario());
    ASSERT_TRUE(serial->ok()) << serial->error();
    ASSERT_NO_FATAL_FAILURE(pointAt(serial->ptyLink()));
    testing_support::ScopedEnv map("TRZ_COM4", link);
    TForm1& form = LogIn(1, "qd,5172364415");
    ASSERT_TRUE(WaitServing([&] { return form.StatusPanel(kPainelLink) == "Off Line"; }));
    form.ComboBox7->setCurrentText("COM4");
    form.Button6->click();
    ASSERT_TRUE(WaitServing([&] { return form.StatusPanel(kPainelLink) == "On Line"; }));
    ASSERT_TRUE(WaitServing([&] { return !form.LabelSerie->text().isEmpty(); }));

    serial.reset();
    ASSERT_TRUE(WaitServing([&] { return form.LabelSerie->text().isEmpty(); }));
    EXPECT_TRUE(WaitServing([&] { return form.StatusPanel(kPainelLink) == "Off Line"; }));
    EXPECT_EQ(form.imgSerial->Picture(), Figura::Bloqueada);
    EXPECT_EQ(form.Button6->text(), "Fecha Serial") << "the user can still stop waiting";
    EXPECT_TRUE(form.Button6->isEnabled());

    serial = std::make_unique<Simulator>(DemoScenario());
    ASSERT_TRUE(serial->ok()) << serial->error();
    ASSERT_NO_FATAL_FAILURE(pointAt(serial->ptyLink()));
    ASSERT_TRUE(WaitServing([&] { return form.StatusPanel(kPainelLink) == "On Line"; }));
    EXPECT_TRUE(WaitServing([&] { return form.LabelSerie->text() == "G - 00031415"; }));
    EXPECT_EQ(form.imgSerial->Picture(), Figura::Livre);
    EXPECT_TRUE(dialog->texts.empty()) << "no message while the controller was away";

    form.Button6->click();
    ASSERT_TRUE(WaitServing([&] { return testing::SemLigacao(form); }));
    EXPECT_EQ(form.Button6->text(), "Conectar RS-232");
}

// "Ler Cartões" on a memory of quantos slots, watched: a read that goes on
// past the memory's last slot can no longer end as it should. It fails at
// once and is stopped with "Parar", rather than reading on through the
// largest memory for many minutes.
void LeCartoes(CardsPage& cartoes, TForm5& progresso, int quantos)
{
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!progresso.isVisible() || GridTag(*cartoes.StringGrid3) - 1 <= quantos)
            return;
        vigia.stop();
        ADD_FAILURE() << "the card read went on past the memory's last slot, " << quantos - 1;
        progresso.Button29->click();
    });
    vigia.start();
    cartoes.Button22->click();
}

TEST_F(ProgramTest, ATechnicianReadsTheCardMemoryAndStoresAPendingCardThatReadsBack)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    CardsPage& cartoes = form.Cartoes();
    form.PageControl1->setCurrentIndex(kPaginaCartoes);
    form.SetButtons(true);
    // The read ends at the memory's end and closes the dialog by itself.
    LeCartoes(cartoes, program->Progresso(), 3);
    EXPECT_FALSE(program->Progresso().isVisible());
    EXPECT_EQ(cartoes.Cartao(1).codigo, "00000000A1B2C3D4");
    EXPECT_EQ(cartoes.Cartao(2).tipo, "2 - TAG Máquina de lavar");
    EXPECT_EQ(cartoes.Cartao(3).posicao, "000002");
    EXPECT_TRUE(cartoes.Cartao(4).posicao.empty());
    EXPECT_EQ(cartoes.labelCardMem->text(), "000003");

    cartoes.AdicionaCartao(dvq::protocol::CartaoDaLinha("-----;00000000BEEF0042;27;;;;;"));
    cartoes.Button21->click();
    EXPECT_EQ(cartoes.Cartao(4).posicao, "000003");
    // What the controller holds now, read again.
    LeCartoes(cartoes, program->Progresso(), 4);
    EXPECT_EQ(cartoes.Cartao(4).codigo, "00000000BEEF0042");
    EXPECT_EQ(cartoes.Cartao(4).tipo, "7 - Funcionário Nível 1");
    EXPECT_TRUE(form.grab().save(ScreenshotFolder() + "/DVQManagerR7Q-cards.png"));
    EXPECT_TRUE(dialog->texts.empty());
}

// Runs the dialog's own loop for check, then cancels it.
template <class Check>
void WhileOpen(QDialog& dialogo, QPushButton& botao, Check check)
{
    bool visto = false;
    QTimer::singleShot(0, &dialogo, [&] {
        visto = dialogo.isVisible();
        check();
        dialogo.reject();
    });
    botao.click();
    EXPECT_TRUE(visto) << "the editor opened";
}

TEST_F(ProgramTest, ACardReadAtAPumpIsOfferedInTheEditorWhoseCodeStaysFixedWhenAlteringAndANewCardGoesOut)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    CardsPage& cartoes = form.Cartoes();
    // The demo presents this card at nozzle 09 three seconds in.
    ASSERT_TRUE(WaitServing([&] { return cartoes.Editor().ComboBox2->findText("00000000A1B2C3D4") >= 0; }));
    form.PageControl1->setCurrentIndex(kPaginaCartoes);
    form.SetButtons(true);
    WhileOpen(cartoes.Editor(), *cartoes.Button20, [&] {
        EXPECT_TRUE(cartoes.Editor().ComboBox2->isEnabled());
        EXPECT_GE(cartoes.Editor().ComboBox2->findText("00000000A1B2C3D4"), 0);
    });
    LeCartoes(cartoes, program->Progresso(), 3);
    ASSERT_EQ(cartoes.Cartao(1).codigo, "00000000A1B2C3D4");
    cartoes.StringGrid3->setCurrentCell(1, 1);
    WhileOpen(cartoes.Editor(), *cartoes.btAltCard, [&] {
        EXPECT_FALSE(cartoes.Editor().ComboBox2->isEnabled()) << "a stored card's code cannot change";
        EXPECT_EQ(cartoes.Editor().ComboBox2->currentText(), "00000000A1B2C3D4");
    });
    EXPECT_TRUE(dialog->texts.empty());

    // The shift rows say what they hold. A new card of type 4 (a client,
    // whose shifts the controller does not keep) that opens the pump: its
    // flags and type go out as "24".
    TForm3& editor = cartoes.Editor();
    QTimer::singleShot(0, &editor, [&] {
        editor.ComboBox2->setEditText("00000000BEEF0004");
        editor.ComboBox9->setCurrentIndex(6);
        editor.CheckBox3->click();
        EXPECT_EQ(editor.rotulosHorarios[0]->text(), "Horário Inicial Turno A");
        EXPECT_EQ(editor.rotulosHorarios[3]->text(), "Horário Final Turno B");
        QCoreApplication::processEvents();
        EXPECT_TRUE(editor.grab().save(ScreenshotFolder() + "/DVQManagerR7Q-card-editor.png"));
        editor.ComboBox9->setCurrentIndex(3);
        if (!editor.CheckBox1->isChecked())
            editor.CheckBox1->click();
        if (editor.CheckBox3->isEnabled() && !editor.CheckBox3->isChecked())
            editor.CheckBox3->click();
        editor.Button1Click();
    });
    cartoes.Button20->click();
    EXPECT_NE(simulator->Log().find("24G00000000BEEF0004"), std::string::npos) << simulator->Log();
    EXPECT_TRUE(dialog->texts.empty());
}

// The clock and the configuration read tell their result.
TEST_F(ProgramTest, SettingTheClockAndReadingTheConfigurationSayHowTheyWent)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    ConfigurationPage& configuracao = form.Configuracao();
    form.PageControl1->setCurrentIndex(kPaginaConfiguracao);
    configuracao.Button23->click();
    EXPECT_FALSE(configuracao.Button23->isEnabled()) << "the buttons wait for the send";
    ASSERT_TRUE(WaitServing([&] { return !dialog->texts.empty(); }));
    EXPECT_EQ(dialog->texts.front(), "Relógio da DVQ atualizado.");
    EXPECT_TRUE(configuracao.Button23->isEnabled());

    configuracao.Button25->click();
    ASSERT_TRUE(WaitServing([&] {
        return configuracao.memoConfig->toPlainText().contains("Configurações de identificadores");
    }));
    EXPECT_GT(configuracao.memoConfig->toPlainText().split('\n').size(), 6);
}

// The demo controller with one more card after a gap of free slots longer
// than the progress dialog waits without a word.
class ProgramWithACardGap : public ProgramTest {
protected:
    std::string Scenario() const override
    {
        std::string scenario = DemoScenario();
        const std::string last = R"({"slot": 2, "code": "0000000012345678", "flags": "A", "type": "3"})";
        const auto at = scenario.find(last);
        EXPECT_NE(at, std::string::npos);
        scenario.insert(at + last.size(), R"(, {"slot": 300, "code": "00000000FACE0300", "flags": "2", "type": "1"})");
        return scenario;
    }
};

TEST_F(ProgramWithACardGap, TheCardReadGoesOnThroughHundredsOfFreeSlots)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    CardsPage& cartoes = form.Cartoes();
    form.PageControl1->setCurrentIndex(kPaginaCartoes);
    form.SetButtons(true);
    LeCartoes(cartoes, program->Progresso(), 301);
    EXPECT_FALSE(program->Progresso().isVisible());
    EXPECT_EQ(cartoes.Cartao(301).codigo, "00000000FACE0300") << "the read ended at the memory's end, not at the gap";
    EXPECT_EQ(cartoes.labelCardMem->text(), "000004");
    EXPECT_TRUE(dialog->texts.empty());
}

// This firmware's memory ends after its last card: across the gap the
// dialog shows the three cards found of the four stored.
TEST_F(ProgramWithACardGap, TheCardReadShowsTheCardsFoundOfThoseStored)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    CardsPage& cartoes = form.Cartoes();
    TForm5& progresso = program->Progresso();
    form.PageControl1->setCurrentIndex(kPaginaCartoes);
    form.SetButtons(true);
    std::vector<std::pair<int, int>> noIntervalo;
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        const int listados = GridTag(*cartoes.StringGrid3) - 1;
        if (progresso.isVisible() && listados > 10 && listados < 290)
            noIntervalo.emplace_back(progresso.ProgressBar1->value(), progresso.ProgressBar1->maximum());
    });
    vigia.start();
    LeCartoes(cartoes, program->Progresso(), 301);
    vigia.stop();
    ASSERT_EQ(cartoes.Cartao(301).codigo, "00000000FACE0300");
    ASSERT_FALSE(noIntervalo.empty());
    EXPECT_EQ(std::count(noIntervalo.begin(), noIntervalo.end(), std::make_pair(3, 4)), std::ptrdiff_t(noIntervalo.size()))
        << "first seen: " << noIntervalo.front().first << " of " << noIntervalo.front().second;
}

// The demo controller losing its replies to one event of the last fifty twice.
class ProgramWithALostEventReply : public ProgramTest {
protected:
    std::string Scenario() const override
    {
        std::string scenario = DemoScenario();
        scenario.insert(scenario.rfind('}'), R"(, "faults": {"refuse_events": {"8190": 2}})");
        return scenario;
    }
};

TEST_F(ProgramWithALostEventReply, TheEventReadAsksALostReplyAgainAndReadsToTheEnd)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    EventsPage& eventos = form.Eventos();
    form.PageControl1->setCurrentIndex(kPaginaEventos);
    eventos.BotoesEventos[4]->click();
    EXPECT_FALSE(program->Progresso().isVisible());
    int linhas = 0;
    while (!eventos.StringEvents->Cells(0, linhas + 1).isEmpty())
        ++linhas;
    EXPECT_EQ(linhas, 9) << "the demo's nine events";
    EXPECT_TRUE(dialog->texts.empty());
}

// The demo controller with a firmware below 2.0, whose card memory (made
// small here) has no end mark, and a card after a gap of free slots.
class ProgramWithOlderFirmware : public ProgramTest {
protected:
    ProgramWithOlderFirmware() { fimMemoriaCartoesAntiga = 400; }

    std::string Scenario() const override
    {
        std::string scenario = DemoScenario();
        scenario.replace(scenario.find(R"("firmware": "3.2")"), 17, R"("firmware": "1.9")");
        const std::string last = R"({"slot": 2, "code": "0000000012345678", "flags": "A", "type": "3"})";
        scenario.insert(scenario.find(last) + last.size(),
                        R"(, {"slot": 350, "code": "00000000FACE0350", "flags": "2", "type": "1"})");
        return scenario;
    }

    static std::set<std::string> Guardados(CardsPage& cartoes)
    {
        std::set<std::string> codigos;
        for (int linha = 1; !cartoes.Cartao(linha).posicao.empty(); ++linha)
            if (!cartoes.Cartao(linha).Pendente() && cartoes.Cartao(linha).codigo != "0000000000000000")
                codigos.insert(cartoes.Cartao(linha).posicao + " " + cartoes.Cartao(linha).codigo);
        return codigos;
    }
};

// The cards the list shows stored, slot -> code; a slot that two rows show
// (one of them free, say) is a list that contradicts the memory.
std::map<std::string, std::string> SlotsDaLista(CardsPage& cartoes)
{
    std::map<std::string, std::string> guardados;
    std::set<std::string> vistos;
    for (int linha = 1; !cartoes.Cartao(linha).posicao.empty(); ++linha) {
        const dvq::protocol::LinhaCartao cartao = cartoes.Cartao(linha);
        if (cartao.Pendente())
            continue;
        EXPECT_TRUE(vistos.insert(cartao.posicao).second) << "two rows show slot " << cartao.posicao;
        if (cartao.codigo != "0000000000000000")
            guardados[cartao.posicao] = cartao.codigo;
    }
    return guardados;
}

// "Importar" as the user does it: the file chosen in the open dialog.
void Importa(CardsPage& cartoes, const std::string& path)
{
    testing::EscolheNoDialogo(QString::fromStdString(path), [&] { cartoes.Button31->click(); });
}

// Slot 0 and the card after the gap must come back in a new read.
void LeDeNovoEConfere(CardsPage& cartoes, TForm5& progresso, int quantos,
                      const std::map<std::string, std::string>& esperado)
{
    LeCartoes(cartoes, progresso, quantos);
    EXPECT_EQ(SlotsDaLista(cartoes), esperado) << "the controller holds what the list showed";
}

// "Aplicar" erases the memory and sends the whole list again: the window
// shows it as it goes and "Parar" ends it; a second "Aplicar" finishes, and
// the controller then holds exactly the list.
TEST_F(ProgramWithOlderFirmware, ApplyingShowsItsProgressStopsOnPararAndLeavesTheMemoryAsTheList)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    CardsPage& cartoes = form.Cartoes();
    TForm5& progresso = program->Progresso();
    form.PageControl1->setCurrentIndex(kPaginaCartoes);
    form.SetButtons(true);
    LeCartoes(cartoes, program->Progresso(), fimMemoriaCartoesAntiga);
    EXPECT_FALSE(progresso.isVisible()) << "the read ends at the memory's last slot";
    EXPECT_EQ(cartoes.Cartao(351).codigo, "00000000FACE0350");
    cartoes.AdicionaCartao(dvq::protocol::CartaoDaLinha("-----;00000000BEEF0042;27;;;;;"));

    // Stopped while the controller erases its memory: the window was live
    // (this timer ran) and the send stops.
    int vistos = 0;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!progresso.isVisible() || progresso.ProgressBar1->value() < 5)
            return;
        if (++vistos == 3) {
            EXPECT_TRUE(progresso.grab().save(ScreenshotFolder() + "/DVQManagerR7Q-cards-apply-old.png"));
            progresso.Button29->click();
        }
    });
    vigia.start();
    cartoes.Button21->click();
    vigia.stop();
    ASSERT_GE(vistos, 3);
    auto& thread = dynamic_cast<ThreadLanControl&>(*form.ThreadLan()).Thread();
    EXPECT_FALSE(thread.Pendente(dvq::link::Pedido::SaveCards));
    EXPECT_TRUE(cartoes.Cartao(1).Pendente()) << "the erased cards wait to be sent again";
    // And the window says so.
    ASSERT_EQ(dialog->texts.size(), 1u);
    EXPECT_EQ(dialog->texts[0], QString::fromUtf8("Gravação interrompida: a memória de cartões da DVQ foi apagada e 5 "
                                                  "cartões da lista não foram gravados (marcados com \"-\")."));
    dialog->texts.clear();

    cartoes.Button21->click();
    EXPECT_FALSE(progresso.isVisible()) << "the send closes the dialog at its end";
    const std::set<std::string> lista = Guardados(cartoes);
    EXPECT_EQ(lista.size(), 5u);
    EXPECT_FALSE(cartoes.Cartao(1).Pendente());
    LeCartoes(cartoes, program->Progresso(), fimMemoriaCartoesAntiga);
    EXPECT_EQ(Guardados(cartoes), lista) << "the controller holds what the list showed";
    EXPECT_TRUE(dialog->texts.empty()) << dialog->texts.front().toStdString();
}

// The file dialogs speak the program's language, the type of a folder too.
TEST_F(ProgramTest, TheHistorysSaveDialogNamesAFolderInPortuguese)
{
    // As the program's start does.
    ASSERT_TRUE(platform::vcl::UseFrameworkLanguage(QLocale(QLocale::Portuguese, QLocale::Brazil)));
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    form.PageControl1->setCurrentIndex(kPaginaHistorico);
    testing_support::TempDir pasta;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(pasta.file("Relatorios"))));
    QString tipo;
    SaveThroughTheFileDialog(*form.Historico().Button29, QString::fromStdString(pasta.file("h.log")),
                             [&](QFileDialog& dialogo) {
                                 dialogo.setDirectory(QString::fromStdString(pasta.path()));
                                 auto* modelo = dialogo.findChild<QFileSystemModel*>();
                                 ASSERT_NE(modelo, nullptr);
                                 const QModelIndex subpasta = modelo->index(QString::fromStdString(pasta.file("Relatorios")));
                                 WaitServing([&] {
                                     tipo = modelo->type(subpasta);
                                     return !tipo.isEmpty();
                                 });
                                 EXPECT_TRUE(dialogo.grab().save(ScreenshotFolder() + "/DVQManagerR7Q-save-dialog.png"));
                             });
    EXPECT_EQ(tipo, "Pasta");
}

// A list read to the memory's end and then emptied, by "Limpa tabela" or by
// "Limpa memória", no longer shows the memory: "Aplicar" of an imported card,
// which on this firmware erases the whole memory and writes the list again,
// refuses aloud, erases nothing and writes nothing.
TEST_F(ProgramWithOlderFirmware, ApplyingAnImportAfterEmptyingTheListRefusesAloudAndWritesNothing)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    CardsPage& cartoes = form.Cartoes();
    TForm5& progresso = program->Progresso();
    auto& thread = dynamic_cast<ThreadLanControl&>(*form.ThreadLan()).Thread();
    form.PageControl1->setCurrentIndex(kPaginaCartoes);
    form.SetButtons(true);
    testing_support::TempDir pasta;
    testing_support::writeFile(pasta.file("um.log"), "00000000BEEF0042;27;;;;;\r\n");
    LeCartoes(cartoes, program->Progresso(), fimMemoriaCartoesAntiga);
    const struct {
        const char* nome;
        QPushButton* botao;
        bool apagaMemoria;
    } modos[] = {{"Limpa tabela", cartoes.Button3, false}, {"Limpa memória", cartoes.Button30, true}};
    for (const auto& modo : modos) {
        SCOPED_TRACE(modo.nome);
        ASSERT_EQ(cartoes.Cartao(fimMemoriaCartoesAntiga).posicao, "000399") << "read to the memory's end";
        const auto memoria = SlotsDaLista(cartoes);
        dialog->answer = platform::vcl::mrYes;
        modo.botao->click();
        dialog->answer = 1;
        if (modo.apagaMemoria)
            ASSERT_TRUE(WaitServing([&] { return !thread.Pendente(dvq::link::Pedido::EraseMemTgx); }));
        dialog->texts.clear();
        Importa(cartoes, pasta.file("um.log"));
        ASSERT_EQ(cartoes.Cartao(1).codigo, "00000000BEEF0042");
        ASSERT_TRUE(cartoes.Cartao(2).posicao.empty());

        // A send that goes ahead shows its progress: that is the failure,
        // said at once and stopped there.
        const std::size_t ouvido = simulator->Log().size();
        {
            testing::SemProgresso semEnvio(progresso, "\"Aplicar\" went ahead");
            cartoes.Button21->click();
        }
        ASSERT_EQ(dialog->texts.size(), 1u) << "refused aloud";
        EXPECT_TRUE(dialog->texts[0].contains("leia os cartões até o fim")) << dialog->texts[0].toStdString();
        const std::string depois = simulator->Log().substr(ouvido);
        EXPECT_EQ(depois.find("(?F00L"), std::string::npos) << "the card memory was erased";
        EXPECT_EQ(depois.find("G00000000BEEF0042"), std::string::npos) << "the imported card was written";
        EXPECT_TRUE(cartoes.Cartao(1).Pendente());
        LeDeNovoEConfere(cartoes, program->Progresso(), fimMemoriaCartoesAntiga,
                         modo.apagaMemoria ? std::map<std::string, std::string>{} : memoria);
    }
}

// After "Aplicar" on this firmware the cards sent again sit in slots 0 on:
// the list shows each in the slot it has, so "Apagar" on a card that moved
// clears that card, in the controller and in the list.
TEST_F(ProgramWithOlderFirmware, AfterApplyingEachCardShowsItsNewSlotAndDeletingAMovedCardClearsIt)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    CardsPage& cartoes = form.Cartoes();
    form.PageControl1->setCurrentIndex(kPaginaCartoes);
    form.SetButtons(true);
    LeCartoes(cartoes, program->Progresso(), fimMemoriaCartoesAntiga);
    ASSERT_EQ(cartoes.Cartao(351).codigo, "00000000FACE0350");
    testing_support::TempDir pasta;
    testing_support::writeFile(pasta.file("um.log"), "00000000BEEF0042;27;;;;;\r\n");
    Importa(cartoes, pasta.file("um.log"));
    cartoes.Button21->click();
    EXPECT_TRUE(dialog->texts.empty()) << dialog->texts.front().toStdString();
    auto lista = SlotsDaLista(cartoes);
    EXPECT_EQ(lista.size(), 5u);
    EXPECT_EQ(lista["000003"], "00000000FACE0350") << "the card after the gap went into slot 3";
    EXPECT_EQ(lista["000004"], "00000000BEEF0042");
    EXPECT_TRUE(form.grab().save(ScreenshotFolder() + "/DVQManagerR7Q-cards-after-apply-old.png"));

    int linha = 1;
    while (cartoes.Cartao(linha).codigo != "00000000FACE0350" && !cartoes.Cartao(linha).posicao.empty())
        ++linha;
    cartoes.StringGrid3->setCurrentCell(linha, 1);
    dialog->answer = platform::vcl::mrYes;
    cartoes.btDelCard->click();
    dialog->answer = 1;
    ASSERT_TRUE(WaitServing([&] { return cartoes.Cartao(linha).codigo != "00000000FACE0350"; }));
    lista.erase("000003");
    EXPECT_EQ(SlotsDaLista(cartoes), lista);
    EXPECT_EQ(cartoes.labelCardMem->text(), "000004");
    LeDeNovoEConfere(cartoes, program->Progresso(), fimMemoriaCartoesAntiga, lista);
}

// The read of a memory without an end mark goes through every slot: the
// dialog shows the slots read of the memory's size, not the cards found.
// Each slot is read, shown in the bar and listed in one turn of the link on
// the window's thread, and the bar and the list take a turn's work together:
// between two turns, where the samples are taken, the bar shows exactly the
// slots listed.
TEST_F(ProgramWithOlderFirmware, TheCardReadShowsTheSlotsReadOfTheMemorysSize)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    CardsPage& cartoes = form.Cartoes();
    TForm5& progresso = program->Progresso();
    form.PageControl1->setCurrentIndex(kPaginaCartoes);
    form.SetButtons(true);
    struct Amostra {
        int valor, maximo, linhas;
    };
    std::vector<Amostra> amostras;
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!progresso.isVisible())
            return;
        amostras.push_back(
            {progresso.ProgressBar1->value(), progresso.ProgressBar1->maximum(), GridTag(*cartoes.StringGrid3) - 1});
        if (amostras.back().linhas > fimMemoriaCartoesAntiga) {
            ADD_FAILURE() << "the read went on past the memory's last slot";
            progresso.Button29->click();
        }
        if (amostras.back().valor > 200 && amostras.back().valor < 300 && amostras.size() % 4 == 0)
            progresso.grab().save(ScreenshotFolder() + "/DVQManagerR7Q-cards-read-old.png");
    });
    vigia.start();
    cartoes.Button22->click();
    vigia.stop();
    ASSERT_EQ(cartoes.Cartao(400).posicao, "000399");
    ASSERT_FALSE(amostras.empty());
    const auto errada = std::find_if(amostras.begin(), amostras.end(), [&](const Amostra& a) {
        return a.maximo != fimMemoriaCartoesAntiga || a.valor != a.linhas;
    });
    EXPECT_TRUE(errada == amostras.end()) << "the bar showed " << errada->valor << " of " << errada->maximo
                                          << " with " << errada->linhas << " slots listed";
    EXPECT_TRUE(std::any_of(amostras.begin(), amostras.end(), [](const Amostra& a) { return a.valor > 100 && a.valor < 300; }))
        << "seen in the long gap between the cards";
    EXPECT_TRUE(dialog->texts.empty());
}

// A card read sends an exchange per slot, each listed in the terminal's two
// lists and the debug window's exchange trace. Lists nobody sees take none of
// those lines during the read; whoever then looks at a list finds every line.
TEST_F(ProgramWithOlderFirmware, ACardReadLaysOutNoLineInAListNobodySees)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    program->Debug().close();
    form.PageControl1->setCurrentIndex(kPaginaCartoes);
    form.SetButtons(true);
    QCoreApplication::processEvents();
    TerminalPage& terminal = form.Terminal();
    struct Lista {
        const char* nome;
        ListaDeLinhas* lista;
        const char* comando;  // how the list shows a command sent
        int insercoes = 0;
    };
    Lista listas[] = {{"terminal", terminal.Memo1, "Comando : "},
                      {"permanent terminal", terminal.terminalPermanente, "Comando : "},
                      {"exchange trace", program->Debug().Memo1, "Comando :"}};
    for (Lista& l : listas) {
        ASSERT_FALSE(l.lista->isVisible()) << l.nome;
        QObject::connect(l.lista->document(), &QTextDocument::contentsChange, [&l] { ++l.insercoes; });
    }

    LeCartoes(form.Cartoes(), program->Progresso(), fimMemoriaCartoesAntiga);
    ASSERT_EQ(form.Cartoes().Cartao(400).posicao, "000399");
    for (Lista& l : listas)
        EXPECT_EQ(l.insercoes, 0) << l.nome;

    const QString ultimo = QString::fromStdString(dvq::protocol::ComandoLeCartao(399));
    EXPECT_TRUE(terminal.terminalPermanente->toPlainText().contains(listas[1].comando + ultimo));
    program->Debug().show();
    form.PageControl1->setCurrentIndex(kPaginaTerminal);
    QCoreApplication::processEvents();
    for (Lista& l : listas) {
        EXPECT_TRUE(l.lista->toPlainText().contains(l.comando + ultimo)) << l.nome;
        EXPECT_LE(l.lista->blockCount(), TerminalPage::kLinhasMaximas) << l.nome;
    }
}

// Newer firmware stores a card in the first free slot, which the list read
// from the memory shows as a free row: the card takes that row, and the
// memory is as the list shows it.
TEST_F(ProgramTest, ACardAppliedIntoAFreedSlotTakesThatSlotsRow)
{
    TForm1& form = LogIn(1, "qd,5172364415");
    Connect(form);
    CardsPage& cartoes = form.Cartoes();
    form.PageControl1->setCurrentIndex(kPaginaCartoes);
    form.SetButtons(true);
    LeCartoes(cartoes, program->Progresso(), 3);
    ASSERT_EQ(cartoes.Cartao(3).posicao, "000002");
    cartoes.StringGrid3->setCurrentCell(2, 1);
    const std::string apagado = cartoes.Cartao(2).codigo;
    dialog->answer = platform::vcl::mrYes;
    cartoes.btDelCard->click();
    dialog->answer = 1;
    ASSERT_TRUE(WaitServing([&] { return cartoes.Cartao(2).codigo == "0000000000000000"; }));

    testing_support::TempDir pasta;
    testing_support::writeFile(pasta.file("um.log"), "00000000BEEF0042;27;;;;;\r\n");
    Importa(cartoes, pasta.file("um.log"));
    ASSERT_EQ(cartoes.Cartao(4).codigo, "00000000BEEF0042");
    cartoes.Button21->click();
    EXPECT_EQ(cartoes.Cartao(2).codigo, "00000000BEEF0042") << "the row of slot 1";
    EXPECT_TRUE(cartoes.Cartao(4).posicao.empty()) << "no second row for it";
    const auto lista = SlotsDaLista(cartoes);
    EXPECT_EQ(lista.at("000001"), "00000000BEEF0042");
    EXPECT_EQ(lista.size(), 3u);
    EXPECT_EQ(std::count_if(lista.begin(), lista.end(), [&](const auto& c) { return c.second == apagado; }), 0);
    EXPECT_TRUE(dialog->texts.size() == 1u) << "only the question of Apagar";
    LeDeNovoEConfere(cartoes, program->Progresso(), 3, lista);
}

}  // namespace
}  // namespace dvq::ui
