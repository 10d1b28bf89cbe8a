/*
 * Tests the history and events pages against a fake reading control, a progress dialog on a manual
 * clock, a dialog that answers with a set value and lambdas for the serial number, the button
 * states and the file choice. Records come from Registro and RegistroEm, which wrap the varying
 * fields in fixed text and add the check with AdicionaCheck. The tests feed records through
 * FormatLR or through log files and check the main grid, the nozzle tabs, the errors list and the
 * memo. They also check that saving, loading and XML export give back the same data, including as
 * a spreadsheet program reads it.
 */
#include "pages/events_page.h"
#include "pages/history_page.h"

#include "grid_lines.h"
#include "link_control.h"
#include "log_loader_dialog.h"
#include "progress_dialog.h"
#include "qstring_printer.h"
#include "ui_test_support.h"

#include "dvq/files/log_files.h"
#include "dvq/protocol/frame.h"
#include "platform/vcl/message_box.h"
#include "testing/command_output.h"
#include "testing/scoped_env.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace dvq::ui {
namespace {

using testing::AnsweringDialog;

// The reads as the pages ask for them; onStart stands for the link thread.
struct FakeReadings : ReadingControl {
    // Each call as text, with its count for event reads, so a test can compare the whole sequence.
    std::vector<std::string> calls;
    // Runs inside StartReadHistorico and StartReadEvents. The tests use it to queue work on the
    // event loop that feeds records or closes the progress dialog.
    std::function<void()> onStart;

    void StartReadHistorico() override
    {
        calls.push_back("StartReadHistorico");
        if (onStart)
            onStart();
    }
    void StopReadHistorico() override { calls.push_back("StopReadHistorico"); }
    // Reports no interrupted history read.
    std::optional<long> HistoricoInterrompido() const override { return std::nullopt; }
    void SetEraseMemAb() override { calls.push_back("SetEraseMemAb"); }
    bool StartReadEvents(int count) override
    {
        calls.push_back("StartReadEvents " + std::to_string(count));
        if (onStart)
            onStart();
        // The read is always accepted, so the page goes on to wait for it.
        return true;
    }
    void StopReadEvents() override { calls.push_back("StopReadEvents"); }
};

// A stored record of nozzle bico with its address, volume and totaliser.
std::string Registro(const char* bico, const char* endereco, const char* volume, const char* totalizador)
{
    // Fixed text surrounds the nozzle, address, volume and totaliser fields, and AdicionaCheck
    // finishes the string so that FormatLR takes it.
    return dvq::protocol::AdicionaCheck(std::string("001234") + volume + "21993A00B4" + bico + "14093012" +
                                        endereco + totalizador + "00");
}

class HistoryPageTest : public ::testing::Test {
protected:
    HistoryPageTest()
        : page(HistoryEnvironment{clock, progresso, dialog, [this] { return &leituras; },
                                  [] { return QString("G - 00031415"); },
                                  [this](bool enabled) { botoes.push_back(enabled); },
                                  [this](const EscolhaArquivo& escolha) {
                                      // Each request is kept, so tests can see whether the page
                                      // asked to open or to save; the answer is whatever escolhido
                                      // holds at that moment.
                                      escolhas.push_back(escolha);
                                      return escolhido;
                                  }})
    {
        page.resize(1000, 600);
        page.show();
        // The grids must exist before any record comes in.
        page.InicializaGrids();
    }

    QStringList Memo() const { return page.Memo2->toPlainText().split('\n'); }

    platform::ManualClock clock;
    TForm5 progresso{clock};
    AnsweringDialog dialog;
    FakeReadings leituras;
    std::vector<bool> botoes;
    std::vector<EscolhaArquivo> escolhas;
    QString escolhido;
    // Declared last, so it is built after everything its environment refers to and destroyed
    // before those members.
    HistoryPage page;
};

TEST_F(HistoryPageTest, RecordsFillTheGridTheirNozzlePagesAndTheErrorsList)
{
    // Record n lands on grid row n + 1. Nozzle 04's totaliser of 8,67 against its last 5,67 plus
    // 1,00 marks record 2 DIF-S1. The all-zero record gets EMP-AB and "FF". HistoricoErroRX gives
    // ERR-RX. Nozzle "E4" gives STRING.
    page.FormatLR(0, Registro("04", "0000", "000567", "0000000567"));
    page.FormatLR(1, Registro("05", "0001", "000100", "0000000100"));
    page.FormatLR(2, Registro("04", "0002", "000100", "0000000867"));   // 2,00 more than 5,67 + 1,00
    page.FormatLR(3, "(" + std::string(50, '0') + ")");
    page.HistoricoErroRX("", 4);
    page.FormatLR(5, Registro("E4", "0005", "000100", "0000000100"));

    const auto& g = *page.StringGrid2;
    EXPECT_EQ(g.Cells(0, 1), "0000");
    EXPECT_EQ(g.Cells(11, 3), "DIF-S1");
    EXPECT_EQ(g.Cells(7, 3), "5,67") << "the nozzle's previous totaliser";
    EXPECT_EQ(g.Cells(1, 4), "FF");
    EXPECT_EQ(g.Cells(11, 4), "EMP-AB");
    EXPECT_EQ(g.Cells(11, 5), "ERR-RX");
    EXPECT_EQ(g.Cells(11, 6), "STRING");
    EXPECT_EQ(GridTag(g), 7);

    // Two fixed tabs plus one per nozzle in the order the nozzles first appear.
    // GradesHistorico()[1] is nozzle 04's grid and holds only its own records.
    ASSERT_EQ(page.PageControl2->count(), 4);
    EXPECT_EQ(page.PageControl2->tabText(2), "Bico 04");
    EXPECT_EQ(page.PageControl2->tabText(3), "Bico 05");
    const auto& bico04 = *page.GradesHistorico()[1].grade;
    EXPECT_EQ(bico04.objectName(), "SG1");
    EXPECT_EQ(bico04.Cells(0, 1), "0000");
    EXPECT_EQ(bico04.Cells(0, 2), "0002");
    EXPECT_EQ(bico04.Cells(0, 3), "");

    // Every record that is not a plain fuelling is listed, the empty one
    // and the one that never came too.
    const auto& erros = *page.StringGrid5;
    const std::pair<const char*, const char*> listados[] = {
        {"0002", "DIF-S1"}, {"0003", "EMP-AB"}, {"0004", "ERR-RX"}, {"0005", "STRING"}};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(erros.Cells(0, row + 1), listados[row].first) << row;
        EXPECT_EQ(erros.Cells(1, row + 1), listados[row].second) << row;
    }
    EXPECT_EQ(Memo().size(), 5) << "the record that did not come has no text line";

    // Row 1 of the errors list is record 0002, so selecting it moves the main grid to row 3.
    page.StringGrid5SelectCell(1);
    EXPECT_EQ(page.StringGrid2->currentRow(), 3);

    // Clearing removes the nozzle tabs and grids and empties the memo. The next record of nozzle
    // 04 then shows 0 as its previous totaliser, so per-nozzle totals start again.
    page.LimpaHistorico();
    EXPECT_EQ(page.PageControl2->count(), 2);
    EXPECT_EQ(page.GradesHistorico().size(), 1u);
    EXPECT_EQ(page.StringGrid2->Cells(0, 1), "");
    EXPECT_TRUE(page.Memo2->toPlainText().isEmpty());
    page.FormatLR(7, Registro("04", "0007", "000100", "0000000100"));
    EXPECT_EQ(page.StringGrid2->Cells(7, 1), "0") << "a new read starts the nozzle again";
}

TEST_F(HistoryPageTest, AReadStoppedHalfWayKeepsWhatWasReadAndEndsWithTheSerialNumber)
{
    leituras.onStart = [this] {
        // Queued so that it runs from the event loop after the read has started. It feeds three
        // records and then presses the progress dialog's Button29, which ends the read early.
        QTimer::singleShot(0, &progresso, [this] {
            for (long n = 0; n < 3; ++n)
                page.FormatLR(n, Registro("04", ("000" + std::to_string(n)).c_str(), "000100",
                                          ("00000001" + std::to_string(n) + "0").c_str()));
            progresso.Button29Click();
        });
    };
    page.Button26Click();
    EXPECT_EQ(leituras.calls, (std::vector<std::string>{"StartReadHistorico", "StopReadHistorico"}));
    EXPECT_EQ(page.StringGrid2->Cells(0, 3), "0002");
    EXPECT_EQ(page.StringGrid2->Cells(0, 4), "");
    const QStringList memo = Memo();
    // Three record lines, the separator and the serial number that the environment supplies.
    ASSERT_EQ(memo.size(), 5);
    EXPECT_EQ(memo[3], "--------------------------------------------------------");
    EXPECT_EQ(memo[4], "Número de Série : G - 00031415");
}

TEST_F(HistoryPageTest, ASavedLogLoadsBackIntoTheGridsAndSavesToTheSameBytes)
{
    testing_support::TempDir dir;
    const std::string r1 = Registro("04", "0001", "000567", "0000000567");
    // The log is in CRLF lines with Latin-1 accents. Saving must write these bytes back unchanged,
    // header and footer included.
    const std::string bytes =
        "---------------------------------------------------------------------------------\r\n"
        "[00] (0000000000000000000000000000000000)\r\n"
        "[0001] " + r1 + "\r\n"
        "[0002] (" + std::string(50, '0') + ")\r\n"
        "--------------------------------------------------------\r\n"
        "N\xFAmero de S\xE9rie : G - 00031415\r\n";
    const std::string original = dir.file("historico.log");
    testing_support::writeFile(original, bytes);

    escolhido = QString::fromStdString(original);
    page.Button28Click();
    ASSERT_EQ(escolhas.size(), 1u);
    // Button28 asks for a file to open; Button29 asks for one to save.
    EXPECT_FALSE(escolhas[0].salvar);
    EXPECT_EQ(page.StringGrid2->Cells(0, 1), "0001");
    EXPECT_EQ(page.StringGrid2->Cells(11, 2), "EMP-AB");
    EXPECT_EQ(page.PageControl2->tabText(2), "Bico 04");
    EXPECT_EQ(Memo().size(), 6);

    const std::string copia = dir.file("copia.log");
    escolhido = QString::fromStdString(copia);
    page.Button29Click();
    EXPECT_TRUE(escolhas[1].salvar);
    EXPECT_EQ(testing_support::readFile(copia), bytes);
    EXPECT_TRUE(dialog.texts.empty());

    // A path in a folder that does not exist makes the save fail with one message and no
    // exception.
    escolhido = QString::fromStdString(dir.file("falta/copia.log"));
    page.Button29Click();
    ASSERT_EQ(dialog.texts.size(), 1u);
    EXPECT_TRUE(dialog.texts[0].startsWith("Não foi possível gravar o arquivo")) << dialog.texts[0].toStdString();
}

TEST_F(HistoryPageTest, TheXmlFilterAndExportButtonWriteOneSheetPerGrid)
{
    testing_support::TempDir dir;
    const std::string log = dir.file("historico.log");
    testing_support::writeFile(log, "[0001] " + Registro("04", "0001", "000567", "0000000567") + "\r\n");
    escolhido = QString::fromStdString(log);
    page.Button28Click();

    for (const auto& [botao, nome] : {std::pair{&HistoryPage::Button29Click, "salvo.xml"},
                                      std::pair{&HistoryPage::Button9Click, "exportado.xml"}}) {
        const std::string path = dir.file(nome);
        escolhido = QString::fromStdString(path);
        (page.*botao)();
        const auto linhas = dvq::files::LeLinhas(path);
        ASSERT_TRUE(linhas.ok()) << nome;
        const auto tem = [&](const std::string& procurada) {
            return std::find(linhas->begin(), linhas->end(), procurada) != linhas->end();
        };
        EXPECT_TRUE(tem("<Worksheet ss:Name=\"Todos\">")) << nome;
        EXPECT_TRUE(tem("<Worksheet ss:Name=\"Bico 04\">")) << nome;
        EXPECT_TRUE(tem("    <Cell ss:StyleID=\"s22\"><Data ss:Type=\"Number\">0001</Data></Cell>")) << nome;
    }
    EXPECT_TRUE(dialog.texts.empty());

    escolhido = QString::fromStdString(dir.file("falta/h.xml"));
    page.Button9Click();
    ASSERT_EQ(dialog.texts.size(), 1u);
    EXPECT_TRUE(dialog.texts[0].startsWith("Erro ao criar arquivo.")) << dialog.texts[0].toStdString();
}

// A record of nozzle bico at day/hour/minute/month, volume as in Registro.
std::string RegistroEm(const char* bico, const char* endereco, const char* quando, const char* totalizador)
{
    // Like Registro, but quando takes the place of Registro's fixed time field, and the volume is
    // fixed.
    return dvq::protocol::AdicionaCheck(std::string("001234000567") + "21993A00B4" + bico + quando + endereco +
                                        totalizador + "00");
}

// Splits a CSV line on commas outside double quotes and drops the quote characters. For example,
// "a,b",c gives the fields a,b and c. An empty line gives one empty field.
std::vector<std::string> CamposCsv(const std::string& linha)
{
    std::vector<std::string> campos(1);
    bool aspas = false;
    for (char c : linha) {
        if (c == '"')
            aspas = !aspas;
        else if (c == ',' && !aspas)
            campos.emplace_back();
        else
            campos.back() += c;
    }
    return campos;
}

// The exported workbook as a spreadsheet program reads it: the records of the
// ring in memory order with an erased stretch between older and newer
// fuellings, a record with hour 24 and one with minute 60; every record is in
// the "Todos" sheet and each value stands under the title the grid gives it.
TEST_F(HistoryPageTest, CalcReadsEveryRecordWithEachValueUnderItsOwnTitle)
{
    if (testing_support::CommandOutput("command -v soffice").empty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/setup.sh installs it)";
    testing_support::TempDir dir;
    // Two all-F records stand for the erased stretch at addresses 0002 and 0003.
    const std::string vazio = "(" + std::string(50, 'F') + ")";
    const std::vector<std::string> registros = {
        Registro("04", "0000", "000567", "0000000567"),
        Registro("05", "0001", "000100", "0000000100"),
        vazio,
        vazio,
        RegistroEm("04", "0004", "14243012", "0000000667"),   // hour 24
        RegistroEm("04", "0005", "14096012", "0000000667"),   // minute 60
        Registro("04", "0006", "000100", "0000000667"),
    };
    std::string log;
    for (std::size_t n = 0; n < registros.size(); ++n)
        log += "[000" + std::to_string(n) + "] " + registros[n] + "\r\n";
    testing_support::writeFile(dir.file("historico.log"), log);
    escolhido = QString::fromStdString(dir.file("historico.log"));
    page.Button28Click();
    const auto& g = *page.StringGrid2;
    // An hour of 24 or a minute of 60 makes the page mark the record STRING and list it in the
    // errors list.
    ASSERT_EQ(g.Cells(0, 7), "0006");
    ASSERT_EQ(g.Cells(11, 5), "STRING");
    ASSERT_EQ(g.Cells(11, 6), "STRING");
    QStringList erros;
    for (int row = 1; !page.StringGrid5->Cells(0, row).isEmpty(); ++row)
        erros << page.StringGrid5->Cells(0, row) + ";" + page.StringGrid5->Cells(1, row);
    EXPECT_TRUE(erros.contains("0004;STRING") && erros.contains("0005;STRING")) << erros.join(' ').toStdString();

    escolhido = QString::fromStdString(dir.file("h.xml"));
    page.Button9Click();
    ASSERT_TRUE(dialog.texts.empty()) << dialog.texts[0].toStdString();
    ASSERT_FALSE(testing_support::CommandOutput(
                     "cd '" + dir.path() + "' && soffice -env:UserInstallation=file://" + dir.file("perfil") +
                     " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,"
                     "false,false,-1' --outdir '" + dir.path() + "' h.xml 2>&1")
                     .empty());
    std::istringstream csv(testing_support::readFile(dir.file("h-Todos.csv")));
    std::vector<std::vector<std::string>> linhas;
    for (std::string linha; std::getline(csv, linha);)
        linhas.push_back(CamposCsv(linha));
    // Two lines come before the records, and the second holds the column titles, so record n is on
    // line n + 2.
    ASSERT_EQ(linhas.size(), 2u + registros.size()) << testing_support::readFile(dir.file("h-Todos.csv"));

    // The sheet's titles against the grid's own for the same values.
    const std::pair<const char*, QString> titulos[] = {{"Volume", "Volume"},         {"Valor", "Total R$"},
                                                      {"Unit.", "P.U."},            {"Enc.Atual", "Enc.Atual"},
                                                      {"Enc.Anterior", "Enc.Anterior"}, {"Tempo", "Tempo"}};
    const auto numero = [](std::string texto) {
        // The grid writes decimal commas, so "5,67" becomes 5.67 before parsing.
        std::replace(texto.begin(), texto.end(), ',', '.');
        return std::stod(texto);
    };
    for (std::size_t n = 0; n < registros.size(); ++n) {
        SCOPED_TRACE(n);
        const int row = static_cast<int>(n) + 1;
        const auto& celulas = linhas[n + 2];
        EXPECT_EQ(std::stoi(celulas[0]), std::stoi(g.Cells(0, row).toStdString()));
        EXPECT_EQ(celulas[11], g.Cells(11, row).toStdString());
        // Marked records are only checked for their mark; their values are not compared.
        if (!g.Cells(11, row).isEmpty())
            continue;
        for (const auto& [titulo, daGrade] : titulos) {
            const auto coluna = std::find(linhas[1].begin(), linhas[1].end(), titulo) - linhas[1].begin();
            int colunaGrade = 0;
            while (g.Cells(colunaGrade, 0) != daGrade)
                ++colunaGrade;
            EXPECT_DOUBLE_EQ(numero(celulas[coluna]), numero(g.Cells(colunaGrade, row).toStdString())) << titulo;
        }
    }
}

TEST_F(HistoryPageTest, ALineWithoutARecordNumberStopsTheLoadAndKeepsWhatCameBefore)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("ruim.log");
    testing_support::writeFile(path, "[0001] " + Registro("04", "0001", "000567", "0000000567") +
                                         "\r\n[abcd] (x)\r\n[0002] " +
                                         Registro("04", "0002", "000567", "0000001134") + "\r\n");
    int erros = 0;
    // Counts each message box the load raises and answers OK, so the load goes on without a
    // person.
    platform::vcl::SetMessageResponder([&](const platform::vcl::MessageRequest&) {
        ++erros;
        return int(platform::vcl::mrOk);
    });
    page.Form9->SetLogFile(QString::fromStdString(path));
    page.Form9->LoadLogFile(QString::fromStdString(path));
    // Cleared so that later tests get the default responder.
    platform::vcl::SetMessageResponder({});
    EXPECT_EQ(erros, 1);
    EXPECT_EQ(page.StringGrid2->Cells(0, 1), "0001");
    // Loading stops at the "[abcd]" line: the record before it stays and the one after it never
    // loads.
    EXPECT_EQ(page.StringGrid2->Cells(0, 2), "");
}

TEST_F(HistoryPageTest, TheMemoryIsErasedOnlyOnYes)
{
    // A "No" must leave the memory alone, so no call reaches the reading control.
    dialog.answer = platform::vcl::mrNo;
    page.Button10Click();
    EXPECT_TRUE(leituras.calls.empty());
    dialog.answer = platform::vcl::mrYes;
    page.Button10Click();
    EXPECT_EQ(leituras.calls, std::vector<std::string>{"SetEraseMemAb"});
    EXPECT_EQ(dialog.texts[0], "Esse procedimento irá apagar todas os abastecimentos. Prosseguir?");
}

class EventsPageTest : public ::testing::Test {
protected:
    EventsPageTest()
        : page(EventsEnvironment{progresso, dialog, [this] { return &leituras; }, {},
                                 [this](const EscolhaArquivo&) { return escolhido; }})
    {
        page.resize(1000, 600);
        page.show();
        page.InicializaGrids();
        page.InicializaEventos();
    }

    platform::ManualClock clock;
    TForm5 progresso{clock};
    AnsweringDialog dialog;
    FakeReadings leituras;
    QString escolhido;
    EventsPage page;
};

TEST_F(EventsPageTest, ReadButtonsAskForTheirCountsAndLeaveTheReadWhenTheDialogCloses)
{
    // Closing the progress dialog from the event loop ends each read. Every button then leads to
    // StopReadEvents before the next read starts.
    leituras.onStart = [this] { QTimer::singleShot(0, &progresso, [this] { progresso.close(); }); };
    for (int i = 0; i < 5; ++i)
        page.BotoesEventos[i]->click();
    EXPECT_EQ(leituras.calls, (std::vector<std::string>{
                                  "StartReadEvents 8191", "StopReadEvents", "StartReadEvents 1000", "StopReadEvents",
                                  "StartReadEvents 500", "StopReadEvents", "StartReadEvents 100", "StopReadEvents",
                                  "StartReadEvents 50", "StopReadEvents"}));
}

TEST_F(EventsPageTest, TheEventLogSavesLoadsBackAndRefusesAnExistingFile)
{
    const std::string resposta = dvq::protocol::AdicionaCheck("E0000047024AF3B401020304053332");
    // Event fields are separated by ";" and end with the response, which carries its check.
    page.AdicionaEvento("8171;3.2;11/02/01 05:08:04;47 - Altr Preço  Bomba   ;01;02;03;04;05;" + resposta + ";");
    page.AdicionaEvento("8172;3.2;11/02/01 05:08:04;01 - DVQ Ligou PWRON     ;01;02;03;04;05;" + resposta + ";");
    testing_support::TempDir dir;
    const std::string path = dir.file("eventos.log");
    escolhido = QString::fromStdString(path);
    page.Button17Click();
    const std::string bytes = testing_support::readFile(path);
    // The file joins the fields with " - " and the five codes with commas, in Latin-1, so "ç" is
    // the byte E7.
    EXPECT_NE(bytes.find("8171 - 3.2 - 11/02/01 05:08:04 - 47 - Altr Pre\xE7o  Bomba    - 01,02,03,04,05 - ("),
              std::string::npos);

    // escolhido still names the saved file, so a second save is refused and the file is left as it
    // was.
    page.Button17Click();
    ASSERT_EQ(dialog.texts.size(), 1u);
    EXPECT_EQ(dialog.texts[0], "Arquivo já existe, por favor, crie um arquivo novo.");
    EXPECT_EQ(testing_support::readFile(path), bytes);

    // Loading the saved file gives back exactly the two events, with the name field and its spaces
    // unchanged.
    page.Button32Click();
    EXPECT_EQ(page.StringEvents->Cells(3, 1), "47 - Altr Preço  Bomba   ");
    EXPECT_EQ(page.StringEvents->Cells(0, 2), "8172");
    EXPECT_EQ(page.StringEvents->Cells(0, 3), "");
    const std::string copia = dir.file("copia.log");
    escolhido = QString::fromStdString(copia);
    // Saving what was loaded writes the same bytes, so the save and load formats match.
    page.Button17Click();
    EXPECT_EQ(testing_support::readFile(copia), bytes);
}

}  // namespace
}  // namespace dvq::ui
