// The smaller reply records: one good reply each, and the short, long and
// garbled forms that must come back as "not valid".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvq/protocol/cards.h"
#include "dvq/protocol/command_reply.h"
#include "dvq/protocol/configuration.h"
#include "dvq/protocol/diagnostics.h"
#include "dvq/protocol/events.h"
#include "dvq/protocol/frame.h"
#include "dvq/protocol/live_view.h"

namespace dvq::protocol {
namespace {

// Runs the decoder on each reply and expects a false result. The reply is printed in quotes so a
// failure names the one that got through. The auto parameter lets a decoder function or a lambda
// be passed alike.
void ExpectAllRefused(const std::vector<std::string>& replies, auto decode)
{
    for (const std::string& reply : replies)
        EXPECT_FALSE(decode(reply)) << '"' << reply << '"';
}

TEST(LiveViewTest, EntriesAndNothingDelivering)
{
    // The two literals join into "(040012340C000560)". Each entry is eight characters: a
    // two-character nozzle code and six digits. The value comes back with a comma before the last
    // two digits, so "001234" reads as "0012,34".
    const auto view = DecodificaVisualizacao("(04001234" "0C000560)");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->entradas.size(), 2u);
    EXPECT_EQ(view->entradas[0].bico, "04");
    EXPECT_EQ(view->entradas[0].valor, "0012,34");
    EXPECT_EQ(view->entradas[1].bico, "0C");
    EXPECT_EQ(view->entradas[1].valor, "0005,60");

    // A lone "0" between the parentheses is the reply for no nozzle delivering. It is taken as an
    // empty list, not as a refusal.
    const auto none = DecodificaVisualizacao("(0)");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->entradas.empty());
}

TEST(LiveViewTest, RefusesPartialEntries)
{
    // Seven or nine digits leave a part entry, so the whole reply is refused. "(0)" is the only
    // body shorter than an entry that passes, as "(1)" and "(00)" show. Either missing parenthesis
    // also refuses the reply.
    ExpectAllRefused({"(0400123)", "(040012340)", "()", "(1)", "(04001234", "04001234)", "", "(00)"},
                     DecodificaVisualizacao);
}

TEST(LiveViewTest, TagEntries)
{
    // Tag entries are eighteen characters: the nozzle code and a sixteen-character tag. The second
    // entry's all-zero tag is the one reported as having no identifier.
    const auto view = DecodificaVisualizacaoTag("(0400000000DEADBEEF" "050000000000000000)");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->entradas.size(), 2u);
    EXPECT_EQ(view->entradas[0].bico, "04");
    EXPECT_EQ(view->entradas[0].tag, "00000000DEADBEEF");
    EXPECT_FALSE(view->entradas[0].SemIdentificador());
    EXPECT_TRUE(view->entradas[1].SemIdentificador());
    EXPECT_TRUE(DecodificaVisualizacaoTag("(0)")->entradas.empty());
    // A fifteen-character tag, an eight-character live-view entry, or one stray character after a
    // whole entry all refuse the reply.
    ExpectAllRefused({"(0400000000DEADBEE)", "(04001234)", "(0400000000DEADBEEF0)", "(", ""},
                     DecodificaVisualizacaoTag);
}

// Builds a diagnostics reply of the given letter with four-character entries, the first "RW3A" and
// the rest "N000". For 32 entries the 129-character body becomes the 133-character reply checked
// below.
std::string diagnostics(char letter, std::size_t entries = 32)
{
    std::string body(1, letter);
    for (std::size_t k = 0; k < entries; ++k)
        body += k == 0 ? "RW3A" : "N000";
    return AdicionaCheck(body);
}

TEST(DiagnosticsTest, PumpAndSensorEntries)
{
    // Pump and sensor diagnostics share one layout and differ only in the letter the decoder is
    // told to expect.
    for (char letter : {kDiagnosticoBombas, kDiagnosticoSensores}) {
        const std::string reply = diagnostics(letter);
        ASSERT_EQ(reply.size(), 133u);
        const auto d = DecodificaDiagnostico(reply, letter);
        ASSERT_TRUE(d) << letter;
        ASSERT_EQ(d->entradas.size(), 32u);
        EXPECT_EQ(d->entradas[0].estado, 'R');
        EXPECT_EQ(d->entradas[0].marca, 'W');
        EXPECT_EQ(d->entradas[0].codigo, "3A");
        EXPECT_EQ(d->entradas[31].estado, 'N');
        // The kept text is the 128 entry characters, starting after the opening parenthesis and
        // the letter.
        EXPECT_EQ(d->texto, reply.substr(2, 128));
    }
}

TEST(DiagnosticsTest, ShortAndLongRepliesKeepWholeEntriesOnly)
{
    // The body "RW3AN0" holds one whole entry and two spare characters. The spare "N0" is dropped
    // rather than refusing the reply.
    const auto shortReply = DecodificaDiagnostico("(FRW3AN0)", kDiagnosticoBombas);
    ASSERT_TRUE(shortReply);
    EXPECT_EQ(shortReply->entradas.size(), 1u);
    EXPECT_EQ(shortReply->texto, "RW3A");
    // Forty entries are cut to the first 32.
    const auto longReply = DecodificaDiagnostico(diagnostics('F', 40), kDiagnosticoBombas);
    ASSERT_TRUE(longReply);
    EXPECT_EQ(longReply->entradas.size(), 32u);
}

TEST(DiagnosticsTest, RefusesAnotherLetterOrFrame)
{
    const std::string pumps = diagnostics('F');
    // A pump reply is refused when sensors are asked for. So are a body with no whole entry, a
    // reply missing its last character and one missing its first.
    EXPECT_FALSE(DecodificaDiagnostico(pumps, kDiagnosticoSensores));
    ExpectAllRefused({"(F)", "(F0)", pumps.substr(0, 132), pumps.substr(1), ""},
                     [](std::string_view r) { return DecodificaDiagnostico(r, kDiagnosticoBombas); });
}

// Pads "W0000" and the given pairs with '0' to 69 characters, that is five plus 32 two-character
// pairs. Nozzles not named therefore read as zero.
std::string wireless(std::string_view pairs)
{
    std::string body = "W0000" + std::string(pairs);
    body.resize(69, '0');
    return AdicionaCheck(body);
}

TEST(WirelessTest, LevelsWithNoValueMarks)
{
    // Each pair is quality then signal, one hexadecimal digit each, in upper or lower case, with
    // '#' for no value. So "#5" gives no quality and signal 5, "F0" gives 15 and 0, and "a#" gives
    // 10 and no signal.
    const std::string reply = wireless("#5F0a#");
    ASSERT_EQ(reply.size(), kTamanhoWireless);
    const auto w = DecodificaDiagnosticoWireless(reply);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->niveis[0].qualidade);
    EXPECT_EQ(w->niveis[0].sinal, 5);
    EXPECT_EQ(w->niveis[1].qualidade, 15);
    EXPECT_EQ(w->niveis[1].sinal, 0);
    EXPECT_EQ(w->niveis[2].qualidade, 10);
    EXPECT_FALSE(w->niveis[2].sinal);
    EXPECT_EQ(w->niveis[31].sinal, 0);
}

TEST(WirelessTest, RefusesAnyOtherLength)
{
    const std::string good = wireless("");
    // One character short, one extra, another letter, or the right length with its last character
    // replaced by '0': each is refused.
    ExpectAllRefused({good.substr(0, 72), good + ")", "(X" + good.substr(2), good.substr(0, 72) + "0",
                      ""},
                     DecodificaDiagnosticoWireless);
}

TEST(CardReadTest, TagNozzleAndTime)
{
    // The body is the letter 'A', a sixteen-character tag, the nozzle code, then day, hour, minute
    // and month of two digits each, and six more characters. That 33-character body, once framed,
    // must match kTamanhoLeituraCartao.
    const std::string reply = AdicionaCheck("A00000000DEADBEEF" "0C" "14" "09" "30" "12" "000000");
    ASSERT_EQ(reply.size(), kTamanhoLeituraCartao);
    const auto c = DecodificaLeituraCartao(reply);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->tag, "00000000DEADBEEF");
    EXPECT_EQ(c->bico, "0C");
    EXPECT_EQ(c->dia, "14");
    EXPECT_EQ(c->hora, "09");
    EXPECT_EQ(c->minuto, "30");
    EXPECT_EQ(c->mes, "12");
    // Refused: '#' in place of the letter, the last character cut, one character too many, and the
    // opening parenthesis dropped.
    ExpectAllRefused({"(#" + reply.substr(2), reply.substr(0, 36), reply.substr(0, 36) + "0)",
                      reply.substr(1) + ")", ""},
                     DecodificaLeituraCartao);
}

// Builds a card slot reply from these parts in order: two characters, a six-digit position, a
// six-digit stored-card count, the sixteen-character code, four four-digit times, the flags
// character '2' and the given type character.
std::string slot(std::string_view code, char type = '1')
{
    return AdicionaCheck("00" "000012" "000040" + std::string(code) + "0800170000000000" "2" +
                         std::string(1, type));
}

TEST(CardSlotTest, StoredCardFields)
{
    const std::string reply = slot("00000000DEADBEEF", 'C');
    ASSERT_EQ(reply.size(), kTamanhoSlotCartao);
    const auto s = DecodificaSlotCartao(reply);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->posicao, "000012");
    EXPECT_EQ(s->cartoesArmazenados, "000040");
    EXPECT_EQ(s->codigo, "00000000DEADBEEF");
    EXPECT_EQ(s->horarios[0], "0800");
    EXPECT_EQ(s->horarios[1], "1700");
    EXPECT_EQ(s->horarios[3], "0000");
    EXPECT_EQ(s->flags, '2');
    // The type character is read as a hexadecimal digit, so 'C' gives 12.
    EXPECT_EQ(s->Tipo(), 12);
    EXPECT_FALSE(s->Livre());
    EXPECT_FALSE(s->FimDaMemoria());
}

TEST(CardSlotTest, FreeSlotEndOfMemoryAndBadType)
{
    // An all-zero code marks a free slot and an all-'F' code the end of memory. A non-hexadecimal
    // type character leaves the slot readable but with no type.
    EXPECT_TRUE(DecodificaSlotCartao(slot(std::string(16, '0')))->Livre());
    EXPECT_TRUE(DecodificaSlotCartao(slot(std::string(16, 'F')))->FimDaMemoria());
    EXPECT_FALSE(DecodificaSlotCartao(slot("00000000DEADBEEF", 'x'))->Tipo());
    const std::string good = slot("00000000DEADBEEF");
    // Refused: one character short, one too many, and the right length shifted left so it no
    // longer starts with the opening parenthesis.
    ExpectAllRefused({good.substr(0, 51), good.substr(0, 51) + "0)", good.substr(1) + "0", ""},
                     DecodificaSlotCartao);
}

TEST(CardSlotTest, StoreIsConfirmedByTheCodeSent)
{
    const std::string command = "(?F21G00000000DEADBEEF0800170000000000DF)";
    // The store is confirmed only when the slot read back holds the code the command sent. One
    // different digit, a cut reply, or a command with no code each gives false.
    EXPECT_TRUE(checkRtaCardSave(command, slot("00000000DEADBEEF")));
    EXPECT_FALSE(checkRtaCardSave(command, slot("00000000DEADBEEE")));
    EXPECT_FALSE(checkRtaCardSave(command, slot("00000000DEADBEEF").substr(0, 51)));
    EXPECT_FALSE(checkRtaCardSave("(?F21G)", slot("00000000DEADBEEF")));
}

TEST(CommandReplyTest, AcceptanceErrorAndTotals)
{
    // An acceptance echoes the command letter and the nozzle code.
    const auto ok = DecodificaRespostaComando("(M04)");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->forma, TRespostaComando::Forma::Aceite);
    EXPECT_EQ(ok->letra, 'M');
    EXPECT_EQ(ok->bico, "04");

    // '?' after the letter marks an error, and the letter after it names the error, 't' being
    // timeout.
    const auto error = DecodificaRespostaComando("(M?t)");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->forma, TRespostaComando::Forma::Erro);
    EXPECT_EQ(error->Erro(), ErroComando::Timeout);

    // A totals reply is 'T', a type letter, the nozzle code and the value: eight digits for type
    // 'L' and ten for type 'l'.
    const auto totals = DecodificaRespostaComando(AdicionaCheck("TL0412345678"));
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->forma, TRespostaComando::Forma::Totais);
    EXPECT_EQ(totals->tipo, 'L');
    EXPECT_EQ(totals->bico, "04");
    EXPECT_EQ(totals->valor, "12345678");

    const auto longTotals = DecodificaRespostaComando(AdicionaCheck("Tl041234567890"));
    ASSERT_TRUE(longTotals);
    EXPECT_EQ(longTotals->valor, "1234567890");
}

TEST(CommandReplyTest, ErrorLetters)
{
    EXPECT_EQ(ErroDaLetra('t'), ErroComando::Timeout);
    EXPECT_EQ(ErroDaLetra('m'), ErroComando::Modo);
    EXPECT_EQ(ErroDaLetra('b'), ErroComando::CodigoBico);
    EXPECT_EQ(ErroDaLetra('r'), ErroComando::RespostaBomba);
    // A letter outside the known ones maps to Desconhecido rather than failing.
    EXPECT_EQ(ErroDaLetra('x'), ErroComando::Desconhecido);
}

TEST(CommandReplyTest, RefusesOtherLengthsAndLetters)
{
    // All refused: nozzle codes of one or three characters, a missing closing parenthesis, a
    // letter other than 'T' for totals, and 'L' totals of seven or nine digits.
    ExpectAllRefused({"(M04", "(M0)", "(M040)", AdicionaCheck("XL0412345678"),
                      AdicionaCheck("TL041234567"), AdicionaCheck("TL04123456789"), "", "()"},
                     DecodificaRespostaComando);
}

TEST(SerialNumberTest, ModelAndNumber)
{
    // The sixteen-character reply is 'T', the model letter, "99", eight serial digits and two more
    // characters. The "99" must match, as "98" refuses, and a length off by one also refuses.
    const auto n = DecodificaNumeroSerie("(TG991234567849)");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->modelo, 'G');
    EXPECT_EQ(n->texto, "12345678");
    EXPECT_EQ(n->numero, 12345678u);
    // A non-digit inside the number keeps the reply and its text but sets the number to zero.
    const auto garbled = DecodificaNumeroSerie("(TG991234x67849)");
    ASSERT_TRUE(garbled);
    EXPECT_EQ(garbled->numero, 0u);
    ExpectAllRefused({"(TG99123456784)", "(TG9912345678490)", "(XG991234567849)", "(TG981234567849)",
                      ""},
                     DecodificaNumeroSerie);
}

TEST(EventPointerTest, SlotOfTheRing)
{
    // Characters after the four digits do not matter, and neither does a missing closing
    // parenthesis. 8191 is the highest pointer accepted, while two digits, a non-digit or another
    // letter refuse.
    EXPECT_EQ(DecodificaPonteiroEventos("(P0030xx)"), 30);
    EXPECT_EQ(DecodificaPonteiroEventos("(P8191"), 8191);
    EXPECT_EQ(DecodificaPonteiroEventos("(P0000)"), 0);
    // A pointer beyond the ring could never be reached by a read that wraps.
    ExpectAllRefused({"(P8192)", "(P9999)", "(P12a4)", "(P12)", "(E0030)", "", "(P"},
                     DecodificaPonteiroEventos);
}

std::string event(std::string_view code, std::string_view stamp, std::string_view version = "3331")
{
    // The body is "E000", a four-digit code, an eight-character time stamp, five two-character
    // parameters and a four-character version. These 30 characters frame to the 34 checked below.
    return AdicionaCheck("E000" + std::string(code) + std::string(stamp) + "0102030405" +
                         std::string(version));
}

TEST(EventTest, FieldsOfAnEvent)
{
    const std::string reply = event("0021", "5F3A2B10");
    ASSERT_EQ(reply.size(), 34u);
    const auto e = DecodificaEvento(reply);
    ASSERT_TRUE(e);
    // The code is read in decimal: "0021" gives 21.
    EXPECT_EQ(e->codigo, 21);
    EXPECT_EQ(e->horario, "5F3A2B10");
    EXPECT_FALSE(e->Vazio());
    EXPECT_EQ(e->parametros[0], "01");
    EXPECT_EQ(e->parametros[4], "05");
    // The version field "3331" is shown as "3.1".
    EXPECT_EQ(e->versao, "3.1");
}

TEST(EventTest, EmptySlotAndGarbledFields)
{
    // Code "0000" with stamp "FFFFFFFF" is reported as an empty slot.
    EXPECT_TRUE(DecodificaEvento(event("0000", "FFFFFFFF"))->Vazio());
    // A non-digit in the code leaves no code, and a non-hexadecimal version gives empty text. The
    // event still decodes.
    const auto garbled = DecodificaEvento(event("00x1", "5F3A2B10", "ZZ31"));
    ASSERT_TRUE(garbled);
    EXPECT_FALSE(garbled->codigo);
    EXPECT_EQ(garbled->versao, "");
    const std::string good = event("0021", "5F3A2B10");
    // Refused: one character short, one short but closed with a parenthesis, another letter, and a
    // missing opening parenthesis.
    ExpectAllRefused({good.substr(0, 33), good.substr(0, 32) + ")", "(X" + good.substr(2),
                      good.substr(1), ""},
                     DecodificaEvento);
}

TEST(ConfigurationTest, NozzleConfigurationFrame)
{
    // The body is 'C', the two-digit channel, the marker letter, a two-character code, the nozzle
    // and the nozzle count.
    const auto c = DecodificaConfigBico(AdicionaCheck("C01W3A0104"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->canal, "01");
    EXPECT_EQ(c->marca, 'W');
    EXPECT_EQ(c->codigoVirgula, "3A");
    EXPECT_EQ(c->bico, "01");
    EXPECT_EQ(c->numeroBicos, "04");
    // A shorter reply, one extra digit and the letter 'H' in place of 'C' are all refused.
    ExpectAllRefused({"(C01W3A01)", AdicionaCheck("C01W3A010"), AdicionaCheck("H01W3A0104"), "(&H)",
                      ""},
                     DecodificaConfigBico);
}

TEST(AddressBlockTest, FourTimeStamps)
{
    // Four stamps of eight digits each, read as day, month, hour and minute in that order.
    const auto b = DecodificaBlocoEnderecos("(01020304" "05060708" "09101112" "13141516)");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->marcas[0].dia, "01");
    EXPECT_EQ(b->marcas[0].mes, "02");
    EXPECT_EQ(b->marcas[0].hora, "03");
    EXPECT_EQ(b->marcas[0].minuto, "04");
    EXPECT_EQ(b->marcas[3].minuto, "16");
    // A stamp one digit short, a missing opening parenthesis, an empty reply and "(0)" are
    // refused.
    ExpectAllRefused({"(0102030405060708091011121314151)", "01020304050607080910111213141516)", "",
                      "(0)"},
                     DecodificaBlocoEnderecos);
}

}  // namespace
}  // namespace dvq::protocol
