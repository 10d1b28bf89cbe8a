/*
 * Tests the cards page, its card editor, and a card read in the full main window. The page tests
 * build a CardsPage on a manual clock. Their file-choice callback returns whatever the fixture's
 * `arquivo` holds, so each test steers the next save or open dialog by assigning that string.
 * Messages shown to the user are collected by AnsweringDialog and checked by count and text. The
 * window test needs the controller simulator and is skipped without it.
 */
#include "pages/cards_page.h"

#include "card_editor.h"

#include "connecting_dialog.h"
#include "debug_window.h"
#include "file_dialog_hands.h"
#include "grid_lines.h"
#include "main_window.h"
#include "message_dialog.h"
#include "pages/events_page.h"
#include "pages/history_page.h"
#include "pages/page_parts.h"
#include "progress_dialog.h"
#include "qstring_printer.h"
#include "thread_lan_control.h"
#include "ui_test_support.h"

#include "simulator.h"

#include "dvq/files/log_files.h"
#include "dvq/transport/link_trace.h"
#include "platform/clock/clock.h"
#include "platform/vcl/message_box.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <chrono>

namespace dvq::ui {
namespace {

using dvq::protocol::CartaoDaLinha;
using testing::AnsweringDialog;

class CardsPageTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so progresso, dialog and arquivo already exist when
    // page takes them.
    CardsPageTest()
        : progresso(clock),
          page(CardsEnvironment{progresso, dialog, [] { return nullptr; }, {},
                                [this](const EscolhaArquivo&) { return QString::fromStdString(arquivo); }})
    {
        page.InicializaGrids();
    }

    platform::ManualClock clock;
    AnsweringDialog dialog;
    TForm5 progresso;
    std::string arquivo;
    CardsPage page;
};

TEST_F(CardsPageTest, AnExportedListImportsBackPendingAndABadLineIsNamed)
{
    testing_support::TempDir dir;
    page.AdicionaCartao(CartaoDaLinha("000000;0000000011112222;21;;;;;"));
    page.AdicionaCartao(CartaoDaLinha("000003;00000000AAAABBBB;67;08:00;12:00;13:00;18:00;"));
    arquivo = dir.file("cartoes.log");
    page.Button27Click();
    EXPECT_TRUE(dialog.texts.empty());
    // A second export to the same name must add exactly one message and leave the file as the
    // first export wrote it.
    page.Button27Click();
    ASSERT_EQ(dialog.texts.size(), 1u) << "an existing file is not written over";

    // "Limpa tabela" empties the list, not the memory: the count stays as
    // the controller told it.
    page.SetCartoesNaMemoria("000003");
    // Button3 is "Limpa tabela". It empties the list but must leave the memory count label as
    // SetCartoesNaMemoria set it.
    page.Button3Click();
    EXPECT_EQ(page.labelCardMem->text(), "000003");
    const auto lidas = dvq::files::LeLinhas(arquivo);
    ASSERT_TRUE(lidas.ok());
    std::vector<std::string> linhas = *lidas;
    // Inserting at index 1 makes the bad line the file's second line. Its 17-character code is
    // what the import must name as "Linha 2".
    linhas.insert(linhas.begin() + 1, "0000000011112222X;21;;;;;");
    const std::string comRuim = dir.file("ruim.log");
    ASSERT_TRUE(dvq::files::SalvaLinhas(comRuim, linhas).ok());
    arquivo = comRuim;
    page.Button31Click();
    ASSERT_EQ(dialog.texts.size(), 2u);
    EXPECT_TRUE(dialog.texts[1].contains("Linha 2"));
    // The first card was exported with position "000000" but comes back pending ("-----"). The bad
    // line is skipped, so the second good line becomes row 2 and row 3 stays empty.
    EXPECT_EQ(page.Cartao(1).posicao, "-----");
    EXPECT_EQ(page.Cartao(1).codigo, "0000000011112222");
    EXPECT_EQ(page.Cartao(2).codigo, "00000000AAAABBBB");
    EXPECT_TRUE(page.Cartao(2).apenasTurnos);
    EXPECT_EQ(page.Cartao(2).horarios[1], "12:00");
    EXPECT_TRUE(page.Cartao(3).posicao.empty());

    // A file in a folder that does not exist cannot be created, so the export reports a write
    // failure as the third message.
    arquivo = dir.file("sem-pasta/c.log");
    page.Button27Click();
    ASSERT_EQ(dialog.texts.size(), 3u);
    EXPECT_TRUE(dialog.texts[2].startsWith(QString::fromUtf8("Não foi possível gravar")));
}

// Through the real save dialog: a name that exists is refused by the page
// alone, without the dialog first asking whether to replace it.
TEST(CardsPageExport, AnExistingCardLogIsRefusedWithoutFirstOfferingToReplaceIt)
{
    platform::ManualClock clock;
    AnsweringDialog dialog;
    TForm5 progresso(clock);
    CardsPage page(CardsEnvironment{progresso, dialog, [] { return nullptr; }, {}, {}});
    page.InicializaGrids();
    page.AdicionaCartao(CartaoDaLinha("-----;00000000AAAABBBB;27;;;;;"));
    testing_support::TempDir dir;
    const std::string existente = dir.file("cartoes.log");
    testing_support::writeFile(existente, "antes\r\n");
    // The user types the name in the save dialog and presses Enter; a
    // question that comes after it is noted and answered "No".
    const auto escolha =
        testing::EscolheNoDialogo(QString::fromStdString(existente), [&] { page.Button27Click(); });
    // The streamed message is evaluated only when the expectation fails, that is, when perguntas
    // is not empty.
    EXPECT_TRUE(escolha.perguntas.empty()) << escolha.perguntas.front().toStdString();
    ASSERT_EQ(dialog.texts.size(), 1u);
    EXPECT_EQ(dialog.texts[0], QString::fromUtf8("Arquivo já existe, por favor, crie um arquivo novo."));
    // The file keeps its earlier content, so the refusal came before any write.
    EXPECT_EQ(testing_support::readFile(existente), "antes\r\n");
}

TEST_F(CardsPageTest, AnXmlNameExportsTheListAsAWorkbookAndAFailureSaysSo)
{
    testing_support::TempDir dir;
    page.AdicionaCartao(CartaoDaLinha("000000;0000000011112222;21;;;;;"));
    page.AdicionaCartao(CartaoDaLinha("000003;00000000AAAABBBB;67;08:00;12:00;13:00;18:00;"));
    arquivo = dir.file("cartoes.xml");
    page.Button27Click();
    EXPECT_TRUE(dialog.texts.empty());
    const auto linhas = dvq::files::LeLinhas(arquivo);
    ASSERT_TRUE(linhas.ok());
    // The workbook is checked by whole lines, so indentation and attribute order are part of what
    // is expected.
    const auto tem = [&](const std::string& procurada) {
        return std::find(linhas->begin(), linhas->end(), procurada) != linhas->end();
    };
    EXPECT_TRUE(tem("  <Table ss:ExpandedColumnCount=\"13\" ss:ExpandedRowCount=\"4\" x:FullColumns=\"1\" x:FullRows=\"1\">"));
    EXPECT_TRUE(tem("     <Cell ss:StyleID=\"s24\"><Data ss:Type=\"String\">00000000AAAABBBB</Data></Cell>"));
    EXPECT_TRUE(tem("<Worksheet ss:Name=\"Cartões\">"));

    // With an XML name, a file that cannot be created gives "Erro ao criar arquivo." instead of
    // the text-export message.
    arquivo = dir.file("sem-pasta/c.xml");
    page.Button27Click();
    ASSERT_EQ(dialog.texts.size(), 1u);
    EXPECT_TRUE(dialog.texts[0].startsWith("Erro ao criar arquivo.")) << dialog.texts[0].toStdString();
}

TEST_F(CardsPageTest, DeletingAPendingRowMovesTheRowsBelowItUp)
{
    for (const char* linha : {"-----;0000000000000001;21;;;;;", "-----;0000000000000002;27;;;;;",
                              "-----;0000000000000003;67;01:00;02:00;03:00;04:00;"})
        page.AdicionaCartao(CartaoDaLinha(linha));
    // Answers "Yes" to the delete confirmation.
    dialog.answer = platform::vcl::mrYes;
    page.StringGrid3SelectCell(2);
    page.btDelCardClick();
    // Deleting row 2 moves row 3 up, times included, and leaves row 3 empty.
    EXPECT_EQ(page.Cartao(2).codigo, "0000000000000003");
    EXPECT_EQ(page.Cartao(2).horarios[0], "01:00");
    EXPECT_TRUE(page.Cartao(3).posicao.empty());
    page.StringGrid3SelectCell(2);
    page.btDelCardClick();
    // The second delete removes the last pending row below row 1, so row 2 is empty and row 1 is
    // untouched.
    EXPECT_TRUE(page.Cartao(2).posicao.empty());
    EXPECT_EQ(page.Cartao(1).codigo, "0000000000000001");
}

TEST_F(CardsPageTest, TheEditorRefusesAShortCodeAndAltersAPendingRowInTheList)
{
    TForm3& editor = page.Editor();
    const std::string zero = "00:00";
    editor.AbreCartao(false, 1, false, false, false, {zero, zero, zero, zero}, "", "");
    // Each refusal names what is wrong.
    struct Caso {
        const char* codigo;
        int tipo;
        const char* mensagem;
    };
    // The cases are a code one character short, a 16-character code containing a non-hexadecimal
    // "G", and a valid code with no type selected (index -1).
    const Caso casos[] = {
        {"00000000AAAABBB", 6, "Código do cartão deve possuir 16 caracteres!"},
        {"00000000AAAABBBG", 6, "Código do cartão deve possuir 16 caracteres!"},
        {"00000000AAAABBBB", -1, "Selecione o tipo do cartão!"},
    };
    for (const Caso& caso : casos) {
        // Each case must produce exactly one message, so the list is cleared before every click.
        dialog.texts.clear();
        editor.ComboBox2->setEditText(caso.codigo);
        editor.ComboBox9->setCurrentIndex(caso.tipo);
        editor.Button1Click();
        ASSERT_EQ(dialog.texts.size(), 1u) << caso.codigo;
        EXPECT_EQ(dialog.texts[0], QString::fromUtf8(caso.mensagem)) << caso.codigo;
    }
    dialog.texts.clear();

    page.AdicionaCartao(CartaoDaLinha("-----;00000000AAAABBBB;27;;;;;"));
    // Editing a pending row: the row's type selects index 6, and the code field is locked.
    editor.AbreCartao(true, 1, true, false, false, page.Cartao(1).horarios, page.Cartao(1).tipo, "00000000AAAABBBB");
    EXPECT_EQ(editor.ComboBox9->currentIndex(), 6);
    EXPECT_FALSE(editor.ComboBox2->isEnabled());
    editor.CheckBox3->click();
    EXPECT_TRUE(editor.painelHorarios->isVisibleTo(&editor));
    EXPECT_FALSE(editor.CheckBox2->isEnabled());
    // Stepping hour 0 down by one gives 23, not a stop at 0.
    editor.horas[0]->stepBy(-1);
    EXPECT_EQ(editor.horas[0]->value(), 23) << "the hours wrap round";
    editor.Button1Click();
    const auto cartao = page.Cartao(1);
    // Saving the edit keeps the row pending and writes the new first time, "23:00". The last time
    // keeps its "00:00".
    EXPECT_EQ(cartao.posicao, "-----");
    EXPECT_TRUE(cartao.liberaBomba && cartao.apenasTurnos && !cartao.lavagem);
    EXPECT_EQ(cartao.horarios[0], "23:00");
    EXPECT_EQ(cartao.horarios[3], "00:00");
    EXPECT_TRUE(dialog.texts.empty());

    // Type 2 checks the wash machine by itself and shows its times.
    editor.ComboBox9->setCurrentIndex(1);
    EXPECT_TRUE(editor.CheckBox2->isChecked());
    EXPECT_FALSE(editor.CheckBox1->isEnabled());
    EXPECT_TRUE(editor.painelHorarios->isVisibleTo(&editor));
}

// A tag stored by itself from the tag reader is reported stored only when it
// went out; with no way to the card memory (no link, or refused) it did not.
TEST_F(CardsPageTest, ATagTheEditorCouldNotStoreIsNotReportedStored)
{
    TForm3& editor = page.Editor();
    editor.show();
    editor.CheckRXUDirect->setChecked(true);
    // The page was built with no link to reach, so a direct store of a valid code must report
    // failure.
    EXPECT_FALSE(editor.GravaRXU("00000000AAAABBBB"));
    editor.hide();
}

// The main window against an older firmware's card memory on the simulator:
// the link thread keeps the system's time, the window a clock that stands
// still, so that only the number of rows decides when the list takes them.
class CardReadInTheWindow : public ::testing::Test {
protected:
    // The number of card slots the link thread reads. The simulator's cards sit at slots 0, 290
    // and 599, the first, a middle and the last.
    static constexpr int kSlots = 600;

    void SetUp() override
    {
        // Skips the whole fixture where the simulator cannot run, and skips before any window is
        // built.
        if (!dvq::link::testing::Simulator::Available())
            GTEST_SKIP() << "the controller simulator is not in this tree";
        simulator = std::make_unique<dvq::link::testing::Simulator>(
            R"({"identity": {"type": 6, "firmware": "1.9"}, "cards": [
                {"slot": 0, "code": "0000000011112222", "flags": "2", "type": "1"},
                {"slot": 290, "code": "00000000AAAABBBB", "flags": "6", "type": "7", "shifts": "0800120013001800"},
                {"slot": 599, "code": "00000000CCCCDDDD", "flags": "2", "type": "4"}]})",
            false);
        ASSERT_TRUE(simulator->ok()) << simulator->error();
        // The window keeps the manual clock while the link thread gets the system clock. Only row
        // counts, never elapsed window time, can trigger a batch.
        form = std::make_unique<TForm1>(
            MainWindowEnvironment{clock, trace, dialog, debug, progresso, conectando, 1.31,
                                  [this](TForm1& window) {
                                      return std::make_unique<ThreadLanControl>(
                                          window,
                                          JanelasLeitura{window.Historico(), window.Eventos(), &window.Cartoes()},
                                          trace, platform::SystemClock::Instance(), simulator->port(), kSlots);
                                  },
                                  [] {}},
            kTecnico);
        form->resize(900, 700);
        form->show();
        // Each poll pumps the event loop, so the link's replies reach the window while the test
        // waits.
        const auto servindo = [](auto cond) {
            return testing_support::waitFor([&] {
                QCoreApplication::processEvents();
                return cond();
            });
        };
        ASSERT_TRUE(servindo([&] { return form->StatusPanel(kPainelLink) == "Off Line"; }));
        form->editIP->setText("127.0.0.1");
        form->Button7->click();
        // A non-empty firmware serial label means the controller has been identified over TCP. On
        // failure, the simulator log explains why.
        ASSERT_TRUE(servindo([&] { return !form->DisplayFirmSerial->text().isEmpty(); })) << simulator->Log();
        form->PageControl1->setCurrentIndex(kPaginaCartoes);
        form->SetButtons(true);
    }

    void TearDown() override
    {
        // The window is closed before it is destroyed, which runs its close handling while the
        // link is still up.
        if (form)
            form->close();
        form.reset();
    }

    platform::ManualClock clock;
    dvq::link::LinkTrace trace{platform::SystemClock::Instance()};
    testing::AnsweringDialog dialog;
    TfrmDebug debug;
    TForm5 progresso{clock};
    TForm6 conectando{clock};
    std::unique_ptr<dvq::link::testing::Simulator> simulator;
    std::unique_ptr<TForm1> form;
};

// A read over TCP hands the list hundreds of slots a second. Each change of
// the list is a change the view lays out and paints and that a screen reader
// is told of (and, for the selection, keeps track of for as long as the list
// lives): the list takes the slots in batches, and ends as the slots one by
// one would have left it.
TEST_F(CardReadInTheWindow, TheListTakesTheSlotsInBatchesAndEndsAsSlotBySlot)
{
    CardsPage& cartoes = form->Cartoes();
    platform::vcl::TStringGrid& grade = *cartoes.StringGrid3;
    int mudancas = 0;
    int selecoes = 0;
    // Inserted rows and changed cells are counted together as changes of the list. Moves of the
    // current cell are counted on their own.
    QObject::connect(grade.model(), &QAbstractItemModel::rowsInserted, [&] { ++mudancas; });
    QObject::connect(grade.model(), &QAbstractItemModel::dataChanged, [&] { ++mudancas; });
    QObject::connect(grade.selectionModel(), &QItemSelectionModel::currentChanged, [&] { ++selecoes; });

    // Button22 starts the card read. The click returns only after the read has ended.
    cartoes.Button22->click();

    EXPECT_FALSE(progresso.isVisible());
    // 600 slots added one by one would give hundreds of changes. Batching must keep both counts
    // below 60.
    EXPECT_LT(mudancas, kSlots / 10) << "changes of the list for " << kSlots << " slots";
    EXPECT_LT(selecoes, kSlots / 10) << "selections for " << kSlots << " slots";

    // The same rows, selection and scrolling as the slots added one by one.
    std::unique_ptr<platform::vcl::TStringGrid> umAUm(NovaGrade(nullptr, "umAUm"));
    umAUm->resize(grade.size());
    QStringList titulos;
    for (int coluna = 0; coluna < grade.ColCount(); ++coluna)
        titulos << grade.Cells(coluna, 0);
    Titulos(*umAUm, titulos);
    LimpaGrade(*umAUm);
    // GridTag before each AdicionaLinha is the row the new slot lands in. This rebuilds, row by
    // row, what slot-by-slot adding would produce.
    for (int slot = 0; slot < kSlots; ++slot) {
        const int linha = GridTag(*umAUm);
        AdicionaLinha(grade.Cells(0, slot + 1) + ";", *umAUm);
        for (int coluna = 0; coluna < grade.ColCount(); ++coluna)
            umAUm->SetCell(coluna, linha, grade.Cells(coluna, slot + 1));
    }
    EXPECT_EQ(grade.RowCount(), umAUm->RowCount());
    EXPECT_EQ(grade.currentRow(), umAUm->currentRow());
    EXPECT_EQ(grade.currentRow(), kSlots);
    EXPECT_EQ(grade.TopRow(), umAUm->TopRow());
    // One header row plus 600 slots, so the next free row is 601.
    EXPECT_EQ(GridTag(grade), kSlots + 1);
    for (int slot = 0; slot < kSlots; ++slot)
        ASSERT_EQ(grade.Cells(0, slot + 1), QString("%1").arg(slot, 6, 10, QChar('0'))) << slot;
    EXPECT_EQ(cartoes.Cartao(1).codigo, "0000000011112222");
    // Row 291 holds slot 290 because row 1 is slot 0.
    EXPECT_EQ(cartoes.Cartao(291).codigo, "00000000AAAABBBB");
    EXPECT_EQ(cartoes.Cartao(291).horarios[3], "18:00");
    EXPECT_EQ(cartoes.Cartao(600).tipo, "4 - Cliente Nível 1");
    // An empty slot still fills its row, with an all-zero code.
    EXPECT_EQ(cartoes.Cartao(2).codigo, "0000000000000000");
    EXPECT_TRUE(cartoes.Cartao(601).posicao.empty());
    EXPECT_TRUE(dialog.texts.empty());
}

}  // namespace
}  // namespace dvq::ui
