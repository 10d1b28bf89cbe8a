// The protocol library against the controller simulator: both were written
// from the same protocol, apart. Every command of the newer manager goes out
// as the library builds it, over TCP on 127.0.0.1, and every reply must
// decode with the library's decoder to what the scenario below set.
#include <gtest/gtest.h>

#include "dvq/protocol/cards.h"
#include "dvq/protocol/command_reply.h"
#include "dvq/protocol/commands.h"
#include "dvq/protocol/field_values.h"
#include "dvq/protocol/diagnostics.h"
#include "dvq/protocol/frame.h"
#include "dvq/protocol/fuelling.h"
#include "dvq/protocol/identification.h"
#include "dvq/protocol/status.h"
#include "reply_fields.h"
#include "simulator_session.h"

namespace {

using namespace dvq::crosscheck;
using namespace dvq::protocol;
using C = Comando;
using D = Decodificador;

// Type 6 with firmware "3.A" (4.0: the second digit is hexadecimal), three
// configured channels, two fuellings queued (stored as records 40 and 41),
// stored records written, erased and never written, events round the end of
// the ring, two cards in memory and two card reads waiting.
constexpr char kCenario[] = R"({
  "identity": {"type": 6, "firmware": "3.A", "monitor": "1.2", "network": true, "battery": "7A",
               "serial": "00098765", "model": "K"},
  "clock": "2026-03-05 14:07:00",
  "pumps": "LEPBFLLLALLLLLLLLLLLLLLLLLLLLLLL",
  "identifier_states": "ABCLEFLLLLLLLLLLLLLLLLLLLLLLLLLL",
  "channels": [{"channel": 1, "brand": "W", "decimal": "3A", "nozzle": 1, "count": 4},
               {"channel": 2, "brand": "G", "decimal": "2E", "nozzle": 1, "count": 2},
               {"channel": 3, "brand": "T", "decimal": "3E", "nozzle": 1, "count": 1}],
  "sensors": [{"channel": 1, "nozzle": 1, "function": "20FE"},
              {"channel": 2, "nozzle": 2, "function": "10F2"}],
  "diagnostics": {"10": "!W3A", "23": "?X00"},
  "sensor_diagnostics": {"0C": "FI27"},
  "wireless": {"04": "F9", "05": "#3"},
  "nozzles": {"04": {"totaliser": 1234567890, "money": 87654321, "price": 5899, "density": 7450},
              "09": {"error": "r"}},
  "next_record": 40,
  "fuellings": [
    {"nozzle": "05", "total": 123456, "volume": 20930, "price": 5899, "price_code": "3", "volume_code": "A",
     "duration": 95, "time": "2026-03-05 13:58:00", "totaliser": 5551234,
     "tag1": "00000000DEADBEEF", "tag2": "0000000000C0FFEE"},
    {"nozzle": "06", "total": 5000, "volume": 1234, "price": 405, "price_code": "2", "volume_code": "E",
     "duration": 4660, "time": "2026-02-28 09:05:00", "totaliser": 99, "extra": "7Z"}
  ],
  "records": [
    {"number": 0, "nozzle": "07", "total": 7777, "volume": 3333, "price": 1234, "price_code": "1",
     "volume_code": "F", "time": "2026-03-04 10:11:00", "totaliser": 100000},
    {"number": 1, "erased": true},
    {"number": 2, "nozzle": "0C", "total": 250, "volume": 25, "price": 1000, "price_code": "9",
     "volume_code": "5", "time": "2026-01-31 23:59:00", "totaliser": 42, "tag1": "1122334455667788"}
  ],
  "live": [{"nozzle": "04", "value": 123456, "tag": "00000000DEADBEEF"}, {"nozzle": "0C", "value": 7}],
  "card_reads": [{"tag": "0000000011112222", "nozzle": "04", "time": "2026-03-05 14:00:00"},
                 {"tag": "00000000AABBCCDD", "nozzle": "0C", "time": "2026-11-30 23:59:00"}],
  "cards": [{"slot": 0, "code": "0000000011112222", "flags": "2", "type": "1"},
            {"slot": 3, "code": "00000000AABBCCDD", "flags": "6", "type": "A", "shifts": "0800120013001800"}],
  "address_blocks": {"0": "01020304050607081112131415161718", "10": "28021530010100001507120030110845"},
  "event_pointer": 8190,
  "events": [
    {"code": 12, "stamp": "1A2B3C4D", "params": ["01", "02", "03", "04", "05"], "version": "31"},
    {"code": 7, "stamp": "00A1B2C3", "params": ["10", "20", "30", "40", "50"]},
    {"code": 1234, "stamp": "00000001", "params": ["AB", "CD", "EF", "01", "23"], "version": "2F"}
  ],
  "event_texts": {"12": "Queda de energia", "1234": "Texto longo demais para caber"},
  "erase_guard": "73194625"
})";

// The scenario's controller as the manager's identification sees it: identifier type with version
// 4.0, the "4" that the status reply reports for firmware "3.A". Commands built from it are the
// forms the manager picks for this controller, so steps can use them without first running the
// identification.
const Controlador kTipo6Firmware4{kTipoIdentificador, Versao::De(4, 0)};

// The first queued fuelling as the fuelling decoder must show it. Total 123456 gives "1234,56".
// Volume 20930 with volume code "A" gives "0209,30". Price 5899 with price code "3" gives "5,899".
// Duration 95 gives hex "005F". Totaliser 5551234 gives "00055512,34". The address "0040" is the
// next_record number it was stored under.
const Campos kAbastecimento1{
    {"total", "1234,56"},       {"volume", "0209,30"}, {"preco", "5,899"}, {"codigoPreco", "3"},
    {"codigoVolume", "A"},      {"duracao", "005F"},   {"bico", "05"},     {"dia", "05"},
    {"hora", "13"},             {"minuto", "58"},      {"mes", "03"},      {"endereco", "0040"},
    {"totalizador", "00055512,34"}};
// The second queued fuelling, stored right after the first at "0041". Total 5000 reads "0050,00".
// Volume 1234 with code "E" reads "001,234", and price 405 with code "2" reads "04,05", so the
// codes move the comma. Duration 4660 is hex "1234", and totaliser 99 reads "00000000,99". Its
// scenario entry has no tags, so the extended reply carries sixteen zeros for each tag.
const Campos kAbastecimento2{
    {"total", "0050,00"},       {"volume", "001,234"}, {"preco", "04,05"}, {"codigoPreco", "2"},
    {"codigoVolume", "E"},      {"duracao", "1234"},   {"bico", "06"},     {"dia", "28"},
    {"hora", "09"},             {"minuto", "05"},      {"mes", "02"},      {"endereco", "0041"},
    {"totalizador", "00000000,99"}};

// Stored record 0 as the record decoder must show it: the fuelling fields plus "estado". Volume
// code "F" puts three decimals on both total and volume ("007,777", "003,333"). Price code "1"
// gives one decimal ("123,4"). A record without a duration reads "0000", and totaliser 100000
// reads "00001000,00".
const Campos kRegistro0{
    {"estado", "gravado"}, {"total", "007,777"}, {"volume", "003,333"}, {"preco", "123,4"},
    {"codigoPreco", "1"},  {"codigoVolume", "F"}, {"duracao", "0000"},  {"bico", "07"},
    {"dia", "04"},         {"hora", "10"},        {"minuto", "11"},     {"mes", "03"},
    {"endereco", "0000"},  {"totalizador", "00001000,00"}};

// Takes the fields by value, so the shared constants stay untouched and each step gets its own
// copy with both tags set. The extended fuelling reply decodes to the plain fields plus tag1 and
// tag2.
Campos ComTags(Campos campos, const std::string& tag1, const std::string& tag2)
{
    campos["tag1"] = tag1;
    campos["tag2"] = tag2;
    return campos;
}

// A queued fuelling read back as a stored record decodes to the same fields plus estado "gravado",
// which this adds to a copy.
Campos Gravado(Campos campos)
{
    campos["estado"] = "gravado";
    return campos;
}

// Expected form of a terminal command the controller took: the command letter and the nozzle it
// echoes.
Campos Aceite(char letra, const std::string& bico)
{
    return {{"forma", "aceite"}, {"letra", std::string(1, letra)}, {"bico", bico}};
}

// Expected form of a refused terminal command: the command letter and a one-character error, as
// the steps below use 'b', 'm', 'r' and 't'.
Campos Erro(char letra, char erro)
{
    return {{"forma", "erro"}, {"letra", std::string(1, letra)}, {"erro", std::string(1, erro)}};
}

// Expected form of a totals reply. The letter is always "T", and tipo echoes the kind asked, so
// "litros" yields 'l' with ten digits where "L" yields eight.
Campos Totais(char tipo, const std::string& bico, const std::string& valor)
{
    return {{"forma", "totais"}, {"letra", "T"}, {"tipo", std::string(1, tipo)}, {"bico", bico}, {"valor", valor}};
}

// Replies read with Texto are compared as the raw frame, under the single key "texto".
Campos Literal(const std::string& texto) { return {{"texto", texto}}; }

// Expected card-slot fields. Flags is one character, and each shift pair is given already joined
// as two four-digit times with a dash.
Campos Slot(const std::string& posicao, const std::string& cartoes, const std::string& situacao,
            const std::string& codigo, const std::string& turnoA, const std::string& turnoB, char flags,
            const std::string& tipo)
{
    return {{"posicao", posicao}, {"cartoes", cartoes}, {"situacao", situacao}, {"codigo", codigo},
            {"turnoA", turnoA},   {"turnoB", turnoB},   {"flags", std::string(1, flags)}, {"tipo", tipo}};
}

// Adds the store reader's verdict to a copy: "sim" when the manager takes the store as accepted,
// "nao" otherwise.
Campos Aceito(Campos campos, bool aceito)
{
    campos["aceito"] = aceito ? "sim" : "nao";
    return campos;
}

// Unwraps builders that can fail. A failed build is a non-fatal failure that shows its erro, and
// the text is still returned so the remaining steps run.
std::string Montado(const ComandoMontado& comando)
{
    EXPECT_TRUE(comando) << comando.erro;
    return comando.texto;
}

// Each test constructs its own session and starts it with its own scenario. Changes made by a
// step, such as acknowledgements, price writes or card stores, are seen only by later steps of the
// same test.
class SimulatorCrossCheck : public ::testing::Test {
protected:
    // The session returns an empty string when the scenario starts and error text otherwise.
    // ASSERT_EQ leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test when the start fails.
    void Inicia(const std::string& cenario = kCenario) { ASSERT_EQ(sessao.Inicia(cenario), ""); }

    // The TCP session every step goes through; the simulator state behind it persists from step to
    // step.
    SessaoSimulador sessao;
};

// Each step sends one frame, reads the reply through the step's Leitor and compares the fields
// with the expected list. Firmware "3.A" reports as "4" while textoFirmware keeps "3.A", and
// monitor "1.2" becomes "1,2". Both status commands decode the same identification; their letters
// come from pumps and from identifier_states.
TEST_F(SimulatorCrossCheck, PolledRepliesDecodeToTheScenario)
{
    ASSERT_NO_FATAL_FAILURE(Inicia());
    sessao.Executa({
        {"status", C::Status, ComandoStatus(), Status(kMarcaAutomacao),
         {{{"letras", "LEPBFLLLALLLLLLLLLLLLLLLLLLLLLLL"}, {"automacao", "sim"}, {"tipo", "6"},
           {"firmware", "4"}, {"textoFirmware", "3.A"}, {"monitor", "1,2"}, {"rede", "sim"},
           {"bateria", "11,96 V"}}},
         D::Status},
        {"identifier status", C::StatusTgx, ComandoStatusTgx(), Status(kMarcaIdentificador),
         {{{"letras", "ABCLEFLLLLLLLLLLLLLLLLLLLLLLLLLL"}, {"automacao", "sim"}, {"tipo", "6"},
           {"firmware", "4"}, {"textoFirmware", "3.A"}, {"monitor", "1,2"}, {"rede", "sim"},
           {"bateria", "11,96 V"}}},
         D::StatusTgx},
        {"plain fuelling", C::Abastecimento, "(&A)", Abastecimento(), {kAbastecimento1}, D::Abastecimento},
        {"extended fuelling", C::AbastecimentoEstendido, ComandoAbastecimentoEstendido(), Abastecimento(),
         {ComTags(kAbastecimento1, "00000000DEADBEEF", "0000000000C0FFEE")}, D::Abastecimento},
        {"live view", C::Visualizacao, ComandoVisualizacao(kTipo6Firmware4), Visualizacao(),
         {{{"entradas", "2"}, {"04", "1234,56"}, {"0C", "0000,07"}}}, D::Visualizacao},
        {"live tags", C::VisualizacaoTag, ComandoVisualizacaoTag(), VisualizacaoTag(),
         {{{"entradas", "2"}, {"04", "00000000DEADBEEF"}, {"0C", "sem identificador"}}}, D::VisualizacaoTag},
        {"card read", C::LeituraCartao, ComandoLeituraCartao(kTipo6Firmware4), LeituraCartao(),
         {{{"tag", "0000000011112222"}, {"bico", "04"}, {"dia", "05"}, {"hora", "14"}, {"minuto", "00"},
           {"mes", "03"}}},
         D::Cartao},
        {"pump diagnostics", C::Diagnostico, ComandoDiagnostico(), Diagnostico(kDiagnosticoBombas),
         {[] {
             // Channels start four nozzle codes apart from "04". Channel 1 with count 4 covers 04
             // to 07, channel 2 with count 2 covers 08 and 09, and channel 3 with count 1 covers
             // 0C. Each entry ends with its channel's brand and decimal code. "10" and "23" come
             // from the scenario's diagnostics as written, and every other nozzle gets "N-00".
             Campos c = PorBico({{"04", "RW3A"}, {"05", "RW3A"}, {"06", "RW3A"}, {"07", "RW3A"},
                                 {"08", "FG2E"}, {"09", "RG2E"}, {"0C", "RT3E"}, {"10", "!W3A"},
                                 {"23", "?X00"}},
                                "N-00");
             // PorBico fills only nozzle keys, so the entry count is added separately: codes 04 to
             // 23 are hexadecimal, and 0x23 - 0x04 + 1 = 32.
             c["entradas"] = "32";
             return c;
         }()},
         D::Diagnostico},
        {"sensor diagnostics", C::DiagnosticoSensor, ComandoDiagnosticoSensor(),
         Diagnostico(kDiagnosticoSensores),
         {[] {
             // A sensor's entry sits at its channel's first nozzle plus its nozzle number minus
             // one, and ends with the first two digits of its function. Channel 1 nozzle 1 with
             // "20FE" gives 04 "RI20". Channel 2 nozzle 2 with "10F2" gives 09 "RI10". The 0C
             // entry comes from sensor_diagnostics as written.
             Campos c = PorBico({{"04", "RI20"}, {"09", "RI10"}, {"0C", "FI27"}}, "N-00");
             c["entradas"] = "32";
             return c;
         }()},
         D::DiagnosticoSensor},
        {"wireless", C::DiagnosticoWireless, ComandoDiagnosticoWireless(), Wireless(),
         {PorBico({{"04", "15/9"}, {"05", "-/3"}}, "-/-")}, D::Wireless},
        {"serial number", C::NumeroSerie, ComandoNumeroSerie(), NumeroSerie(),
         {{{"modelo", "K"}, {"numero", "98765"}}}},
    });
}

// Follows the manager's startup: the status and then the serial number fill an Identificacao. The
// controller it yields must choose the extended fuelling command and a card-read command, whose
// replies are then decoded.
TEST_F(SimulatorCrossCheck, IdentificationChoosesThePolledCommands)
{
    ASSERT_NO_FATAL_FAILURE(Inicia());
    Identificacao identificacao;
    const auto status = DecodificaStatus(sessao.Troca(ComandoStatus()));
    ASSERT_TRUE(status && status->automacao);
    // A fresh Identificacao takes the type 6 it is given as a change of type.
    EXPECT_TRUE(AplicaAutomacao(identificacao, *status->automacao).tipoMudou);
    const auto serie = DecodificaNumeroSerie(sessao.Troca(ComandoNumeroSerie()));
    ASSERT_TRUE(serie);
    AplicaNumeroSerie(identificacao, *serie);
    // The serial "00098765" is shown after the model letter, without its leading zeros.
    EXPECT_EQ(TextoAutomacaoEncontrada(identificacao), "Automação encontrada: DVQ-06  Versão: 4  Serie: K-98765");

    const Controlador controlador = identificacao.ComoControlador();
    // For type 6 with version 4, the general fuelling builder returns exactly the extended
    // command.
    EXPECT_EQ(ComandoAbastecimento(controlador), ComandoAbastecimentoEstendido());
    const auto fuelling = DecodificaAbastecimento(sessao.Troca(ComandoAbastecimento(controlador)));
    ASSERT_TRUE(fuelling);
    // Only the extended reply carries tag1, so this value shows that the extended form went out
    // and was decoded.
    EXPECT_EQ(fuelling->tag1, "00000000DEADBEEF");
    const auto leitura = DecodificaLeituraCartao(sessao.Troca(ComandoLeituraCartao(controlador)));
    ASSERT_TRUE(leitura);
    EXPECT_EQ(leitura->tag, "0000000011112222");
}

// Polling repeats the head of the queue until Incrementa. Two acknowledgements empty the two-entry
// queue, after which both fuelling forms get "(0)", which the decoder refuses.
TEST_F(SimulatorCrossCheck, FuellingQueueMovesOnlyWithIncrementa)
{
    ASSERT_NO_FATAL_FAILURE(Inicia());
    // Built from the controller value; the tags in its replies show it is the extended form.
    const std::string extended = ComandoAbastecimento(kTipo6Firmware4);
    sessao.Executa({
        {"head", C::AbastecimentoEstendido, extended, Abastecimento(),
         {ComTags(kAbastecimento1, "00000000DEADBEEF", "0000000000C0FFEE")}, D::Abastecimento},
        {"head again, not yet acknowledged", C::AbastecimentoEstendido, extended, Abastecimento(),
         {ComTags(kAbastecimento1, "00000000DEADBEEF", "0000000000C0FFEE")}, D::Abastecimento},
        {"acknowledge", C::Incrementa, ComandoIncrementa(), nullptr, {}},
        {"next", C::AbastecimentoEstendido, extended, Abastecimento(),
         {ComTags(kAbastecimento2, std::string(16, '0'), std::string(16, '0'))}, D::Abastecimento},
        {"next, plain", C::Abastecimento, "(&A)", Abastecimento(), {kAbastecimento2}, D::Abastecimento},
        {"acknowledge", C::Incrementa, ComandoIncrementa(), nullptr, {}},
        {"empty queue", C::AbastecimentoEstendido, extended, Abastecimento(), {Recusada("(0)")}, D::Nenhum},
        {"empty queue, plain", C::Abastecimento, "(&A)", Abastecimento(), {Recusada("(0)")}, D::Nenhum},
    });
}

// Card reads follow the same rule as fuellings: the head stays until ConfirmaCartao, and once both
// reads are confirmed the reply is "(0)".
TEST_F(SimulatorCrossCheck, CardReadsStayUntilConfirmed)
{
    ASSERT_NO_FATAL_FAILURE(Inicia());
    const std::string read = ComandoLeituraCartao(kTipo6Firmware4);
    const Campos first{{"tag", "0000000011112222"}, {"bico", "04"}, {"dia", "05"},
                       {"hora", "14"}, {"minuto", "00"}, {"mes", "03"}};
    // The second read's time "2026-11-30 23:59:00" decodes to dia 30, mes 11, hora 23 and minuto
    // 59; the year is not among the fields.
    const Campos second{{"tag", "00000000AABBCCDD"}, {"bico", "0C"}, {"dia", "30"},
                        {"hora", "23"}, {"minuto", "59"}, {"mes", "11"}};
    sessao.Executa({
        {"first read", C::LeituraCartao, read, LeituraCartao(), {first}, D::Cartao},
        {"kept until confirmed", C::LeituraCartao, read, LeituraCartao(), {first}, D::Cartao},
        {"confirm", C::ConfirmaCartao, ComandoConfirmaCartao(), nullptr, {}},
        {"second read", C::LeituraCartao, read, LeituraCartao(), {second}, D::Cartao},
        {"confirm", C::ConfirmaCartao, ComandoConfirmaCartao(), nullptr, {}},
        {"nothing waiting", C::LeituraCartao, read, LeituraCartao(), {Recusada("(0)")}, D::Nenhum},
    });
}

// Totals read nozzle 04's scenario values: money 87654321, price 5899 as "00005899" and density
// 7450. Nozzle 0A lies between channel 2's 08–09 and channel 3's 0C, so it is refused with 'b'. 2A
// is past the last code 23, so it is refused the same way. Nozzle 09's scenario error "r" comes
// back as the pump's own error.
TEST_F(SimulatorCrossCheck, TerminalCommandsAreAcknowledgedOrRefused)
{
    ASSERT_NO_FATAL_FAILURE(Inicia());
    // One reader covers acknowledgements, refusals and totals, telling them apart in the forma
    // field. Writes persist: after price 6109 the U total reads "00006109", and after the
    // totaliser write "123" the L total reads "00000123". A typed frame with its checksum added
    // gets the density total. One sent as it stands gets the serial number reply.
    const Leitor r = RespostaComando();
    sessao.Executa({
        {"litres", C::Totais, ComandoTotais("04", "L"), r, {Totais('L', "04", "12345678")}},
        {"litres, 10 digits", C::Totais, ComandoTotais("04", "litros"), r, {Totais('l', "04", "1234567890")}},
        {"money", C::Totais, ComandoTotais("04", "$"), r, {Totais('$', "04", "87654321")}},
        {"unit price", C::Totais, ComandoTotais("04", "U"), r, {Totais('U', "04", "00005899")}},
        {"pointer", C::Totais, ComandoTotais("04", "P"), r, {Totais('P', "04", "00000042")}},
        {"density", C::Totais, ComandoTotais("04", "D"), r, {Totais('D', "04", "00007450")}},
        {"unknown kind", C::Totais, ComandoTotais("04", "X"), r, {Erro('T', 'm')}},
        {"nozzle not configured", C::Totais, ComandoTotais("0A", "L"), r, {Erro('T', 'b')}},

        {"price", C::PrecoUnitario, ComandoPrecoUnitario("04", "6109"), r, {Aceite('U', "04")}},
        {"price taken", C::Totais, ComandoTotais("04", "U"), r, {Totais('U', "04", "00006109")}},
        {"price too long", C::PrecoUnitario, ComandoPrecoUnitario("04", "12345"), r, {Erro('U', 'r')}},
        {"price, pump not answering", C::PrecoUnitario, ComandoPrecoUnitario("08", "1000"), r,
         {Erro('U', 't')}},
        {"preset padded to 6", C::Preset, ComandoPreset("04", "12"), r, {Aceite('P', "04")}},
        {"preset, nozzle outside the controller", C::Preset, ComandoPreset("2A", "100"), r, {Erro('P', 'b')}},
        {"preset, pump's own error", C::Preset, ComandoPreset("09", "100"), r, {Erro('P', 'r')}},
        {"mode", C::Modo, ComandoModo("04", "Bloquear"), r, {Aceite('M', "04")}},
        {"every mode letter", C::Modo, ComandoModo("05", std::string(1, kModos.back())), r, {Aceite('M', "05")}},
        {"unknown mode", C::Modo, ComandoModo("04", "X"), r, {Erro('M', 'm')}},
        {"factor padded to 6", C::FatorMultiplicador, ComandoFatorMultiplicador("04", "1"), r,
         {Aceite('D', "04")}},
        {"factor, nozzle not configured", C::FatorMultiplicador, ComandoFatorMultiplicador("0B", "1"), r,
         {Erro('D', 'b')}},

        {"totaliser write", C::GravaEncerrante, Montado(ComandoGravaEncerrante("04", "123")), r,
         {Aceite('E', "04")}},
        {"totaliser taken", C::Totais, ComandoTotais("04", "L"), r, {Totais('L', "04", "00000123")}},
        {"totaliser write, nozzle not configured", C::GravaEncerrante,
         Montado(ComandoGravaEncerrante("0A", "1")), r, {Erro('E', 'b')}},

        {"typed with its checksum added", C::Manual, ComandoManual("(&T04D)", true), r,
         {Totais('D', "04", "00007450")}},
        {"typed as it stands", C::Manual, ComandoManual("(&T99N3A)", false), NumeroSerie(),
         {{{"modelo", "K"}, {"numero", "98765"}}}},
    });
}

// Setting replies are compared raw: "(&H)" and "(&C)" accept, while "(H?r)" and "(C?r)" refuse. 29
// February is accepted in 2028, a leap year, and refused in 2027; hour 24 is refused.
TEST_F(SimulatorCrossCheck, ClockAndCalendar)
{
    ASSERT_NO_FATAL_FAILURE(Inicia());
    const Leitor t = Texto();
    sessao.Executa({
        {"clock", C::Relogio, Montado(ComandoRelogio(31, 9, 30)), t, {Literal("(&H)")}},
        {"hour that does not exist", C::Relogio, Montado(ComandoRelogio(5, 24, 0)), t, {Literal("(H?r)")}},
        {"calendar", C::Calendario, Montado(ComandoCalendario(29, 2, 2028)), t, {Literal("(&C)")}},
        {"date that does not exist", C::Calendario, Montado(ComandoCalendario(29, 2, 2027)), t,
         {Literal("(C?r)")}},
    });
}

// Configuration writes must show up in the later configuration reads and sensor diagnostics of the
// same session.
TEST_F(SimulatorCrossCheck, ConfigurationRunsFollowTheConfigurationCommands)
{
    ASSERT_NO_FATAL_FAILURE(Inicia());
    const Leitor b = ConfigBico();
    const Leitor t = Texto();
    // One expected pump channel. In this scenario bico is always "01", and bicos carries the
    // count, so channel 1 with count 4 reads "04".
    const auto canal = [](const char* c, const char* marca, const char* virgula, const char* bicos) {
        return Campos{{"canal", c}, {"marca", marca}, {"virgula", virgula}, {"bico", "01"}, {"bicos", bicos}};
    };
    // Identifier lines come back as frames of their own, so each expected entry is its body with
    // the library's checksum added, as in "I010120FE" for channel 01, nozzle 01, function 20FE.
    const auto sensor = [](const std::string& corpo) { return Literal(AdicionaCheck(corpo)); };
    // Count "00" unconfigures a channel: after configuring channel 4 with three nozzles and
    // channel 2 with none, the pump run lists 01, 03 and 04. The access sensor on channel 3 nozzle
    // 2 reads "I030227EA". An identifier line with count "00" removes the identifier on that
    // channel.
    sessao.Executa({
        {"pumps", C::LeConfiguracao, ComandoLeConfiguracao(), b,
         {canal("01", "W", "3A", "04"), canal("02", "G", "2E", "02"), canal("03", "T", "3E", "01")}},
        {"identifiers", C::LeConfiguracaoTgx, ComandoLeConfiguracaoTgx(), t,
         {sensor("I010120FE"), sensor("I020210F2")}},
        {"configure channel 4", C::ConfiguraBico, Montado(ComandoConfiguraBico("R", "04", "2A", "01", "03")),
         nullptr, {}},
        {"unconfigure channel 2", C::ConfiguraBico, Montado(ComandoConfiguraBico("W", "02", "3A", "01", "00")),
         nullptr, {}},
        {"pumps changed", C::LeConfiguracao, ComandoLeConfiguracao(), b,
         {canal("01", "W", "3A", "04"), canal("03", "T", "3E", "01"), canal("04", "R", "2A", "03")}},
        {"sensor for access", C::ConfiguraSensor, ComandoConfiguraSensor(3, 2, FuncaoSensor::Acesso), nullptr, {}},
        {"unconfigure identifier", C::ConfiguraTgx, Montado(ComandoConfiguraBico("I", "01", "01", "00", "00")),
         nullptr, {}},
        {"configure identifier", C::ConfiguraTgx, Montado(ComandoConfiguraBico("I", "05", "3A", "01", "02")),
         nullptr, {}},
        {"identifiers changed", C::LeConfiguracaoTgx, ComandoLeConfiguracaoTgx(), t,
         {sensor("I020210F2"), sensor("I030227EA"), sensor("I053A0102")}},
        {"unconfigure the configured identifier", C::ConfiguraTgx,
         Montado(ComandoConfiguraBico("I", "05", "01", "00", "00")), nullptr, {}},
        {"configured identifier gone", C::LeConfiguracaoTgx, ComandoLeConfiguracaoTgx(), t,
         {sensor("I020210F2"), sensor("I030227EA")}},
        {"sensor diagnostics follow", C::DiagnosticoSensor, ComandoDiagnosticoSensor(),
         Diagnostico(kDiagnosticoSensores),
         {[] {
             // Traced from the changed configuration. Channel 1's identifier is gone, so 04 falls
             // back to "N-00". Channel 2's sensor keeps 09 "RI10", though channel 2's pumps were
             // unconfigured. The access sensor on channel 3 nozzle 2 gives 0D "RI27". 0C keeps the
             // scenario's own entry.
             Campos c = PorBico({{"09", "RI10"}, {"0C", "FI27"}, {"0D", "RI27"}}, "N-00");
             c["entradas"] = "32";
             return c;
         }()},
         D::DiagnosticoSensor},
    });
}

TEST_F(SimulatorCrossCheck, EmptyConfigurationRunsAnswerNothingToReport)
{
    // Scenario "{}" has no channels or identifiers. The pump configuration reader refuses the bare
    // "(0)", while the identifier run shows it as text.
    ASSERT_NO_FATAL_FAILURE(Inicia("{}"));
    sessao.Executa({
        {"pumps", C::LeConfiguracao, ComandoLeConfiguracao(), ConfigBico(), {Recusada("(0)")}},
        {"identifiers", C::LeConfiguracaoTgx, ComandoLeConfiguracaoTgx(), Texto(), {Literal("(0)")}},
    });
}

TEST_F(SimulatorCrossCheck, HistoryAddressBlocksAndEvents)
{
    ASSERT_NO_FATAL_FAILURE(Inicia());
    const Leitor bloco = BlocoEnderecos();
    // Block 0's 32 digits split into four groups of eight, each shown as two pairs with a slash, a
    // space and two pairs with a colon: "01020304" reads "01/02 03:04".
    const Campos bloco0{{"1", "01/02 03:04"}, {"2", "05/06 07:08"}, {"3", "11/12 13:14"}, {"4", "15/16 17:18"}};
    // Expected event fields: the parameters come as one space-separated string, and versao as
    // digit, dot, digit.
    const auto evento = [](const char* codigo, const char* horario, const char* vazio, const char* parametros,
                           const char* versao) {
        return Campos{{"codigo", codigo},  {"horario", horario},       {"vazio", vazio},
                      {"versao", versao}, {"parametros", parametros}};
    };
    // Block 16 returns block 0's entries, and an unset block reads all zeros. Events were stored
    // from 8190: 8191 holds the second and 0 the third, past the ring's end. The pointer reads 1,
    // one past that. Version "31" shows "3.1", and an event without one shows the firmware's
    // "3.A". Event texts are padded or cut to 20 characters, and code 7, with no text, reads
    // "Evento 0007".
    sessao.Executa({
        {"address block 0", C::LeEnderecos, ComandoLeEnderecos(0), bloco, {bloco0}},
        {"address block 10", C::LeEnderecos, ComandoLeEnderecos(10), bloco,
         {{{"1", "28/02 15:30"}, {"2", "01/01 00:00"}, {"3", "15/07 12:00"}, {"4", "30/11 08:45"}}}},
        {"address block 16 is block 0", C::LeEnderecos, ComandoLeEnderecos(16), bloco, {bloco0}},
        {"address block never set", C::LeEnderecos, ComandoLeEnderecos(5), bloco,
         {{{"1", "00/00 00:00"}, {"2", "00/00 00:00"}, {"3", "00/00 00:00"}, {"4", "00/00 00:00"}}}},

        {"record written", C::LeRegistro, ComandoLeRegistro(0), RegistroLog(0),
         {kRegistro0}},
        {"record erased", C::LeRegistro, ComandoLeRegistro(1), RegistroLog(1), {{{"estado", "apagado"}}}},
        {"record with other decimal codes", C::LeRegistro, ComandoLeRegistro(2), RegistroLog(2),
         {{{"estado", "gravado"}, {"total", "00025,0"}, {"volume", "00002,5"}, {"preco", "1000"},
           {"codigoPreco", "9"}, {"codigoVolume", "5"}, {"duracao", "0000"}, {"bico", "0C"}, {"dia", "31"},
           {"hora", "23"}, {"minuto", "59"}, {"mes", "01"}, {"endereco", "0002"},
           {"totalizador", "00000000,42"}}}},
        {"record never written", C::LeRegistro, ComandoLeRegistro(3), RegistroLog(3), {{{"estado", "vazio"}}}},
        {"queued fuelling is in the history", C::LeRegistro, ComandoLeRegistro(40), RegistroLog(40),
         {Gravado(kAbastecimento1)}},

        {"event pointer", C::LePonteiroEventos, ComandoLePonteiroEventos(), PonteiroEventos(),
         {{{"ponteiro", "1"}}}},
        {"event", C::LeEvento, ComandoLeEvento(8190), Evento(),
         {evento("12", "1A2B3C4D", "nao", "01 02 03 04 05", "3.1")}},
        {"event with the firmware's version", C::LeEvento, ComandoLeEvento(8191), Evento(),
         {evento("7", "00A1B2C3", "nao", "10 20 30 40 50", "3.A")}},
        {"event after the ring's end", C::LeEvento, ComandoLeEvento(0), Evento(),
         {evento("1234", "00000001", "nao", "AB CD EF 01 23", "2.F")}},
        {"empty slot", C::LeEvento, ComandoLeEvento(100), Evento(),
         {evento("0", "FFFFFFFF", "sim", "00 00 00 00 00", "0.0")}},

        {"event text", C::LeTextoEvento, ComandoLeTextoEvento(12), Texto(), {Literal("(Queda de energia    )")}},
        {"event text cut", C::LeTextoEvento, ComandoLeTextoEvento(1234), Texto(),
         {Literal("(Texto longo demais p)")}},
        {"event without a text", C::LeTextoEvento, ComandoLeTextoEvento(7), Texto(),
         {Literal("(Evento 0007         )")}},
    });
}

// Another number gets "(C?r)" and record 0 is kept. The command built without an argument gets
// "(C#)" and empties both the history, so record 40 reads "vazio", and the fuelling queue.
TEST_F(SimulatorCrossCheck, EraseOfTheFuellingMemoryNeedsItsGuardNumber)
{
    ASSERT_NO_FATAL_FAILURE(Inicia());
    sessao.Executa({
        {"another number", C::ApagaAbastecimentos, Montado(ComandoApagaAbastecimentos("12345678")), Texto(),
         {Literal("(C?r)")}},
        {"nothing erased", C::LeRegistro, ComandoLeRegistro(0), RegistroLog(0),
         {kRegistro0}},
        {"the guard number", C::ApagaAbastecimentos, Montado(ComandoApagaAbastecimentos()), Texto(),
         {Literal("(C#)")}},
        {"history emptied", C::LeRegistro, ComandoLeRegistro(40), RegistroLog(40), {{{"estado", "vazio"}}}},
        {"queue emptied", C::AbastecimentoEstendido, ComandoAbastecimentoEstendido(), Abastecimento(),
         {Recusada("(0)")}},
    });
}

// The scenario holds cards in slots 0 and 3. Slot 1 is therefore the first free slot, and slot 4,
// the one after the last card, reads code all F with situacao "fim".
TEST_F(SimulatorCrossCheck, CardSlotsReadStoreAndErase)
{
    ASSERT_NO_FATAL_FAILURE(Inicia());
    // The card code that the steps below store, store again and erase.
    const std::string novo = "0000000099887766";
    // Yields the flags character that the stored slot reads back as 'A'.
    const char flags = DigitoFlagsCartao(true, false, true);
    // Captures the code and flags by reference, so only the type varies. Shift times "0600" and
    // "1400" read back as turnoA "0600-1400".
    const auto grava = [&](char tipo) {
        return ComandoGravaCartao(flags, tipo, novo, {"0600", "1400", "0000", "0000"});
    };
    // Slot 1 after the store: the card count goes from 2 to 3, and type '3' reads "3".
    const Campos slot1 = Slot("000001", "000003", "cartao", novo, "0600-1400", "0000-0000", 'A', "3");
    // Storing the same code again keeps slot 1 and changes only the type.
    Campos slot1Tipo4 = slot1;
    slot1Tipo4["tipo"] = "4";
    // Slot 1 after the new card is erased: free again, with the count back at 2.
    const Campos livre = Slot("000001", "000002", "livre", std::string(16, '0'), "0000-0000", "0000-0000", '0',
                              "0");
    // Slot 3's type "A" reads "10". Erasing with the new code but slot "3" leaves slot 3's card in
    // place and returns it. After ApagaCartoes, slot 0 reads "fim" with a count of zero. A store
    // with type '0' is refused and expects only aceito "nao".
    sessao.Executa({
        {"card", C::LeCartao, ComandoLeCartao(0), SlotCartao(),
         {Slot("000000", "000002", "cartao", "0000000011112222", "0000-0000", "0000-0000", '2', "1")}},
        {"card with shifts", C::LeCartao, ComandoLeCartao(3), SlotCartao(),
         {Slot("000003", "000002", "cartao", "00000000AABBCCDD", "0800-1200", "1300-1800", '6', "10")}},
        {"free slot", C::LeCartao, ComandoLeCartao(1), SlotCartao(),
         {Slot("000001", "000002", "livre", std::string(16, '0'), "0000-0000", "0000-0000", '0', "0")}},
        {"after the last card", C::LeCartao, ComandoLeCartao(4), SlotCartao(),
         {Slot("000004", "000002", "fim", std::string(16, 'F'), "0000-0000", "0000-0000", '0', "0")}},

        {"store into the first free slot", C::GravaCartao, grava('3'), GravaCartao(), {Aceito(slot1, true)}},
        {"stored", C::LeCartao, ComandoLeCartao(1), SlotCartao(), {slot1}},
        {"store again keeps its slot", C::GravaCartao, grava('4'), GravaCartao(), {Aceito(slot1Tipo4, true)}},
        {"malformed card refused", C::GravaCartao, grava('0'), GravaCartao(), {{{"aceito", "nao"}}}},

        {"erase", C::ApagaCartao, ComandoApagaCartao(novo, "1"), SlotCartao(), {livre}},
        {"erase with another card's code", C::ApagaCartao, ComandoApagaCartao(novo, "3"), SlotCartao(),
         {Slot("000003", "000002", "cartao", "00000000AABBCCDD", "0800-1200", "1300-1800", '6', "10")}},
        {"erase every card", C::ApagaCartoes, ComandoApagaCartoes(), nullptr, {}},
        {"memory empty", C::LeCartao, ComandoLeCartao(0), SlotCartao(),
         {Slot("000000", "000000", "fim", std::string(16, 'F'), "0000-0000", "0000-0000", '0', "0")}},
    });
}

// The shorter status replies of smaller controllers: letters without the
// identification, and from 18 characters on still for the status decoder.
struct CasoStatusCurto {
    // The status_length the simulator gives its status reply.
    int comprimento;
    // Letters the decoder must yield: the length minus three, up to the 32 pumps. So 50 gives all
    // 32, 34 gives 31, 18 gives 15 and 17 gives 14.
    std::string letras;
    // Decoder expected for the reply: Status down to length 18, Nenhum at 17.
    Decodificador parse;
};

class ShortStatus : public ::testing::TestWithParam<CasoStatusCurto> {};

// Each case starts its own session, because the scenario depends on the length. With the
// identification left out, automacao reads "nao".
TEST_P(ShortStatus, LettersWithoutIdentification)
{
    const CasoStatusCurto& caso = GetParam();
    SessaoSimulador sessao;
    ASSERT_EQ(sessao.Inicia(R"({"pumps": "ABCEFLPLLLLLLLLLLLLLLLLLLLLLLLLB", "identity": {"status_length": )" +
                            std::to_string(caso.comprimento) + "}}"),
              "");
    sessao.Executa({{"short status", C::Status, ComandoStatus(), Status(kMarcaAutomacao),
                     {{{"letras", caso.letras}, {"automacao", "nao"}}}, caso.parse}});
}

INSTANTIATE_TEST_SUITE_P(
    SimulatorCrossCheck, ShortStatus,
    ::testing::Values(CasoStatusCurto{50, "ABCEFLPLLLLLLLLLLLLLLLLLLLLLLLLB", D::Status},
                      CasoStatusCurto{34, "ABCEFLPLLLLLLLLLLLLLLLLLLLLLLLL", D::Status},
                      CasoStatusCurto{18, "ABCEFLPLLLLLLLL", D::Status},
                      CasoStatusCurto{17, "ABCEFLPLLLLLLL", D::Nenhum}));

// Which polled commands the identification selects, and the replies they get:
// the fuelling with the optional letter after "(" and, from firmware 2.0 on,
// the tags; the live view framed only for type 6; card reads only there.
struct CasoControlador {
    // Identity JSON spliced into the scenario.
    std::string identidade;
    // The fuelling command the identification must choose.
    std::string abastecimento;
    // Length of the fuelling reply: 85 with tags and 53 without, the difference of 32 being the
    // two 16-character tags.
    std::size_t comprimento;
    Campos campos;
    // The live view command expected for this controller.
    std::string visualizacao;
    // Whether the controller gets a card-read command at all.
    bool leCartoes;
};

class PolledCommandsByController : public ::testing::TestWithParam<CasoControlador> {};

// record_letter makes the fuelling reply carry a letter after "(", decoded as letra. The live view
// has a single entry: nozzle 23 with 999999, read as "9999,99".
TEST_P(PolledCommandsByController, RepliesDecodeWhateverTheForm)
{
    const CasoControlador& caso = GetParam();
    SessaoSimulador sessao;
    ASSERT_EQ(sessao.Inicia(R"({"record_letter": true, "identity": )" + caso.identidade +
                            R"(, "fuellings": [{"nozzle": "04", "total": 1500, "volume": 250, "price": 600,
                                "time": "2026-03-05 13:58:00", "totaliser": 7, "tag1": "000000000000ABCD"}],
                                "live": [{"nozzle": "23", "value": 999999}]})"),
              "");
    Identificacao identificacao;
    const auto status = DecodificaStatus(sessao.Troca(ComandoStatus()));
    ASSERT_TRUE(status && status->automacao);
    AplicaAutomacao(identificacao, *status->automacao);
    const Controlador controlador = identificacao.ComoControlador();

    const std::string comando = ComandoAbastecimento(controlador);
    EXPECT_EQ(comando, caso.abastecimento);
    const std::string resposta = sessao.Troca(comando);
    EXPECT_EQ(resposta.size(), caso.comprimento) << resposta;
    // Whatever its form, the reply must still be routed to the fuelling decoder.
    EXPECT_EQ(EscolheDecodificador(comando, resposta), D::Abastecimento) << resposta;
    // value_or turns a refusal into the refusal fields, so a refused reply fails the comparison
    // while showing the text it refused.
    EXPECT_EQ(Abastecimento()(comando, resposta).value_or(Recusada(resposta)), caso.campos);

    EXPECT_EQ(ComandoVisualizacao(controlador), caso.visualizacao);
    const std::string vista = sessao.Troca(ComandoVisualizacao(controlador));
    // The frame sent is the built command, while decoding uses the expected command.
    EXPECT_EQ(Visualizacao()(caso.visualizacao, vista).value_or(Recusada(vista)),
              (Campos{{"entradas", "1"}, {"23", "9999,99"}}));

    // An empty card-read command means this controller gets no card-read polling.
    EXPECT_EQ(!ComandoLeituraCartao(controlador).empty(), caso.leCartoes);
}

// Decoded form of the single fuelling in the parameterized scenarios: total 1500 reads "0015,00",
// volume 250 reads "0002,50" and price 600 reads "0,600". The scenario gives no codes, and the
// expected codes are "3" and "A".
Campos FuellingWithLetter(char letra, bool comTags)
{
    Campos c{{"letra", std::string(1, letra)}, {"total", "0015,00"}, {"volume", "0002,50"}, {"preco", "0,600"},
             {"codigoPreco", "3"}, {"codigoVolume", "A"}, {"duracao", "0000"}, {"bico", "04"}, {"dia", "05"},
             {"hora", "13"}, {"minuto", "58"}, {"mes", "03"}, {"endereco", "0000"},
             {"totalizador", "00000000,07"}};
    // tag2 is absent from the scenario, so with tags it reads as sixteen zeros.
    if (comTags) {
        c["tag1"] = "000000000000ABCD";
        c["tag2"] = std::string(16, '0');
    }
    return c;
}

// Type 6 at 2.0 gets "&@" with checksum and tags. Type 6 at 1.9 gets "&A" with checksum but no
// tags. Type 6 at 0.9 gets plain "(&A)" yet a checksummed live view. Type 5 and type 0 get plain
// frames and no card reads.
INSTANTIATE_TEST_SUITE_P(
    SimulatorCrossCheck, PolledCommandsByController,
    ::testing::Values(
        CasoControlador{R"({"type": 6, "firmware": "2.0"})", AdicionaCheck("&@"), 85, FuellingWithLetter('@', true),
                        AdicionaCheck("&V"), true},
        CasoControlador{R"({"type": 6, "firmware": "1.9"})", AdicionaCheck("&A"), 53,
                        FuellingWithLetter('A', false), AdicionaCheck("&V"), true},
        CasoControlador{R"({"type": 6, "firmware": "0.9"})", "(&A)", 53, FuellingWithLetter('A', false),
                        AdicionaCheck("&V"), true},
        CasoControlador{R"({"type": 5, "firmware": "3.2"})", "(&A)", 53, FuellingWithLetter('A', false), "(&V)",
                        false},
        CasoControlador{R"({"type": 0})", "(&A)", 53, FuellingWithLetter('A', false), "(&V)", false}));

// With extended_records, a stored record carries tag1 as well.
TEST_F(SimulatorCrossCheck, ExtendedStoredRecordCarriesTag1)
{
    ASSERT_NO_FATAL_FAILURE(Inicia(R"({"extended_records": true, "records": [
        {"number": 7, "nozzle": "04", "total": 1500, "volume": 250, "price": 600,
         "time": "2026-03-05 13:58:00", "totaliser": 7, "tag1": "000000000000ABCD"}]})"));
    // Starts from the tagged fuelling, then drops letra and tag2, which this stored record lacks.
    // The address becomes record 7, and the state is "gravado".
    Campos esperado = FuellingWithLetter('A', true);
    esperado.erase("letra");
    esperado.erase("tag2");
    esperado["endereco"] = "0007";
    esperado["estado"] = "gravado";
    sessao.Executa({{"extended record", C::LeRegistro, ComandoLeRegistro(7), RegistroLog(7), {esperado}}});
}

}  // namespace
