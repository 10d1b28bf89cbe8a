/*
 * Checks RelatorioComando, which turns a terminal command, its kind and the controller's reply
 * into four report lines: a title, a dash rule, and two label-value lines. Each case pairs a kind
 * with one reply shape. The shapes are success, an error letter after '?', a reply with the wrong
 * letter or model, and no reply at all.
 */
#include "dvq/protocol/command_report.h"

#include "dvq/protocol/commands.h"

#include <gtest/gtest.h>

namespace {

using dvq::protocol::RelatorioComando;
using T = dvq::protocol::TipoTerminal;
using Linhas = std::vector<std::string>;

// The second line of every report is this rule of 21 dashes.
const std::string kTraco(21, '-');

TEST(CommandReportTest, EachKindReportsItsReplyOrTheFault)
{
    // The commands come from the real builders, so the lines that echo the command match them
    // exactly.
    const std::string totais = dvq::protocol::ComandoTotais("04", "L");
    const std::string modo = dvq::protocol::ComandoModo("05", "B");
    struct Case {
        const char* name;
        T tipo;
        std::string comando;
        std::string resposta;
        Linhas linhas;
    };
    // Totals accept either 8 or 10 digits after the nozzle. After '?', the next letter chooses the
    // error text: t is a time-out, m is a mode error with the letter taken from the command, b is
    // the nozzle, and r is the pump. An unknown letter is reported with the character after it,
    // which is ')' for "(M?z)". The title "Erro no comando" is for an error letter, while "Erro no
    // Comando" echoes an unexpected reply or no reply. A serial number is accepted only for model
    // G.
    const Case cases[] = {
        {"totals of 8 digits", T::Totais, totais, "(TL0400012345CS)",
         {"Totais", kTraco, "Bico   : 04", "Totais : 00012345"}},
        {"totals of 10 digits", T::Totais, totais, "(TL040001234567CS)",
         {"Totais", kTraco, "Bico   : 04", "Totais : 0001234567"}},
        {"totals length without T", T::Totais, totais, "(XL0400012345CS)",
         {"Erro de comunicação", kTraco, "Comando : " + totais, "Resposta: (XL0400012345CS)"}},
        {"totals time-out", T::Totais, totais, "(T?t)", {"Erro no comando", kTraco, "Bico : 04", "Erro : TIMEOUT"}},
        {"totals mode", T::Totais, totais, "(T?m)", {"Erro no comando", kTraco, "Bico : 04", "Erro : MODO: L"}},
        {"totals nozzle", T::Totais, totais, "(T?b)",
         {"Erro no comando", kTraco, "Bico : 04", "Erro : Código de bico"}},
        {"totals pump", T::Totais, totais, "(T?r)",
         {"Erro no comando", kTraco, "Bico : 04", "Erro : Resposta da bomba"}},
        {"totals nothing", T::Totais, totais, "", {"Erro no comando", kTraco, "Bico : 04", "Erro desconhecido"}},
        {"mode accepted", T::Modo, modo, "(M05)", {"Comando OK", kTraco, "Bico : 05", "Modo : B"}},
        {"mode refused", T::Modo, modo, "(M?b)", {"Erro no comando", kTraco, "Bico : 05", "Erro : Código de bico"}},
        {"mode unknown error", T::Modo, modo, "(M?z)", {"Erro no comando", kTraco, "Bico : 05", "Erro desconhecido: )"}},
        {"mode other letter", T::Modo, modo, "(P05)",
         {"Erro no Comando", kTraco, "Comando  : " + modo, "Resposta : (P05)"}},
        {"mode no reply", T::PrecoUnitario, "(&U041234CS)", "",
         {"Erro no Comando", kTraco, "Comando  : (&U041234CS)", "Resposta : "}},
        {"preset accepted", T::Preset, "(&P04000005CS)", "(P04)", {"Comando OK", kTraco, "Bico : 04", "Modo : 0"}},
        {"manual", T::Manual, "(&S)", "(0)", {"Comando Manual", kTraco, "Comando : (&S)", "Resposta: (0)"}},
        {"totaliser write", T::GravaTotais, "(&E0400000123)", "(E04)",
         {"Comando Gravação", kTraco, "Comando : (&E0400000123)", "Resposta: (E04)"}},
        {"multiplier", T::FatorMultiplicador, "(&D04000100CS)", "",
         {"Comando Gravação", kTraco, "Comando : (&D04000100CS)", "Resposta: "}},
        {"serial number", T::NumeroSerie, "(&T99N3A)", "(TG9912345678CS)",
         {"Comando Serie", kTraco, "Tipo  : G", "Série : 12345678"}},
        {"serial number of another model", T::NumeroSerie, "(&T99N3A)", "(TC9912345678CS)",
         {"Erro de comunicação", kTraco, "Comando : (&T99N3A)", "Resposta: (TC9912345678CS)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelatorioComando(c.tipo, c.comando, c.resposta), c.linhas) << c.name;
}

}  // namespace
