/*
 * Checks the card log round trip in a temporary folder. SalvaCartoes followed by LeCartoes returns
 * each card with its code, type, marks and times, but with posicao set to "-----". A second save
 * to the same path fails with EEXIST, and a save into a missing folder fails. The second test
 * writes raw lines with SalvaLinhas and checks that bad lines are reported by their 1-based
 * numbers while the good cards are kept.
 */
#include "dvq/files/card_files.h"

#include "dvq/files/log_files.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace {

using dvq::files::LeCartoes;
using dvq::files::SalvaCartoes;
using dvq::protocol::CartaoDaLinha;

TEST(CardFilesTest, AnExportedListComesBackPendingWithItsCodesTypesMarksAndTimes)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("cartoes.log");
    const std::vector<dvq::protocol::LinhaCartao> lista = {
        CartaoDaLinha("000000;0000000011112222;21;;;;;"),
        CartaoDaLinha("000004;00000000AAAABBBB;67;08:00;12:00;13:00;18:00;"),
        CartaoDaLinha("-----;00000000CCCCDDDD;0F;;;;;"),
        CartaoDaLinha("-----;00000000EEEEFFFF;82;06:30;07:30;08:30;09:30;"),
    };
    ASSERT_TRUE(SalvaCartoes(path, lista).ok());
    const auto lidos = LeCartoes(path);
    ASSERT_TRUE(lidos.ok());
    ASSERT_EQ(lidos->cartoes.size(), lista.size());
    for (std::size_t i = 0; i < lista.size(); ++i) {
        auto esperado = lista[i];
        // Position is not part of a card line, so every card reads back with "-----" there.
        esperado.posicao = "-----";
        EXPECT_EQ(lidos->cartoes[i], esperado) << i;
    }
    EXPECT_TRUE(lidos->recusadas.empty());
    EXPECT_EQ(SalvaCartoes(path, lista).systemError(), EEXIST) << "an existing file is left alone";
    EXPECT_EQ(SalvaCartoes(dir.file("nao-existe/c.log"), lista).ok(), false);
}

TEST(CardFilesTest, ABadLineIsNamedAndTheOthersAreKept)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("cartoes.log");
    ASSERT_TRUE(dvq::files::SalvaLinhas(path, {"0000000011112222;27 - x;;;;;", "000000001111222;27;;;;;", "",
                                               "00000000111122ZZ;27;;;;;", "0000000011113333;Z7;;;;;",
                                               "0000000011114444;27;--:--;--:--;--:--;--:--;"})
                    .ok());
    const auto lidos = LeCartoes(path);
    ASSERT_TRUE(lidos.ok());
    ASSERT_EQ(lidos->cartoes.size(), 2u);
    EXPECT_EQ(lidos->cartoes[0].codigo, "0000000011112222");
    EXPECT_EQ(lidos->cartoes[0].tipo, "7 - Funcionário Nível 1");
    EXPECT_EQ(lidos->cartoes[1].codigo, "0000000011114444");
    EXPECT_EQ(lidos->recusadas, (std::vector<int>{2, 4, 5}));
    // A missing file is an error, not an empty list.
    EXPECT_FALSE(LeCartoes(dir.file("sumiu.log")).ok());
}

}  // namespace
