/*
 * Tests the card list conversions. They cover a semicolon-separated row turned into a LinhaCartao,
 * a controller slot read back into a row, and a row turned into the store command or a log-file
 * line and back again. They also check that the editor's type rules give the right flags-and-type
 * pair. The flags digit is read as three boxes, and times without a value are shown as "--:--" or
 * sent as "0000".
 */
#include "dvq/protocol/card_list.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/frame.h"

#include <gtest/gtest.h>

namespace {

using namespace dvq::protocol;

TEST(CardListTest, ALineBecomesARowByItsFlagsAndType)
{
    struct Case {
        const char* linha;
        const char* tipo;
        bool b, t, l;
        const char* primeiroHorario;
    };
    // The first character of the second field is the flags digit (pump 2, shifts 4, washing 8),
    // and the second character is the type. For example, "67" is 6 = 2+4, meaning pump and shifts
    // on type 7. Type F reads as pump and shifts even with flags 0. An unknown type 0 still takes
    // the pump flag.
    const Case cases[] = {
        {"-----;0000000011112222;27 - Funcionário Nível 1;08:00;12:00;13:00;18:00;", "7 - Funcionário Nível 1", true,
         false, false, "--:--"},
        {"000003;0000000011112222;67;08:00;12:00;13:00;18:00;", "7 - Funcionário Nível 1", true, true, false, "08:00"},
        {"000003;0000000011112222;82;01:00;02:00;03:00;04:00;", "2 - TAG Máquina de lavar", false, false, true, "01:00"},
        {"000003;0000000011112222;0F;01:00;02:00;03:00;04:00;", "F - Controle Total", true, true, false, "--:--"},
        {"000003;0000000011112222;20;;;;;", "0 - Desconhecido", true, false, false, "--:--"},
    };
    for (const Case& c : cases) {
        const LinhaCartao cartao = CartaoDaLinha(c.linha);
        EXPECT_EQ(cartao.codigo, "0000000011112222") << c.linha;
        EXPECT_EQ(cartao.tipo, c.tipo) << c.linha;
        EXPECT_EQ(cartao.liberaBomba, c.b) << c.linha;
        EXPECT_EQ(cartao.apenasTurnos, c.t) << c.linha;
        EXPECT_EQ(cartao.lavagem, c.l) << c.linha;
        EXPECT_EQ(cartao.horarios[0], c.primeiroHorario) << c.linha;
    }
}

TEST(CardListTest, ASlotReadBackGivesTheRowItWasStoredFrom)
{
    const auto slot = DecodificaSlotCartao(AdicionaCheck("FL000012000040DEADBEEF0000000108001200130018006A"));
    ASSERT_TRUE(slot);
    const auto linha = LinhaDoSlot(12, *slot);
    ASSERT_TRUE(linha);
    const LinhaCartao cartao = CartaoDaLinha(*linha);
    EXPECT_EQ(cartao.posicao, "000012");
    EXPECT_EQ(cartao.codigo, "DEADBEEF00000001");
    EXPECT_EQ(cartao.tipo, "A - Funcionário Nível 4");
    // Type A with flags 6 must store back as the same command: flags digit '6', type 'A', and the
    // four times without their colons.
    EXPECT_TRUE(cartao.liberaBomba && cartao.apenasTurnos && !cartao.lavagem);
    EXPECT_EQ(cartao.horarios[3], "18:00");
    EXPECT_EQ(ComandoGravaLinha(cartao),
              ComandoGravaCartao('6', 'A', "DEADBEEF00000001", {"0800", "1200", "1300", "1800"}));

    // A slot whose code is all '0' or all 'F' counts as free and yields no row.
    TSlotCartao livre = *slot;
    livre.codigo = std::string(16, '0');
    EXPECT_FALSE(LinhaDoSlot(12, livre));
    livre.codigo = std::string(16, 'F');
    EXPECT_FALSE(LinhaDoSlot(12, livre));
}

TEST(CardListTest, TheFullControlCardAndTimesWithoutValueGoAsTheControllerWantsThem)
{
    LinhaCartao cartao = CartaoDaLinha("-;0000000011112222;0F;;;;;");
    // Full control is stored with flags '0' whatever the boxes read, and each empty time goes as
    // "0000".
    EXPECT_EQ(ComandoGravaLinha(cartao),
              ComandoGravaCartao('0', 'F', "0000000011112222", {"0000", "0000", "0000", "0000"}));
    cartao.tipo = "? - Desconhecido";
    EXPECT_FALSE(ComandoGravaLinha(cartao)) << "a type that is not a hex digit cannot be sent";
    for (const char* semValor : {"", "----", "--:--"})
        EXPECT_EQ(HorarioParaComando(semValor), "0000") << semValor;
    EXPECT_EQ(HorarioParaComando("07:45"), "0745");
}

TEST(CardListTest, TheLogFileLineComesBackAsThePendingRow)
{
    LinhaCartao cartao = CartaoDaLinha("000007;00000000AABBCCDD;C9;06:00;14:00;22:00;23:59;");
    const std::string linha = LinhaArquivoCartao(cartao);
    EXPECT_EQ(linha, "00000000AABBCCDD;C9 - Funcionário Nível 3;06:00;14:00;22:00;23:59;");
    const auto lido = CartaoDoArquivo(linha);
    ASSERT_TRUE(lido);
    // The file line carries no position. Reading it back gives the original row with posicao set
    // to "-----".
    cartao.posicao = "-----";
    EXPECT_EQ(*lido, cartao);

    // Each of these is rejected: a 15-character code, a code with a non-hex 'G', a 17-character
    // field, a non-hex flags digit, a one-character pair, a line with no fields, and an empty
    // line.
    for (const char* ruim : {"00000000AABBCCD;C9;;;;;", "00000000AABBCCDG;C9;;;;;", "00000000AABBCCDD0;C9;;;;;",
                             "00000000AABBCCDD;X9;;;;;", "00000000AABBCCDD;2;;;;;", "00000000AABBCCDD", ""})
        EXPECT_FALSE(CartaoDoArquivo(ruim)) << ruim;
}

TEST(CardListTest, TheEditorStoresThePairOfTheTypeAndItsBoxes)
{
    struct Case {
        int tipo;
        bool b, t, l;
        const char* par;
    };
    // Type 15 gives "0F" whatever the boxes say. Type 12 with washing gives "8C", the flag 8 ahead
    // of the hex type digit.
    const Case cases[] = {
        {1, true, false, false, "21"}, {2, false, false, true, "82"}, {15, true, true, true, "0F"},
        {15, false, false, false, "0F"}, {7, true, true, false, "67"}, {12, false, false, true, "8C"},
        // The client types never keep shifts, at either end of their range.
        {4, true, true, false, "24"}, {5, true, true, false, "25"}, {6, true, true, false, "26"},
        {4, false, true, true, "84"}, {6, false, true, false, "06"},
        // Next to it the shifts stay.
        {3, true, true, false, "63"},
    };
    for (const Case& c : cases) {
        const RegraTipoCartao regra = RegraDoTipo(c.tipo);
        // The boxes the type checks by itself, as the editor shows them.
        const bool b = c.b || regra.bMarcado;
        const bool l = c.l || regra.lMarcado;
        EXPECT_EQ(ParCartao(c.tipo, b, c.t, l), c.par) << c.tipo;
    }
    // Type 0 disables the pump and washing boxes. Type 3 enables the shifts box, and type 13 does
    // not.
    EXPECT_FALSE(RegraDoTipo(0).bLHabilitados);
    EXPECT_TRUE(RegraDoTipo(3).tHabilitado);
    EXPECT_FALSE(RegraDoTipo(13).tHabilitado);
}

}  // namespace
