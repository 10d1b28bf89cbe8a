/*
 * Tests the status reply: its 32 nozzle letters, plus the automation identification that only a
 * full-length reply with the expected marker carries, each field parsed on its own. Decoded
 * identifications are then applied to an Identificacao, which takes the fields that parsed, keeps
 * earlier values for those that did not, and reports a type change. Reset, panel texts,
 * status-letter hints and Versao ordering are checked as well.
 */
#include "dvq/protocol/status.h"

#include <gtest/gtest.h>

#include <string>

#include "dvq/protocol/identification.h"

namespace dvq::protocol {
namespace {

// One letter per nozzle, 32 in all. Positions 5 to 10 hold the letters checked later, and the last
// one is 'X', which has no status.
constexpr std::string_view kLetras = "LLLLABCEFPLLLLLLLLLLLLLLLLLLLLLX";

// "(S" + 32 letters + 4 unread + type + marker + firmware + unread + monitor
// + network + battery + ")".
std::string status(std::string_view tipo = "6", char marca = 'V', std::string_view firmware = "3.1",
                   std::string_view monitor = "2.0", char rede = 'G', std::string_view bateria = "7A")
{
    // With the defaults the reply is 2 + 32 + 4 + 1 + 1 + 3 + 1 + 3 + 1 + 2 + 1 = 51 characters.
    return "(S" + std::string(kLetras) + "0000" + std::string(tipo) + marca + std::string(firmware) +
           " " + std::string(monitor) + rede + std::string(bateria) + ")";
}

TEST(StatusTest, FullReplyGivesLettersAndIdentification)
{
    const std::string reply = status();
    ASSERT_EQ(reply.size(), kTamanhoStatusCompleto);
    const auto s = DecodificaStatus(reply);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->letras, kLetras);
    // LetraBico counts nozzles from 1: nozzle 5 is index 4, giving 'A'. Nozzle 33 is past the
    // letters and gives '\0'.
    EXPECT_EQ(s->LetraBico(5), 'A');
    EXPECT_EQ(s->LetraBico(32), 'X');
    EXPECT_EQ(s->LetraBico(33), '\0');
    ASSERT_TRUE(s->automacao);
    EXPECT_EQ(s->automacao->tipo, 6);
    EXPECT_EQ(s->automacao->firmware, Versao::De(3, 1));
    EXPECT_EQ(s->automacao->textoFirmware, "3.1");
    EXPECT_EQ(s->automacao->monitor, Versao::De(2, 0));
    EXPECT_TRUE(s->automacao->rede);
    // The battery is two hexadecimal digits divided by 10.2: "7A" is 122, giving about 11.96.
    EXPECT_NEAR(s->automacao->bateria.value_or(0), 0x7A / 10.2, 1e-9);
}

TEST(StatusTest, FirmwareTenthIsHexadecimal)
{
    const auto a = DecodificaAutomacao(status("6", 'V', "3.A"));
    ASSERT_TRUE(a);
    // The tenth digit is read in hexadecimal, so "3.A" is 3 plus ten tenths, that is 4.0, while
    // the text is kept as sent. TextoVersao drops a zero tenth and prints "4".
    EXPECT_EQ(a->firmware, Versao::De(4, 0));
    EXPECT_EQ(a->textoFirmware, "3.A");
    EXPECT_EQ(TextoVersao(a->firmware.value_or(Versao{})), "4");
}

TEST(StatusTest, ShorterRepliesCarryLettersButNoIdentification)
{
    const std::string full = status();
    for (std::size_t size = 34; size <= 50; ++size) {
        const std::string reply = full.substr(0, size - 1) + ")";
        const auto s = DecodificaStatus(reply);
        ASSERT_TRUE(s) << size;
        EXPECT_FALSE(s->automacao) << size;
        // "(S" and ")" take three characters, so a 34-character reply carries 31 letters and any
        // reply from 35 characters on carries all 32.
        EXPECT_EQ(s->letras, kLetras.substr(0, std::min<std::size_t>(32, size - 3))) << size;
    }
    // A body of only fifteen letters is still accepted.
    const auto small = DecodificaStatus("(S" + std::string(15, 'L') + ")");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->letras.size(), 15u);
    // Only the 51-character reply carries the identification, not a longer one.
    const auto longer = DecodificaStatus(full.substr(0, 50) + "0)");
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->letras, kLetras);
    EXPECT_FALSE(longer->automacao);
}

TEST(StatusTest, IdentifierModuleMarksWithLowerCaseV)
{
    const std::string reply = status("6", 'v');
    // The identifier module marks with 'v', which counts only when kMarcaIdentificador is passed.
    // With that marker passed, the default 'V' no longer counts.
    EXPECT_FALSE(DecodificaStatus(reply)->automacao);
    EXPECT_TRUE(DecodificaStatus(reply, kMarcaIdentificador)->automacao);
    EXPECT_FALSE(DecodificaStatus(status(), kMarcaIdentificador)->automacao);
}

TEST(StatusTest, EachIdentificationFieldIsTakenOnItsOwn)
{
    struct Case {
        std::string reply;
        bool tipo, firmware, monitor, bateria;
    };
    // Each case names which fields parse: "a.1" and "3.G" fail the firmware, "2.x" the monitor,
    // "ZZ" and " 7" the battery, and "?" the type. A failed version also leaves its text empty.
    const Case cases[] = {
        {status("6", 'V', "a.1"), true, false, true, true},
        {status("6", 'V', "3.G"), true, false, true, true},
        {status("6", 'V', "3.1", "2.x"), true, true, false, true},
        {status("6", 'V', "3.1", "2.0", 'G', "ZZ"), true, true, true, false},
        {status("6", 'V', "3.1", "2.0", 'G', " 7"), true, true, true, false},
        {status("?"), false, true, true, true},
        {status("?", 'V', "x.x", "y.y", 'N', "??"), false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto a = DecodificaAutomacao(c.reply);
        ASSERT_TRUE(a) << "a 51-character reply with its marker is always an identification";
        EXPECT_EQ(a->tipo.has_value(), c.tipo);
        EXPECT_EQ(a->firmware.has_value(), c.firmware);
        EXPECT_EQ(a->textoFirmware.empty(), !c.firmware);
        EXPECT_EQ(a->monitor.has_value(), c.monitor);
        EXPECT_EQ(a->textoMonitor.empty(), !c.monitor);
        EXPECT_EQ(a->bateria.has_value(), c.bateria);
    }
    // Network 'N' reads as no network; the default 'G' reads as network.
    EXPECT_FALSE(DecodificaAutomacao(status("6", 'V', "3.1", "2.0", 'N'))->rede);
}

TEST(StatusTest, AFieldThatDoesNotParseKeepsWhatWasKnown)
{
    Identificacao identificacao;
    AplicaAutomacao(identificacao, *DecodificaAutomacao(status("6", 'V', "3.1", "2.0", 'G', "7A")));
    // The second apply takes type 7, firmware 3.2 and network 'N'. The unparsed monitor "?.?" and
    // battery "ZZ" leave 2.0 and 122 / 10.2 as they were.
    const auto mudanca = AplicaAutomacao(identificacao, *DecodificaAutomacao(status("7", 'V', "3.2", "?.?", 'N', "ZZ")));
    EXPECT_TRUE(mudanca.tipoMudou);
    EXPECT_EQ(identificacao.tipo, 7);
    EXPECT_EQ(identificacao.firmware, Versao::De(3, 2));
    EXPECT_EQ(identificacao.textoMonitor, "2.0");
    EXPECT_EQ(identificacao.monitor, Versao::De(2, 0));
    EXPECT_NEAR(identificacao.bateria, 0x7A / 10.2, 1e-9);
    EXPECT_FALSE(identificacao.rede);
}

TEST(StatusTest, RefusesOtherReplies)
{
    const std::string full = status();
    // Refused: another letter, a 50-character cut without its closing parenthesis, a missing
    // opening one, and the bare starts.
    for (const std::string& reply :
         {std::string("(A") + full.substr(2), full.substr(0, 50), full.substr(1), std::string("(S"),
          std::string("("), std::string()})
        EXPECT_FALSE(DecodificaStatus(reply)) << reply;
}

TEST(StatusTest, LettersAndTheirHints)
{
    EXPECT_EQ(TextoStatusBico(*StatusDaLetra('A')), "Abastecendo..");
    EXPECT_EQ(TextoStatusBico(*StatusDaLetra('B')), "Bloqueada");
    EXPECT_EQ(TextoStatusBico(*StatusDaLetra('C')), "Concluiu");
    EXPECT_EQ(TextoStatusBico(*StatusDaLetra('E')), "Aguarda liberação");
    EXPECT_EQ(TextoStatusBico(*StatusDaLetra('F')), "Falha");
    EXPECT_EQ(TextoStatusBico(*StatusDaLetra('L')), "Livre");
    EXPECT_EQ(TextoStatusBico(*StatusDaLetra('P')), "Pronta");
    // Letters with no status, such as 'X' and ')', give no value.
    EXPECT_FALSE(StatusDaLetra('X'));
    EXPECT_FALSE(StatusDaLetra(')'));
}

TEST(IdentificationTest, TakesTheStatusAndReportsATypeChange)
{
    Identificacao ident;
    // The first apply on a default Identificacao reports the type as changed.
    const auto first = AplicaAutomacao(ident, *DecodificaAutomacao(status("6")));
    EXPECT_TRUE(first.tipoLido);
    EXPECT_TRUE(first.tipoMudou);
    EXPECT_EQ(ident.tipo, 6);
    EXPECT_EQ(ident.firmware, Versao::De(3, 1));
    EXPECT_TRUE(ident.rede);

    const auto again = AplicaAutomacao(ident, *DecodificaAutomacao(status("6")));
    EXPECT_TRUE(again.tipoLido);
    EXPECT_FALSE(again.tipoMudou);

    // An unread type "?" leaves type 6 and is reported as not read. The firmware 1.0 from the same
    // reply is still taken.
    const auto unread = AplicaAutomacao(ident, *DecodificaAutomacao(status("?", 'V', "1.0")));
    EXPECT_FALSE(unread.tipoLido);
    EXPECT_EQ(ident.tipo, 6);
    EXPECT_EQ(ident.firmware, Versao::De(1, 0));
}

TEST(IdentificationTest, SerialNumberGivesModelAndNumber)
{
    Identificacao ident;
    AplicaNumeroSerie(ident, *DecodificaNumeroSerie("(TG991234567849)"));
    EXPECT_EQ(ident.modelo, 'G');
    EXPECT_EQ(ident.numeroSerie, 12345678u);
    // A garbled serial reply still sets its model letter and sets the number to zero.
    AplicaNumeroSerie(ident, *DecodificaNumeroSerie("(Tx9912x4567849)"));
    EXPECT_EQ(ident.modelo, 'x');
    EXPECT_EQ(ident.numeroSerie, 0u);
}

TEST(IdentificationTest, ResetForgetsTheControllerButNotTheModel)
{
    // Fields in order: type, firmware, monitor, battery, network, serial number, model, firmware
    // text and monitor text.
    Identificacao ident{6, Versao::De(3, 1), Versao::De(2, 0), 12.0, true, 12345678, 'G', "3.1", "2.0"};
    ResetIdentificacao(ident);
    EXPECT_EQ(ident.tipo, 0);
    EXPECT_EQ(ident.firmware, Versao{});
    EXPECT_EQ(ident.monitor, Versao{});
    EXPECT_EQ(ident.bateria, 0.0);
    EXPECT_FALSE(ident.rede);
    EXPECT_EQ(ident.numeroSerie, 0u);
    EXPECT_EQ(ident.modelo, 'G');
    EXPECT_TRUE(ident.textoFirmware.empty());
    EXPECT_TRUE(ident.textoMonitor.empty());
}

TEST(IdentificationTest, StatusPanelTexts)
{
    Identificacao ident{6, Versao::De(3, 1), {}, 0.0, false, 12345678, 'G', "3.1", ""};
    // The type is written with two digits, the version with a decimal comma, and model and serial
    // are joined by a hyphen. Type 0 switches to a fixed text.
    EXPECT_EQ(TextoAutomacaoEncontrada(ident),
              "Automação encontrada: DVQ-06  Versão: 3,1  Serie: G-12345678");
    ident.tipo = 0;
    EXPECT_EQ(TextoAutomacaoEncontrada(ident), "Conectado ao Simulador DVQ");
    // Battery text has two decimals and a comma: 122 / 10.2 is 11.96..., shown as "11,96 V".
    EXPECT_EQ(TextoBateria(0x7A / 10.2), "11,96 V");
    EXPECT_EQ(TextoBateria(0.0), "0,00 V");
}

TEST(VersionTest, ComparesInTenths)
{
    // Versions compare by their total tenths.
    EXPECT_GT(Versao::De(3, 2), Versao::De(3, 1));
    EXPECT_GE(Versao::De(2, 0), Versao::De(2, 0));
    // The tenth is a hex digit: "1.F" is 1 + 15 tenths.
    EXPECT_EQ(Versao::De(1, 15), Versao::De(2, 5));
    EXPECT_DOUBLE_EQ(Versao::De(3, 1).Valor(), 3.1);
}

}  // namespace
}  // namespace dvq::protocol
