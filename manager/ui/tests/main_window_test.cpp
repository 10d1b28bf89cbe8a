/*
 * Drives the main window through the fixture and checks what it shows and what reaches the
 * recording link. The tests cover the window at creation and first showing, and how the access
 * level, together with the controller's type and firmware, decides which pages are visible and
 * which page commands reach the link or are refused with a message. They cover how opening,
 * closing or losing the serial or TCP link changes buttons, pages and open dialogs. The remaining
 * tests cover single behaviours: the polling rebuild on page change, nozzle history pages,
 * identification displays, terminal tracing, card read confirmation, the details dialog and the
 * diagnostics point menu.
 */
#include "main_window_fixture.h"
#include "tab_strip_hands.h"

#include "card_editor.h"
#include "channel_config_dialog.h"
#include "details_dialog.h"
#include "grid_lines.h"
#include "pages/cards_page.h"
#include "pages/configuration_page.h"
#include "pages/diagnostics_page.h"
#include "pages/events_page.h"
#include "pages/fuellings_page.h"
#include "pages/history_page.h"
#include "pages/identifications_page.h"
#include "pages/terminal_page.h"
#include "pages/wireless_page.h"

#include "dvq/protocol/frame.h"
#include "platform/vcl/message_box.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/identification.h"
#include "testing/scoped_env.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSlider>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <array>
#include <functional>
#include <set>
#include <vector>

namespace dvq::ui {
namespace {

using testing::MainWindowFixture;

// Collects the indices of the tabs whose TabVisivel is true, out of 0 up to kPaginas − 1, so tests
// can compare them with literal sets.
std::set<int> VisibleTabs(const TForm1& form)
{
    std::set<int> visible;
    for (int page = 0; page < kPaginas; ++page)
        if (form.TabVisivel(page))
            visible.insert(page);
    return visible;
}

TEST(MainWindowStartTest, GridTitlesAndCardTypesAreSetAtCreation)
{
    // No Show here, so everything checked below is set by construction alone. Index 0x10 of the
    // card type table gives empty text, and the events table holds 67 names, indexed 0 to 66.
    MainWindowFixture f;
    EXPECT_EQ(f.form.Abastecimentos().GridAb->ColCount(), 10);
    EXPECT_EQ(f.form.Abastecimentos().GridAb->Cells(9, 0), QString::fromUtf8("Informação completa"));
    EXPECT_EQ(f.form.Abastecimentos().GridVs->Cells(2, 0), "TAG");
    EXPECT_EQ(f.form.Historico().StringGrid2->Cells(13, 0), "String");
    EXPECT_EQ(f.form.Historico().StringGrid5->Cells(1, 0), "Erro");
    EXPECT_EQ(f.form.Identificacoes().GridID->Cells(5, 0), "Imagem");
    EXPECT_EQ(f.form.Cartoes().TabelaTipos()[0x1], QString::fromUtf8("TAG Veículo"));
    EXPECT_EQ(f.form.Cartoes().TabelaTipos()[0xF], "Controle Total");
    EXPECT_TRUE(f.form.Cartoes().TabelaTipos()[0x10].isEmpty());
    ASSERT_EQ(f.form.Eventos().Tabela().Tamanho(), 67u);
    EXPECT_EQ(f.form.Eventos().Tabela().Nome(66), "Desabilit Wireless  ");
    EXPECT_EQ(f.form.PageControl1->currentIndex(), kPaginaAbastecimentos);
    EXPECT_EQ(f.form.imgLan->Picture(), Figura::Bloqueada);
    EXPECT_EQ(f.form.Wireless().LQI[31]->Picture(), Figura::Wifi0);
    EXPECT_EQ(f.form.Diagnostico().C[0]->Picture(), Figura::Vazio);
}

TEST(MainWindowStartTest, ClearedGridsSelectRowOneAcrossEveryColumnAndGetARowPerTwentyPixels)
{
    MainWindowFixture f(kCliente);
    f.Show();
    // Lets pending events from the showing run before the selections and heights are read.
    QCoreApplication::processEvents();
    using Grid = platform::vcl::TStringGrid;
    const std::pair<const char*, Grid*> grids[] = {
        {"GridAb", f.form.Abastecimentos().GridAb},    {"GridVs", f.form.Abastecimentos().GridVs},
        {"StringEvents", f.form.Eventos().StringEvents}, {"StringGrid3", f.form.Cartoes().StringGrid3},
        {"StringGrid2", f.form.Historico().StringGrid2}, {"GridID", f.form.Identificacoes().GridID},
    };
    for (const auto& [name, grid] : grids) {
        SCOPED_TRACE(name);
        // Needs more than one column, so that the selection loop checks more than a single cell.
        ASSERT_GT(grid->ColCount(), 1);
        for (int column = 0; column < grid->ColCount(); ++column)
            EXPECT_TRUE(grid->IsSelected(1, column)) << column;
    }
    // The level-1 fuelling grid is shown at the first showing, after it was
    // cleared: it still gets its rows.
    const Grid& gridAb = *f.form.Abastecimentos().GridAb;
    ASSERT_TRUE(gridAb.isVisible());
    // Requires more than two rows to fit, so the row count check below is not met by a tiny grid.
    // With integer division, a grid 230 pixels high at twenty pixels per row expects 11 rows.
    EXPECT_GT(gridAb.height() / kAlturaLinha, 2);
    EXPECT_EQ(gridAb.RowCount(), gridAb.height() / kAlturaLinha);
}

// One access level and what its first showing must give: the visible tabs, whether the fuelling
// check box and the history clear button are there, and whether the debug window is visible.
struct LevelCase {
    NivelAcesso nivel;
    std::set<int> tabs;
    bool fuellingBox;
    bool debug;
};

TEST(MainWindowStartTest, FirstShowingFollowsTheAccessLevel)
{
    // Before any identification, a technician has tab 4 but not 2, 3 or 5. Even the debug level
    // lacks tab 9 here; it gains tab 9 only after ApplyAccessLevel.
    const LevelCase cases[] = {
        {kCliente, {0, 1, 6}, false, false},
        // The pages of a type 6 controller wait for one to be identified.
        {kTecnico, {0, 1, 4, 6}, true, false},
        {kTecnicoDebug, {0, 1, 2, 3, 4, 5, 6}, true, true},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.nivel);
        MainWindowFixture f(c.nivel);
        f.Show();
        EXPECT_EQ(VisibleTabs(f.form), c.tabs);
        EXPECT_EQ(f.form.Abastecimentos().CheckBox2->isVisible(), c.fuellingBox);
        EXPECT_EQ(f.form.Abastecimentos().CheckBox2->isEnabled(), c.fuellingBox);
        // "Limpar memória" on the history page: hidden from a client.
        EXPECT_EQ(!f.form.Historico().Button10->isHidden(), c.fuellingBox);
        EXPECT_EQ(f.debug.isVisible(), c.debug);
        // The version in the title comes from the 1.31 that the fixture passes in its environment.
        EXPECT_TRUE(f.form.windowTitle().startsWith("DVQManager R7Q Vr. 1.31"));
        EXPECT_EQ(f.form.Abastecimentos().st[17]->Picture(), Figura::Falha);
    }
}

struct PageRuleCase {
    NivelAcesso nivel;
    int tipo;
    double firmware;
    bool wirelessFile;
    std::set<int> tabs;
};

TEST(MainWindowStartTest, IdentificationShowsThePagesOfTheControllerAtTheLevel)
{
    // Traced by case: type 5 leaves a technician the pre-identification set {0,1,4,6}. Type 6 adds
    // tabs 2, 3 and 5. Tab 9 appears at firmware 3.2 or 4.0 with the file, but not at 3.1 and not
    // without the file. The debug level gets tab 9 even for type 0 with no file. A client stays at
    // {0,1,6}.
    const PageRuleCase cases[] = {
        {kTecnico, 5, 3.2, true, {0, 1, 4, 6}},
        {kTecnico, 6, 3.1, true, {0, 1, 2, 3, 4, 5, 6}},
        {kTecnico, 6, 3.2, false, {0, 1, 2, 3, 4, 5, 6}},
        {kTecnico, 6, 3.2, true, {0, 1, 2, 3, 4, 5, 6, 9}},
        {kTecnico, 7, 4.0, true, {0, 1, 2, 3, 4, 5, 6, 9}},
        {kTecnicoDebug, 0, 0.0, false, {0, 1, 2, 3, 4, 5, 6, 9}},
        {kCliente, 6, 3.2, true, {0, 1, 6}},
    };
    for (const PageRuleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nivel << " type " << c.tipo << " fw " << c.firmware
                                          << " file " << c.wirelessFile);
        // Each case gets its own directory as TRZ_DRIVE_C. The empty dvqwi.ini is written there
        // before the window is built, so only the file's presence matters.
        testing_support::TempDir drive;
        testing_support::ScopedEnv driveEnv("TRZ_DRIVE_C", drive.path());
        if (c.wirelessFile)
            testing_support::writeFile(drive.file("dvqwi.ini"), "");
        MainWindowFixture f(c.nivel);
        f.Show();
        f.form.ApplyAccessLevel(c.tipo, c.firmware);
        EXPECT_EQ(VisibleTabs(f.form), c.tabs);
    }
}

// Every command a page sends, against each level: what a level may not have
// stops where it is sent, whatever reached the page's handler, and the
// refusal is said.
TEST(MainWindowAccessTest, EachCommandReachesTheLinkOnlyAtTheLevelsThatHaveItsPage)
{
    using testing::RecordingLink;
    // One page command. `envia` drives the handler, `chegou` tells whether anything reached the
    // recorder, and `permitido` has one entry per row of `niveis`, in the same order. Setting
    // `calado` means no refusal message is expected even when the command is not allowed.
    struct Comando {
        const char* nome;
        std::function<void(TForm1&)> envia;
        std::function<bool(const RecordingLink&)> chegou;
        // Cliente, Técnico with a type 5 controller, Técnico with type 6,
        // Técnico (debug).
        std::array<bool, 4> permitido;
        // Refused by the page itself before anything is asked.
        bool calado = false;
    };
    const auto comandos = [](const RecordingLink& l) { return !l.comandos.empty(); };
    const auto configuracoes = [](const RecordingLink& l) { return !l.configuracoes.empty(); };
    // Builds a predicate that is true when any logged call starts with the given text; rfind at
    // position 0 tests only the prefix. The prefix is captured by value, so each predicate keeps
    // its own copy.
    const auto chamada = [](std::string inicio) {
        return [inicio](const RecordingLink& l) {
            return std::any_of(l.calls.begin(), l.calls.end(),
                               [&](const std::string& c) { return c.rfind(inicio, 0) == 0; });
        };
    };
    const Comando tabela[] = {
        {"Terminal: Envia Comando", [](TForm1& f) { f.Terminal().Button1Click(); }, comandos,
         {true, true, true, true}},
        {"Diagnóstico: Habilitar identificador",
         [](TForm1& f) {
             // The control name picks the diagnostics point, channel 3 and nozzle 2, before the
             // mode is chosen; the point-name test below checks this mapping.
             f.Diagnostico().C1E1Click("LabelC3E2", {});
             f.Diagnostico().ModoIdentificador("H");
         },
         comandos, {false, false, true, true}},
        {"Diagnóstico: Desconfigurar identificador",
         [](TForm1& f) {
             f.Diagnostico().C1E1Click("LabelC3E2", {});
             f.Diagnostico().DesconfigurarIdentificador1Click();
         },
         configuracoes, {false, false, true, true}},
        {"Eventos: Ler últimos 50", [](TForm1& f) { f.Eventos().LeEventos(50); }, chamada("StartReadEvents"),
         {false, false, true, true}},
        {"Configuração: Utilizar horário do PC", [](TForm1& f) { f.Configuracao().Button23Click(); },
         chamada("SetClock"), {false, true, true, true}},
        {"Configuração: Envia", [](TForm1& f) { f.Configuracao().Button24Click(); }, configuracoes,
         {false, true, true, true}},
        {"Configuração: Ler Configuração", [](TForm1& f) { f.Configuracao().Button25Click(); },
         chamada("LeConfiguracoes"), {false, true, true, true}},
        {"Cartões: Ler Cartões", [](TForm1& f) { f.Cartoes().Button22Click(); }, chamada("Cartoes"),
         {false, false, true, true}},
        {"Cartões: Limpa memória", [](TForm1& f) { f.Cartoes().Button30Click(); }, chamada("Cartoes"),
         {false, false, true, true}},
        {"Wireless: Habilitar Wireless",
         [](TForm1& f) {
             // Only the debug column is true, since that level keeps the wireless page whatever
             // the controller.
             f.Wireless().LQI11Click("LQI11", {});
             f.Wireless().ModoWireless("W");
         },
         comandos, {false, false, false, true}},
        {"Histórico: Limpar memória", [](TForm1& f) { f.Historico().Button10Click(); }, chamada("SetEraseMemAb"),
         {false, true, true, true}, true},
        // The page hides the button from a client; with the page letting
        // the erase through, the link still holds it back, and says so.
        {"Histórico: Limpar memória, let through by the page",
         [](TForm1& f) {
             f.Historico().PermiteLimparMemoria(true);
             f.Historico().Button10Click();
         },
         chamada("SetEraseMemAb"), {false, true, true, true}},
    };
    struct Nivel {
        NivelAcesso nivel;
        int tipo;
    };
    // One firmware, 3.2, for all four levels; only the level and the controller type vary.
    const Nivel niveis[] = {{kCliente, 6}, {kTecnico, 5}, {kTecnico, 6}, {kTecnicoDebug, 6}};
    const QString recusa = QString::fromUtf8("Comando não permitido neste nível de acesso.");
    for (const Comando& comando : tabela) {
        for (std::size_t n = 0; n < std::size(niveis); ++n) {
            SCOPED_TRACE(::testing::Message() << comando.nome << " at level " << niveis[n].nivel << " type "
                                              << niveis[n].tipo);
            MainWindowFixture f(niveis[n].nivel);
            f.Show();
            // Offers the reading control, so the events read can reach StartReadEvents.
            f.link->comLeituras = true;
            f.form.ApplyAccessLevel(niveis[n].tipo, 3.2);
            // No-op popups, so clicks on points return at once instead of waiting in a menu.
            f.form.Diagnostico().popupMenu = [](QMenu&, QPoint) {};
            f.form.Wireless().popupMenu = [](QMenu&, QPoint) {};
            // Every confirmation is answered yes, so any refusal comes from the access rules and
            // not from the dialog.
            f.dialog.answer = platform::vcl::mrYes;
            comando.envia(f.form);
            EXPECT_EQ(comando.chegou(*f.link), comando.permitido[n]);
            const bool dito = std::find(f.dialog.texts.begin(), f.dialog.texts.end(), recusa) != f.dialog.texts.end();
            // The refusal must be shown exactly when the command was held back and the page did
            // not refuse it silently.
            EXPECT_EQ(dito, !comando.permitido[n] && !comando.calado);
        }
    }
}

// The tab strip, as a hand or a wheel reaches it, never opens a page that the
// level hides: the wheel over the strip, Ctrl+Tab, Ctrl+PgDn, the arrows, and
// a click at every point of the strip.
TEST(MainWindowAccessTest, NoWheelKeyOrClickOnTheTabStripOpensAHiddenPage)
{
    for (const NivelAcesso nivel : {kCliente, kTecnico}) {
        SCOPED_TRACE(nivel);
        MainWindowFixture f(nivel);
        f.Show();
        // A type 5 controller leaves some pages hidden, so there is something for the strip to
        // reach wrongly.
        f.form.ApplyAccessLevel(5, 3.2);
        const std::set<int> visiveis = VisibleTabs(f.form);
        std::set<int> abertas;
        QObject::connect(f.form.PageControl1, &QTabWidget::currentChanged,
                         [&](int pagina) { abertas.insert(pagina); });
        testing::TryEveryWayOverTheTabStrip(*f.form.PageControl1);
        // At least two pages made current shows that the strip was really driven.
        EXPECT_GT(abertas.size(), 1u) << "the strip was reached";
        for (int pagina : abertas)
            EXPECT_TRUE(visiveis.count(pagina)) << "page " << pagina << " opened";
        EXPECT_TRUE(visiveis.count(f.form.ActivePage()));
    }
}

// The link closed, lost or dropped leaves no controller identified. Until the
// next controller says it is of type 6, a technician has none of that type's
// pages and whatever reaches their handlers is refused, so nothing posted in
// the gap goes out to the next controller ahead of its identification; the
// debug level keeps every page.
TEST(MainWindowAccessTest, AfterTheLinkGoesTheType6PagesWaitForTheNextIdentification)
{
    using testing::RecordingLink;
    // Each handler sends one thing when allowed: the card erase and the card read each log
    // "Cartoes", the events read logs "StartReadEvents 50" and the identifier mode adds one
    // command. Together they give the 4 expected below.
    const std::vector<std::function<void(TForm1&)>> handlers = {
        [](TForm1& f) { f.Cartoes().Button30Click(); },
        [](TForm1& f) { f.Cartoes().Button22Click(); },
        [](TForm1& f) { f.Eventos().LeEventos(50); },
        [](TForm1& f) {
            f.Diagnostico().C1E1Click("LabelC3E2", {});
            f.Diagnostico().ModoIdentificador("H");
        },
    };
    const auto chegou = [](const RecordingLink& l) {
        return l.Count("Cartoes") + l.Count("StartReadEvents 50") + int(l.comandos.size());
    };
    const struct {
        const char* fim;
        std::function<void(TForm1&)> fecha;
    } fins[] = {
        {"serial closed", [](TForm1& f) { f.ComPortAfterClose(); }},
        {"serial hung up", [](TForm1& f) { f.ComPortLost(); }},
        {"TCP dropped", [](TForm1& f) { f.IndySocket1Disconnected(); }},
    };
    const QString recusa = QString::fromUtf8("Comando não permitido neste nível de acesso.");
    for (const auto& fim : fins) {
        for (const NivelAcesso nivel : {kTecnico, kTecnicoDebug}) {
            SCOPED_TRACE(::testing::Message() << fim.fim << " at level " << nivel);
            MainWindowFixture f(nivel);
            f.Show();
            f.link->comLeituras = true;
            f.form.Diagnostico().popupMenu = [](QMenu&, QPoint) {};
            f.dialog.answer = platform::vcl::mrYes;
            // Opens serial, identifies a type 6 controller and moves to the cards page, so closing
            // the link has to move the active page off a page that becomes hidden.
            f.form.ComPortAfterOpen();
            f.form.ApplyAccessLevel(6, 3.2);
            f.form.PageControl1->setCurrentIndex(kPaginaCartoes);
            fim.fecha(f.form);
            // The buttons come back with the next link, before it is identified.
            f.form.SetButtons(true);
            const bool debug = nivel == kTecnicoDebug;
            const std::set<int> paginas = debug ? std::set<int>{0, 1, 2, 3, 4, 5, 6, 9} : std::set<int>{0, 1, 4, 6};
            EXPECT_EQ(VisibleTabs(f.form), paginas);
            // The active page must have left the cards page when it was hidden.
            EXPECT_TRUE(paginas.count(f.form.ActivePage())) << f.form.ActivePage();
            for (const auto& handler : handlers)
                handler(f.form);
            EXPECT_EQ(chegou(*f.link), debug ? 4 : 0);
            // A technician gets one refusal per handler; the debug level gets none.
            EXPECT_EQ(std::count(f.dialog.texts.begin(), f.dialog.texts.end(), recusa),
                      debug ? 0 : std::ptrdiff_t(handlers.size()));

            f.form.ApplyAccessLevel(6, 3.2);
            // Counts from the current total, since the debug level has already sent 4.
            const int antes = chegou(*f.link);
            for (const auto& handler : handlers)
                handler(f.form);
            EXPECT_EQ(chegou(*f.link), antes + 4) << "a type 6 controller identified opens them again";
        }
    }
}

// A page hidden while one of its dialogs is open closes it: a disabled dialog
// would hold the window modal with buttons nobody can press, and the channel
// configuration's timer would go on sending into refusals.
TEST(MainWindowAccessTest, HidingAPageClosesItsOpenDialogsAndNothingMoreIsSent)
{
    // One dialog per case. `dialogo` reaches it, `abre` opens it modally, `usa` starts something
    // that sends, and `parado` checks that nothing is left running after the page is hidden.
    const struct {
        const char* caso;
        std::function<QDialog&(TForm1&)> dialogo;
        std::function<void(TForm1&)> abre;
        // Used while it is open.
        std::function<void(TForm1&)> usa;
        // Nothing left that sends.
        std::function<bool(TForm1&)> parado;
    } casos[] = {
        {"card editor storing each tag read", [](TForm1& f) -> QDialog& { return f.Cartoes().Editor(); },
         [](TForm1& f) { f.Cartoes().Button20Click(); },
         [](TForm1& f) { f.Cartoes().Editor().CheckRXUDirect->setChecked(true); },
         [](TForm1& f) { return !f.Cartoes().Editor().GravaRXU("00000000AAAABBBB"); }},
        {"channel configuration sending", [](TForm1& f) -> QDialog& { return f.Diagnostico().Form2(); },
         [](TForm1& f) {
             f.Diagnostico().C1E1Click("LabelC3E2", {});
             f.Diagnostico().ConfiguraPonto("B");
         },
         [](TForm1& f) {
             // Three nozzles: the first goes out, the timer holds the rest.
             TForm2& form2 = f.Diagnostico().Form2();
             for (int bico : {0, 2})
                 form2.CheckBoxBico[2][bico]->setChecked(true);
             form2.Button1Click();
         },
         [](TForm1& f) { return !f.Diagnostico().Form2().Timer1->Enabled(); }},
    };
    const struct {
        const char* como;
        std::function<void(TForm1&)> esconde;
    } comos[] = {
        {"a type 5 controller", [](TForm1& f) { f.ApplyAccessLevel(5, 3.2); }},
        {"the link closed", [](TForm1& f) { f.ComPortAfterClose(); }},
    };
    const QString recusa = QString::fromUtf8("Comando não permitido neste nível de acesso.");
    for (const auto& caso : casos) {
        for (const auto& como : comos) {
            SCOPED_TRACE(::testing::Message() << caso.caso << ", then " << como.como);
            MainWindowFixture f;
            f.Show();
            f.form.Diagnostico().popupMenu = [](QMenu&, QPoint) {};
            f.form.ComPortAfterOpen();
            f.form.ApplyAccessLevel(6, 3.2);
            QDialog& dialogo = caso.dialogo(f.form);
            // The sends under test: configurations plus requests for the card memory.
            const auto enviados = [&] { return f.link->configuracoes.size() + std::size_t(f.link->Count("Cartoes")); };
            bool aberto = false;
            bool fechou = false;
            std::size_t antes = 0;
            // Inside the dialog's modal loop.
            QTimer::singleShot(0, &f.form, [&] {
                aberto = dialogo.isVisible();
                caso.usa(f.form);
                antes = enviados();
                como.esconde(f.form);
                fechou = !dialogo.isVisible();
                if (!fechou)
                    dialogo.done(QDialog::Rejected);
            });
            // Returns only once the dialog's modal loop ends, after the zero timer above has run
            // inside it.
            caso.abre(f.form);
            ASSERT_TRUE(aberto);
            EXPECT_TRUE(fechou);
            EXPECT_TRUE(caso.parado(f.form));
            // Runs any queued timer tick, so a timer still running would show as a send after
            // `antes`.
            QCoreApplication::processEvents();
            EXPECT_EQ(enviados(), antes);
            // Held sends must not pile up one refusal each; at most one refusal is allowed.
            EXPECT_LE(std::count(f.dialog.texts.begin(), f.dialog.texts.end(), recusa), 1);
        }
    }
}

TEST(MainWindowPagesTest, ChangingPageRebuildsThePollingListAndEnteringDiagnosticsRedrawsInFull)
{
    MainWindowFixture f;
    f.Show();
    f.form.ApplyAccessLevel(6, 3.2);
    // The "F" code followed by 128 'R' characters, with its check added, serves as the reply for
    // every receive below.
    const std::string pumps = dvq::protocol::AdicionaCheck("F" + std::string(32 * 4, 'R'));
    f.Recebe(dvq::protocol::Decodificador::Diagnostico, pumps);
    f.form.Diagnostico().LabelC[0]->setText("changed by hand");

    f.form.PageControl1->setCurrentIndex(kPaginaTerminal);
    // Each page change asks the link once to rebuild its polling list; the second change below
    // makes it 2.
    EXPECT_EQ(f.link->Count("SetInitBuffCommand"), 1);
    f.Recebe(dvq::protocol::Decodificador::Diagnostico, pumps);
    // While another page is showing, a diagnostics reply does not overwrite the label.
    EXPECT_EQ(f.form.Diagnostico().LabelC[0]->text(), "changed by hand");

    f.form.PageControl1->setCurrentIndex(kPaginaDiagnostico);
    EXPECT_EQ(f.link->Count("SetInitBuffCommand"), 2);
    f.Recebe(dvq::protocol::Decodificador::Diagnostico, pumps);
    // Coming back redraws in full, so the same reply now replaces the hand-set text.
    EXPECT_EQ(f.form.Diagnostico().LabelC[0]->text(), "R RR");
}

TEST(MainWindowPagesTest, EachNozzleHistoryPageGetsTheNextGridOfTheList)
{
    // No Show here; history pages are made directly on the built window.
    MainWindowFixture f;
    int last = 0;
    for (const char* name : {"Bico 04", "Bico 05", "Bico 06", "Bico 07 and a long name"})
        last = f.form.Historico().CriaPaginaHistorico(name);
    // StringGrid2 is entry 0, so the four new pages get entries 1 to 4 and the last call returns
    // 4.
    EXPECT_EQ(last, 4);
    const auto& grades = f.form.Historico().GradesHistorico();
    ASSERT_EQ(grades.size(), 5u);
    EXPECT_EQ(grades[0].grade, f.form.Historico().StringGrid2);
    EXPECT_EQ(grades[4].grade->objectName(), "SG4");
    // The grid's name is cut to ten characters, while the tab text keeps the whole name.
    EXPECT_EQ(grades[4].nome, "Bico 07 an");
    EXPECT_EQ(grades[4].grade->RowCount(), 10000);
    EXPECT_EQ(grades[4].grade->ColCount(), f.form.Historico().StringGrid2->ColCount());
    EXPECT_EQ(grades[4].grade->Cells(8, 0), "Enc.Atual");
    EXPECT_EQ(f.form.Historico().PageControl2->tabText(f.form.Historico().PageControl2->count() - 1), "Bico 07 and a long name");
}

TEST(MainWindowLinkTest, TcpConnectionAsksForTheIdentificationAfterASecond)
{
    MainWindowFixture f;
    f.Show();
    // Expected sequence: exactly one 1000 ms sleep on the manual clock, then three link calls in
    // this order and no others.
    f.form.IndySocket1Connected();
    EXPECT_EQ(f.conectando.FiguraEtapa(1), Figura::EtapaConcluida);
    EXPECT_EQ(f.form.Button7->text(), "Fecha Ethernet");
    EXPECT_EQ(f.form.imgLan->Picture(), Figura::Livre);
    EXPECT_TRUE(f.form.Terminal().Button1->isEnabled());
    EXPECT_FALSE(f.form.Button6->isEnabled()) << "a second link must not be opened beside the TCP one";
    EXPECT_EQ(f.clock.Sleeps(), std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000)});
    EXPECT_EQ(f.link->calls, (std::vector<std::string>{"ContinueTerminal", "SetReadDVQSerie", "SetReadDVQStatus"}));

    // Set by hand so that the disconnect's clearing of them can be seen.
    f.form.DisplayFirmSerial->setText("3.2");
    f.form.LabelSerie->setText("c - 00001234");
    f.form.IndySocket1Disconnected();
    EXPECT_EQ(f.form.Button7->text(), "Conectar Ethernet");
    EXPECT_TRUE(f.form.Button6->isEnabled());
    EXPECT_TRUE(f.form.Button7->isEnabled());
    EXPECT_FALSE(f.form.Terminal().Button1->isEnabled());
    EXPECT_TRUE(f.form.DisplayFirmSerial->text().isEmpty());
    EXPECT_TRUE(f.form.LabelSerie->text().isEmpty());
    for (ImageBox* picture : {f.form.imgSerial, f.form.imgLan, f.form.imgRede})
        EXPECT_EQ(picture->Picture(), Figura::Bloqueada);
    // The disconnect clears the socket close request and the identification once each.
    EXPECT_EQ(f.link->Count("ClearSocketClose"), 1);
    EXPECT_EQ(f.link->Count("ResetIdentificacao"), 1);
}

// The whole text shows inside the box's frame and margin.
bool ShowsWhole(const QLabel& box)
{
    // Room is the contents width minus the margin on both sides. For example, contents 100 pixels
    // wide with a margin of 4 leave 92 pixels, and the margin must be positive as well.
    const int room = box.contentsRect().width() - 2 * box.margin();
    return box.fontMetrics().horizontalAdvance(box.text()) <= room && box.margin() > 0;
}

TEST(MainWindowLinkTest, TheConnectionBarFitsTheWindowAndStaysPutAsCaptionsChange)
{
    MainWindowFixture f;
    f.Show();
    TForm1& form = f.form;
    QCoreApplication::processEvents();
    EXPECT_EQ(form.width(), 1001);
    // Records each bar widget's position in window coordinates, together with its size, so any
    // change of place or size shows up.
    const auto places = [&] {
        std::vector<QRect> rects;
        const std::vector<QWidget*> bar{form.Button6, form.Button7, form.editIP, form.TrackBar1,
                                        form.DisplayBatSerial, form.LabelSerie};
        for (QWidget* w : bar)
            rects.push_back(QRect(w->mapTo(&form, QPoint(0, 0)), w->size()));
        return rects;
    };
    const auto before = places();
    // The serial and TCP buttons change caption when a link opens, but nothing on the bar may
    // move.
    form.ComPortAfterOpen();
    QCoreApplication::processEvents();
    EXPECT_EQ(places(), before) << "\"Fecha Serial\"";
    form.ComPortAfterClose();
    form.IndySocket1Connected();
    QCoreApplication::processEvents();
    EXPECT_EQ(places(), before) << "\"Fecha Ethernet\"";

    dvq::protocol::Identificacao identificacao;
    identificacao.bateria = 13.14;
    identificacao.textoFirmware = "3.A";
    identificacao.textoMonitor = "1.4";
    // A battery value and version texts, then a serial label, fill the identification displays,
    // which must each show whole and end inside the window.
    form.IdentificationChanged(identificacao);
    form.SetLabelSerie("G - 00031415");
    QCoreApplication::processEvents();
    for (QLabel* box : {form.DisplayFirmSerial, form.DisplayMonSerial, form.DisplayBatSerial, form.LabelSerie}) {
        SCOPED_TRACE(box->text().toStdString());
        EXPECT_TRUE(ShowsWhole(*box));
        EXPECT_LE(box->mapTo(&form, QPoint(box->width(), 0)).x(), form.width()) << "inside the window";
    }
    EXPECT_EQ(places(), before);

    form.show();
    f.Recebe(dvq::protocol::Decodificador::VisualizacaoTag, "(0900000000A1B2C3D4)");
    const auto& gridVs = *form.Abastecimentos().GridVs;
    // After a tag reply, column 2 must be at least the width of a 16-character tag plus 8 pixels.
    EXPECT_GE(gridVs.columnWidth(2), gridVs.fontMetrics().horizontalAdvance("00000000A1B2C3D4") + 8)
        << "the tag shows whole";
}

TEST(MainWindowLinkTest, TheControllerButtonsOfEveryPageFollowTheSerialLink)
{
    MainWindowFixture f;
    f.Show();
    TForm1& form = f.form;
    // The buttons that talk to the controller, page by page; clearing the
    // terminal and opening a saved event file need no link.
    std::vector<QPushButton*> controller{form.Historico().Button10, form.Terminal().Button1,
                                         form.Terminal().Button11,       form.Eventos().Button17,
                                         form.Configuracao().Button18,   form.Configuracao().Button19,
                                         form.Configuracao().Button23,   form.Configuracao().Button24,
                                         form.Configuracao().Button25,   form.Cartoes().btAltCard,
                                         form.Cartoes().btDelCard};
    for (QPushButton* button : form.Eventos().BotoesEventos)
        controller.push_back(button);
    // These two buttons must stay enabled within their own pages; isEnabledTo stops at the parent,
    // so a page that is itself disabled does not count against them.
    const std::vector<QPushButton*> always{form.Terminal().Button2, form.Eventos().Button32};

    const struct {
        const char* step;
        std::function<void()> apply;
        bool controllerEnabled;
        bool serialEnabled;
        bool tcpEnabled;
    } steps[] = {
        {"shown", [] {}, false, true, true},
        // A type 6 controller, so that every page is there.
        {"serial open",
         [&] {
             form.ComPortAfterOpen();
             form.ApplyAccessLevel(6, 3.2);
         },
         true, true, false},
        // A history or card read takes the buttons away and gives them back
        // at its end: only the open road's button comes back.
        {"a read starts", [&] { form.SetButtons(false); }, false, false, false},
        {"the read ends", [&] { form.SetButtons(true); }, true, true, false},
        {"serial closed", [&] { form.ComPortAfterClose(); }, false, true, true},
        {"TCP up",
         [&] {
             form.IndySocket1Connected();
             form.ApplyAccessLevel(6, 3.2);
         },
         true, false, true},
        {"a read over TCP starts", [&] { form.SetButtons(false); }, false, false, false},
        {"and ends", [&] { form.SetButtons(true); }, true, false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.apply();
        for (QPushButton* button : controller)
            EXPECT_EQ(button->isEnabled(), step.controllerEnabled) << button->text().toStdString();
        // Within their pages: a page a technician has only with a type 6
        // controller is off while none is identified.
        for (QPushButton* button : always)
            EXPECT_TRUE(button->isEnabledTo(button->parentWidget())) << button->text().toStdString();
        EXPECT_EQ(form.Button6->isEnabled(), step.serialEnabled);
        EXPECT_EQ(form.Button7->isEnabled(), step.tcpEnabled);
    }
}

TEST(MainWindowLinkTest, IdentificationDisplaysShowTheVersionsAsTheControllerSentThem)
{
    const struct {
        const char* firmware;
        const char* monitor;
    } cases[] = {{"3.2", "2.0"}, {"3.A", "1.F"}, {"4.0", "0.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        MainWindowFixture f;
        f.Show();
        // Every case has the same status frame except for the two version fields.
        const std::string status =
            "(S" + std::string(32, 'L') + "0000" "6" "V" + c.firmware + " " + c.monitor + "G" "7A" ")";
        const auto automacao = dvq::protocol::DecodificaAutomacao(status);
        ASSERT_TRUE(automacao);
        dvq::protocol::Identificacao identificacao;
        dvq::protocol::AplicaAutomacao(identificacao, *automacao);
        f.form.IdentificationChanged(identificacao);
        EXPECT_EQ(f.form.DisplayFirmSerial->text(), c.firmware);
        EXPECT_EQ(f.form.DisplayMonSerial->text(), c.monitor);
        // The battery text is the same in every case and uses a decimal comma.
        EXPECT_EQ(f.form.DisplayBatSerial->text(), "11,96 V");
    }
}

TEST(MainWindowLinkTest, TerminalLinesKeepTheControllersBytesAndThePermanentCopyIgnoresThePause)
{
    MainWindowFixture f;
    f.Show();
    // The raw byte \xe3 must come out as "ã", as the expected text shows.
    f.form.TraceRXU("Resposta: (Vers\xe3o)");
    // With the terminal paused, the second line goes only to the permanent copy.
    f.link->terminal = false;
    f.form.TraceRXU("Comando : (&S)");
    EXPECT_EQ(f.form.Terminal().Memo1->toPlainText(), QString::fromUtf8("Resposta: (Versão)"));
    EXPECT_EQ(f.form.Terminal().terminalPermanente->toPlainText(), QString::fromUtf8("Resposta: (Versão)\nComando : (&S)"));
}

TEST(MainWindowLinkTest, ClosingEndsTheLinkThreadAndThenTheLogin)
{
    MainWindowFixture f;
    f.Show();
    f.form.close();
    // Closing calls Encerra once, the fixture's login callback runs once, and the window no longer
    // holds a link thread.
    EXPECT_EQ(f.linkEnded, 1);
    EXPECT_EQ(f.loginClosed, 1);
    EXPECT_EQ(f.form.ThreadLan(), nullptr);
}

TEST(MainWindowCardReadTest, OnlyTheControllersReadsAreConfirmed)
{
    MainWindowFixture f;
    f.Show();
    // The two readings differ only in their second character; only the first gets a confirmation.
    f.form.MostraLeituraCartao("(A00000000DEADBEEF0414093012000000C5)");
    f.form.MostraLeituraCartao("(#00000000DEADBEEF0414093012000000C5)");
    ASSERT_EQ(f.link->comandos.size(), 1u);
    EXPECT_EQ(f.link->comandos[0].first, dvq::protocol::ComandoConfirmaCartao());
    EXPECT_EQ(f.link->comandos[0].first, dvq::protocol::AdicionaCheck("?I"));
    // The confirmation is the checked "?I" command, sent with kSemResposta as its wait.
    EXPECT_EQ(f.link->comandos[0].second, dvq::protocol::kSemResposta);
}

TEST(MainWindowDetailsTest, DoubleClickShowsTheRowFieldByField)
{
    MainWindowFixture f;
    f.Show();
    f.form.Abastecimentos().GridAb->show();
    // Ten fields separated by semicolons: the first nine go into the two lists as label and value,
    // and the tenth, "(reply)", goes to the memo.
    AdicionaLinha("04;0012,34;0005,67;09:30;2,199;00012345,67;;;0042;(reply);", *f.form.Abastecimentos().GridAb);
    // Row 1, below the title row, column 0.
    f.form.Abastecimentos().GridAb->setCurrentCell(1, 0);
    f.form.Abastecimentos().GridAbDblClick();
    EXPECT_EQ(f.form.Form10->windowTitle(), "Abastecimento");
    ASSERT_EQ(f.form.Form10->ListBox1->count(), 9);
    ASSERT_EQ(f.form.Form10->ListBox2->count(), 9);
    EXPECT_EQ(f.form.Form10->ListBox1->item(0)->text(), "Bico : ");
    EXPECT_EQ(f.form.Form10->ListBox2->item(8)->text(), "0042");
    EXPECT_EQ(f.form.Form10->Memo1->toPlainText(), "(reply)");
}

TEST(MainWindowDiagnosticsMenuTest, ControlNamesGiveThePoint)
{
    const struct {
        const char* name;
        const char* point;
    } cases[] = {
        {"C1E1", "11"},      {"SC8E4", "84"},   {"LabelC3E2", "32"}, {"LabelSC5E1", "51"},
        {"LQI11", ""},        {"Label", ""},     {"SC9", ""},         {"CXEY", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A point needs "C" or "SC" and "E", each followed by a digit, optionally after "Label";
        // the result is the channel digit followed by the nozzle digit. Names such as "SC9" or
        // "CXEY" give none.
        const auto point = PontoDoNomeDiagnostico(c.name);
        if (*c.point == '\0') {
            EXPECT_FALSE(point);
        } else {
            ASSERT_TRUE(point);
            EXPECT_EQ(QString(point->canal) + point->bico, c.point);
        }
    }
}

TEST(MainWindowDiagnosticsMenuTest, UnconfiguringAPumpSendsItsChannelAndNozzle)
{
    MainWindowFixture f;
    f.Show();
    f.form.ApplyAccessLevel(6, 3.2);
    QMenu* opened = nullptr;
    // Records which menu the click opens instead of showing it.
    f.form.Diagnostico().popupMenu = [&](QMenu& menu, QPoint) { opened = &menu; };
    // The name of LabelSC entry 9 (4 × 2 + 1) chooses the point, so the click must open popup1.
    f.form.Diagnostico().C1E1Click(f.form.Diagnostico().LabelSC[4 * 2 + 1]->objectName(), {});
    EXPECT_EQ(opened, f.form.Diagnostico().popup1);
    f.form.Diagnostico().Desabilita1Click();
    ASSERT_EQ(f.link->configuracoes.size(), 1u);
    // Unconfiguring sends exactly one five-field configuration, checked field by field.
    EXPECT_EQ(f.link->configuracoes[0], (std::vector<std::string>{"W", "03", "3A", "02", "00"}));
}

}  // namespace
}  // namespace dvq::ui
