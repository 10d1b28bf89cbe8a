/*
 * Tests the terminal page through its widgets against the fixture's recording link. Each test
 * picks a command kind with RadioButton, fills the fields and clicks Button1. It then reads what
 * the link recorded in comandos, a frame and a time-out per send, or reads the page's own text.
 * The report test calls the recorded relatorio callback itself, as the link would when a reply
 * arrives.
 */
#include "pages/terminal_page.h"

#include "link_control.h"
#include "main_window_fixture.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/frame.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace dvq::ui {
namespace {

using testing::MainWindowFixture;

class TerminalPageTest : public ::testing::Test, public MainWindowFixture {
protected:
    void SetUp() override
    {
        // Wrapped this way, a fatal failure inside Show stops SetUp, and gtest then skips the test
        // body instead of running it on a window that never showed.
        ASSERT_NO_FATAL_FAILURE(Show());
        form.SetButtons(true);
    }
    TerminalPage& page() { return form.Terminal(); }
};

// Every exchange of the link passes through both lists: they keep the
// newest lines and let the oldest go.
TEST_F(TerminalPageTest, TheTerminalListsKeepTheirNewestLines)
{
    // Feeding 300 lines past the limit makes both lists drop old lines. The numbers are
    // zero-padded to six digits, so i = 7 gives "(?LF000007)", and the last line kept must be
    // number linhas - 1.
    const int linhas = TerminalPage::kLinhasMaximas + 300;
    for (int i = 0; i < linhas; ++i)
        page().MostraLinha(QString("Comando : (?LF%1)").arg(i, 6, 10, QChar('0')), true);
    for (ListaDeLinhas* memo : {page().Memo1, page().terminalPermanente}) {
        EXPECT_EQ(memo->blockCount(), TerminalPage::kLinhasMaximas);
        EXPECT_EQ(memo->document()->lastBlock().text(),
                  QString("Comando : (?LF%1)").arg(linhas - 1, 6, 10, QChar('0')));
    }
}

TEST_F(TerminalPageTest, EachKindSendsItsCommandWithItsFieldsAndTimeOut)
{
    // One row per RadioButton kind: tipo is the button index, and campoDepois is what the edited
    // field must hold after the send (an empty string skips that check). quadro and tempo are the
    // frame and the time-out the link must receive.
    struct Case {
        int tipo;
        const char* entrada;   // the value, the free command, or the mode
        int bico;              // entry of the nozzle list
        const char* campoDepois;
        std::string quadro;
        std::uint32_t tempo;
    };
    // Kind 2 pads "5" to six digits and kind 4 pads "123" to eight. Kind 6 has no field and is
    // sent with 1000 ms; every other row uses 2000.
    const Case cases[] = {
        {0, "U - Preço Unitário", 0, "", protocol::ComandoTotais("04", "U"), 2000},
        {1, "w - Wireless Off", 31, "", protocol::ComandoModo("23", "w"), 2000},
        {2, "5", 1, "000005", protocol::ComandoPreset("05", "000005"), 2000},
        {3, "(&S)", 0, "(&S)", "(&S)", 2000},
        {4, "123", 2, "00000123", "(&E0600000123)", 2000},
        {5, "1500", 3, "001500", protocol::ComandoFatorMultiplicador("07", "001500"), 2000},
        {6, "", 0, "", "(&T99N3A)", 1000},
        {7, "99", 4, "99", protocol::ComandoPrecoUnitario("08", "99"), 2000},
    };
    for (const Case& c : cases) {
        page().RadioButton[c.tipo]->click();
        page().comboBicoModo->setCurrentIndex(c.bico);
        page().ComboBicoVal->setCurrentIndex(c.bico);
        // Kinds 0 and 1 take their entry from ComboModo, kind 3 from textComando, kind 6 from
        // nothing, and the rest from TextValor.
        if (c.tipo <= 1)
            page().ComboModo->setCurrentText(QString::fromUtf8(c.entrada));
        else if (c.tipo == 3)
            page().textComando->setText(c.entrada);
        else if (c.tipo != 6)
            page().TextValor->setText(c.entrada);
        // Cleared for each case, so the size check proves that one click sends exactly one
        // command.
        link->comandos.clear();
        page().Button1->click();
        ASSERT_EQ(link->comandos.size(), 1u) << c.tipo;
        EXPECT_EQ(link->comandos[0].first, c.quadro) << c.tipo;
        EXPECT_EQ(link->comandos[0].second, c.tempo) << c.tipo;
        const QLineEdit* campo = c.tipo == 3 ? page().textComando : page().TextValor;
        if (*c.campoDepois != '\0') {
            EXPECT_EQ(campo->text(), QString(c.campoDepois)) << c.tipo;
        }
    }
}

TEST_F(TerminalPageTest, TheFreeCommandIsFramedInItsFieldEachTimeChecksumIsTicked)
{
    page().RadioButton[3]->click();
    page().textComando->setText("&S");
    page().CheckBox1->setChecked(true);
    page().Button1->click();
    const std::string uma = protocol::AdicionaCheck("&S");
    EXPECT_EQ(page().textComando->text().toStdString(), uma);
    // The field now holds the framed text, so the second click frames that text again rather than
    // the typed "&S".
    page().Button1->click();
    EXPECT_EQ(link->comandos.back().first, protocol::AdicionaCheck(uma));
}

TEST_F(TerminalPageTest, TheReplyIsReportedByTheKindAndTheFieldsFollowTheKind)
{
    page().RadioButton[1]->click();
    EXPECT_EQ(page().Memo4->toPlainText(), "Preencha os campos: Bico e Modo.");
    EXPECT_EQ(page().ComboModo->count(), 9);
    EXPECT_TRUE(page().PanBicoModo->isVisibleTo(&page()));
    page().comboBicoModo->setCurrentIndex(1);
    page().Button1->click();
    ASSERT_TRUE(link->relatorio);
    // Calls the callback that the send registered, as if the controller had replied with "(M05)".
    link->relatorio(link->comandos.back().first, "(M05)");
    EXPECT_EQ(page().Memo4->toPlainText(), "Comando OK\n---------------------\nBico : 05\nModo : B");
    // The whole report is in sight, its first line too.
    form.PageControl1->setCurrentIndex(kPaginaTerminal);
    QCoreApplication::processEvents();
    // Shown on its page and laid out, the memo must fit all four report lines with no scrolling.
    EXPECT_EQ(page().Memo4->verticalScrollBar()->value(), 0);
    EXPECT_EQ(page().Memo4->verticalScrollBar()->maximum(), 0) << "no line out of sight";

    page().RadioButton[0]->click();
    EXPECT_EQ(page().ComboModo->count(), 4);
    EXPECT_EQ(page().ComboModo->currentText(), "L - Litros");
    page().RadioButton[6]->click();
    EXPECT_EQ(page().Memo4->toPlainText(), "Sem campos a serem preenchidos.");
    for (QWidget* painel : {page().PanBicoModo, page().PanBicoValor, page().PanComando})
        EXPECT_FALSE(painel->isVisibleTo(&page()));
    page().RadioButton[7]->click();
    EXPECT_EQ(page().TextValor->text(), "0000");
    EXPECT_EQ(page().TextValor->maxLength(), 4);
}

TEST_F(TerminalPageTest, ThePauseButtonPausesAfterTheLinkOpensAndThenResumes)
{
    // The caption is set by hand first; the click must then pause the terminal and turn the
    // caption to "Continuar".
    page().Button11->setText("Pausar");
    page().Button11->click();
    EXPECT_FALSE(link->terminal);
    EXPECT_EQ(page().Button11->text(), "Continuar");
    page().Button11->click();
    EXPECT_TRUE(link->terminal);
    EXPECT_EQ(page().Button11->text(), "Pausar");
    page().Memo1->appendPlainText("x");
    // The appended line gives the check something to clear: Button2 must empty text that was
    // really there.
    page().Button2->click();
    EXPECT_TRUE(page().Memo1->toPlainText().isEmpty());
}

}  // namespace
}  // namespace dvq::ui
