// The reading of each reply for the older manager's displays, as tables of
// replies and what they show.
#include "formatos.h"

#include <gtest/gtest.h>

namespace dvq::legacy {
namespace {

// Positions 2 to 31 of a fuelling record: total, volume, price, price and
// volume decimal codes, time, nozzle, day/hour/minute.
std::string Corpo(char codigoPreco, char codigoVolume, const char* preco = "1234")
{
    // Positions 2-7 total, 8-13 volume, 14-17 price, 18 price code, 19 volume code, 20-23 time,
    // 24-25 nozzle, 26-31 day, hour and minute.
    return std::string("012345") + "000678" + preco + codigoPreco + codigoVolume + "0130" + "04" + "141230";
}
// "(" plus 30 body characters plus three more make 34, the short form.
std::string Curto(char cp, char cv, const char* preco = "1234") { return "(" + Corpo(cp, cv, preco) + "7E)"; }
// 1 + 30 + 6 + 10 + 2 + 3 = 52, which puts the totaliser "0001234567" at positions 38 to 47.
std::string Longo(char cp, char cv) { return "(" + Corpo(cp, cv) + "000000" + "0001234567" + "00" + "7E)"; }

TEST(FormatAb, FillsTheRowByTheDecimalCodes)
{
    // In the cases, "2F" moves the total to three decimals too; "19" has neither known code, so
    // the volume repeats the total and the price stays empty; and a price of "0000" shows "00000".
    struct Caso {
        std::string resposta;
        LinhaAbastecimento linha;
    } casos[] = {
        {Curto('3', 'A'), {"04", "0123,45", "0006,78", "3A", "0130", "14/12:30", "1,234", ""}},
        {Curto('2', 'E'), {"04", "0123,45", "000,678", "2E", "0130", "14/12:30", "12,34", ""}},
        {Curto('2', 'F'), {"04", "012,345", "000,678", "2F", "0130", "14/12:30", "12,34", ""}},
        {Curto('1', '9'), {"04", "0123,45", "0123,45", "19", "0130", "14/12:30", "", ""}},
        {Curto('3', 'A', "0000"), {"04", "0123,45", "0006,78", "3A", "0130", "14/12:30", "00000", ""}},
        {Longo('3', 'A'), {"04", "0123,45", "0006,78", "3A", "0130", "14/12:30", "1,234", "0001234567"}},
    };
    for (const auto& c : casos) {
        ASSERT_EQ(c.resposta.size() == 34 || c.resposta.size() == 52, true) << c.resposta;
        const auto linha = FormatAb(c.resposta);
        ASSERT_TRUE(linha) << c.resposta;
        EXPECT_EQ(*linha, c.linha) << c.resposta;
    }
}

TEST(FormatAb, OtherLengthsAreIgnored)
{
    // Lengths 33 and 53, on each side of 34 and 52, plus the empty reply and "(0)", all give
    // nothing.
    for (const std::string& r : {std::string("(0)"), std::string(), Curto('3', 'A').substr(1), Longo('3', 'A') + ")"})
        EXPECT_FALSE(FormatAb(r)) << r;
}

TEST(FormatVs, EntriesAndClearedRows)
{
    const auto vazio = FormatVs("(0)");
    ASSERT_TRUE(vazio);
    EXPECT_TRUE(vazio->entradas.empty());
    EXPECT_EQ(vazio->limpaAte, 24);

    const auto dois = FormatVs("(04001234" "0A000050)");
    ASSERT_TRUE(dois);
    ASSERT_EQ(dois->entradas.size(), 2u);
    EXPECT_EQ(dois->entradas[0], std::make_pair(std::string("04"), std::string("001234")));
    EXPECT_EQ(dois->entradas[1], std::make_pair(std::string("0A"), std::string("000050")));
    EXPECT_EQ(dois->limpaAte, 19);

    // An entry cut short fills what it has; a status reply is not a live view.
    const auto cortado = FormatVs("(0400123)");
    ASSERT_TRUE(cortado);
    EXPECT_TRUE(cortado->entradas.empty());
    EXPECT_FALSE(FormatVs("(SLLLL)"));
}

std::string Status51(char tipo, char marca, char rede, const char* bateria)
{
    // "(S", 32 letters, "0000" at 35-38, model digit at 39, marker at 40, "3.1-2.0" at 41-47,
    // network letter at 48, battery at 49-50 and ")" at 51.
    return "(S" + std::string("LABCEFP") + std::string(25, 'L') + "0000" + tipo + marca + "3.1-2.0" + rede + bateria + ")";
}

TEST(FormatSt, IdentificationNetworkAndBattery)
{
    // Battery "7A" is 122, and 122 / 10.2 is about 11,96, shown as "12,0"; a marker other than "V"
    // drops the versions and sets the high lamps; 18 characters is the DVQ-01 form.
    struct Caso {
        std::string resposta;
        std::string automacao;
        std::string bateria;
        bool rede;
        std::optional<bool> lampadasAltas;
        std::optional<std::string> firmware;
    } casos[] = {
        {Status51('4', 'V', 'G', "7A"), "Automação: DVQ-04", "12,0", true, std::nullopt, "3.1"},
        {Status51('4', 'V', '-', "66"), "Automação: DVQ-04", "10,0", false, std::nullopt, "3.1"},
        {Status51('4', 'X', 'G', "66"), "Automação: DVQ-03/04", "10,0", true, true, std::nullopt},
        // A battery field that is no number shows 0; the rest still reads.
        {Status51('4', 'V', 'G', "Z1"), "Automação: DVQ-04", "0", true, std::nullopt, "3.1"},
        {"(S" + std::string(15, 'L') + ")", "Automação: DVQ-01", "0", false, false, std::nullopt},
        {"(SLL)", "Automação: QZB-01", "0", false, std::nullopt, std::nullopt},
    };
    for (const auto& c : casos) {
        const auto s = FormatSt(c.resposta);
        ASSERT_TRUE(s) << c.resposta;
        EXPECT_EQ(s->automacao, c.automacao) << c.resposta;
        EXPECT_EQ(s->bateria, c.bateria) << c.resposta;
        EXPECT_EQ(s->rede, c.rede) << c.resposta;
        EXPECT_EQ(s->lampadasAltas, c.lampadasAltas) << c.resposta;
        EXPECT_EQ(s->firmware, c.firmware) << c.resposta;
    }
    // Neither reply has "S" at position 2.
    EXPECT_FALSE(FormatSt("(0)"));
    EXPECT_FALSE(FormatSt(""));
}

TEST(FormatSt, LettersArePaddedWithFailureAndNeverExceed32)
{
    const auto curto = FormatSt("(SLAB)");
    ASSERT_TRUE(curto);
    EXPECT_EQ(std::string(curto->letras.begin(), curto->letras.end()), "LAB" + std::string(29, 'F'));
    const auto longo = FormatSt(Status51('4', 'V', 'G', "66"));
    ASSERT_TRUE(longo);
    EXPECT_EQ(std::string(longo->letras.begin(), longo->letras.end()), "LABCEFP" + std::string(25, 'L'));
    // Index 29 is still a status letter; the "0000" after the 32nd letter never reaches the array.
    EXPECT_EQ(longo->letras[29], 'L');
}

TEST(CorDoStatus, LegendColoursAndHints)
{
    EXPECT_EQ(CorDoStatus('B')->cor, 0x4080FFu);
    EXPECT_EQ(CorDoStatus('F')->dica, "Bomba não responde");
    EXPECT_EQ(CorDoStatus('E')->dica, "Solicita Liberação");
    EXPECT_FALSE(CorDoStatus('X'));
    EXPECT_FALSE(CorDoStatus('0'));
}

TEST(FormatCM, AnswersAndErrors)
{
    // "(M?x)" has an unknown error kind and gives nothing rather than a mode answer; "(TG" has no
    // ")", so its missing digits come out empty; "(" and "" are too short for any answer.
    const std::pair<const char*, std::optional<std::string>> casos[] = {
        {"(M?b)", "Erro cód. bico"},
        {"(P?m)", "Erro caractere modo"},
        {"(U?t)", "Erro timeout"},
        {"(T?r)", "Erro resposta"},
        {"(M?x)", std::nullopt},
        {"(M04)", "Modo op. bico 04 alterado"},
        {"(P04)", "Preset bico 04 aceito"},
        {"(U0A)", "Preço bico 0A alterado"},
        {"(TL040012345678)", "Enc. bico 04: 00123456"},
        {"(TC00ABCDEFGH)", "Nr.Série: C - ABCDEFGH"},
        {"(TG", "Nr.Série: G - "},
        {"(X)", std::nullopt},
        {"(", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [r, texto] : casos)
        EXPECT_EQ(FormatCM(r), texto) << r;
}

}  // namespace
}  // namespace dvq::legacy
