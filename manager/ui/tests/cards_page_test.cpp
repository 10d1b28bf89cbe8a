#include "pages/cards_page.h"

#include "message_dialog.h"
#include "progress_dialog.h"
#include "qstring_printer.h"
#include "ui_test_support.h"

#include "dvq/files/log_files.h"
#include "platform/clock/clock.h"
#include "platform/vcl/message_box.h"
#include "testing/scoped_env.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace dvq::ui {
namespace {

using dvq::protocol::CartaoDaLinha;
using testing::AnsweringDialog;

class CardsPageTest : public ::testing::Test {
protected:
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
    page.Button27Click();
    ASSERT_EQ(dialog.texts.size(), 1u) << "an existing file is not written over";

    page.Button3Click();
    EXPECT_EQ(page.labelCardMem->text(), "0");
    const auto lidas = dvq::files::LeLinhas(arquivo);
    ASSERT_TRUE(lidas.ok());
    std::vector<std::string> linhas = *lidas;
    linhas.insert(linhas.begin() + 1, "0000000011112222X;21;;;;;");
    const std::string comRuim = dir.file("ruim.log");
    ASSERT_TRUE(dvq::files::SalvaLinhas(comRuim, linhas).ok());
    arquivo = comRuim;
    page.Button31Click();
    ASSERT_EQ(dialog.texts.size(), 2u);
    EXPECT_TRUE(dialog.texts[1].contains("Linha 2"));
    EXPECT_EQ(page.Cartao(1).posicao, "-----");
    EXPECT_EQ(page.Cartao(1).codigo, "0000000011112222");
    EXPECT_EQ(page.Cartao(2).codigo, "00000000AAAABBBB");
    EXPECT_TRUE(page.Cartao(2).apenasTurnos);
    EXPECT_EQ(page.Cartao(2).horarios[1], "12:00");
    EXPECT_TRUE(page.Cartao(3).posicao.empty());

    arquivo = dir.file("sem-pasta/c.log");
    page.Button27Click();
    ASSERT_EQ(dialog.texts.size(), 3u);
    EXPECT_TRUE(dialog.texts[2].startsWith(QString::fromUtf8("Não foi possível gravar")));
}

TEST_F(CardsPageTest, DeletingAPendingRowMovesTheRowsBelowItUp)
{
    for (const char* linha : {"-----;0000000000000001;21;;;;;", "-----;0000000000000002;27;;;;;",
                              "-----;0000000000000003;67;01:00;02:00;03:00;04:00;"})
        page.AdicionaCartao(CartaoDaLinha(linha));
    dialog.answer = platform::vcl::mrYes;
    page.StringGrid3SelectCell(2);
    page.btDelCardClick();
    EXPECT_EQ(page.Cartao(2).codigo, "0000000000000003");
    EXPECT_EQ(page.Cartao(2).horarios[0], "01:00");
    EXPECT_TRUE(page.Cartao(3).posicao.empty());
    page.StringGrid3SelectCell(2);
    page.btDelCardClick();
    EXPECT_TRUE(page.Cartao(2).posicao.empty());
    EXPECT_EQ(page.Cartao(1).codigo, "0000000000000001");
}

}  // namespace
}  // namespace dvq::ui
