/*
 * Tests each command builder against its exact wire text, and checks the command table's fixed
 * texts, time-outs, send counts and senders. BuilderTest covers builders that return plain
 * strings. RefusalTest and AcceptedTest cover builders that return ComandoMontado, which either
 * holds the text or is false with kErroParametros and empty text. Cases are grouped into
 * parameterised suites and named by their what field through PrintTo.
 */
#include "dvq/protocol/commands.h"

#include <gtest/gtest.h>

#include <string>

#include "dvq/protocol/frame.h"

namespace dvq::protocol {
namespace {

// Builds a controller of type t with firmware version inteiro.decimo. The decimo value may exceed
// 9, as the 1.F case passes 15.
constexpr Controlador tipo(int t, int inteiro = 0, int decimo = 0)
{
    return Controlador{t, Versao::De(inteiro, decimo)};
}

struct BuiltCase {
    const char* what;
    std::string built;
    std::string expected;
};

// gtest calls PrintTo to name a parameter, so a failure shows the case's description instead of
// its raw fields.
void PrintTo(const BuiltCase& c, std::ostream* os) { *os << c.what; }

class BuilderTest : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(BuilderTest, BuildsTheWireText)
{
    EXPECT_EQ(GetParam().built, GetParam().expected);
}

// The fuelling poll depends on type and firmware, and only type 6 gets a checksum. Firmware from
// 1.0 up to before 2.0 sends "&A", and 2.0 or later sends "&@", where 1.F already counts as 2.0 or
// later. Below 1.0, other types and the older manager all get a plain "(&A)". Live view adds a
// checksum only for type 6 on the newer manager. A type 7 card read builds no text at all.
INSTANTIATE_TEST_SUITE_P(
    Polling, BuilderTest,
    ::testing::Values(
        BuiltCase{"status", ComandoStatus(), "(&S)"},
        BuiltCase{"identifier status", ComandoStatusTgx(), "(?S92)"},
        BuiltCase{"fuelling type 5 fw 2.0", ComandoAbastecimento(tipo(5, 2, 0)), "(&A)"},
        BuiltCase{"fuelling type 6 fw 0.9", ComandoAbastecimento(tipo(6, 0, 9)), "(&A)"},
        BuiltCase{"fuelling type 6 fw 1.0", ComandoAbastecimento(tipo(6, 1, 0)), "(&A67)"},
        BuiltCase{"fuelling type 6 fw 1.9", ComandoAbastecimento(tipo(6, 1, 9)), "(&A67)"},
        BuiltCase{"fuelling type 6 fw 2.0", ComandoAbastecimento(tipo(6, 2, 0)), "(&@66)"},
        BuiltCase{"fuelling type 6 fw 1.F", ComandoAbastecimento(tipo(6, 1, 15)), "(&@66)"},
        BuiltCase{"fuelling type 7 fw 3.2", ComandoAbastecimento(tipo(7, 3, 2)), "(&A)"},
        BuiltCase{"older manager fuelling", ComandoAbastecimento(tipo(6, 2, 0), Gerente::Antigo),
                  "(&A)"},
        BuiltCase{"live view type 3", ComandoVisualizacao(tipo(3)), "(&V)"},
        BuiltCase{"live view type 4", ComandoVisualizacao(tipo(4)), "(&V)"},
        BuiltCase{"live view type 5", ComandoVisualizacao(tipo(5)), "(&V)"},
        BuiltCase{"live view type 6", ComandoVisualizacao(tipo(6)), "(&V7C)"},
        BuiltCase{"live view type 7", ComandoVisualizacao(tipo(7)), "(&V)"},
        BuiltCase{"older manager live view", ComandoVisualizacao(tipo(6), Gerente::Antigo), "(&V)"},
        BuiltCase{"live tags", ComandoVisualizacaoTag(), "(?V95)"},
        BuiltCase{"card read type 6", ComandoLeituraCartao(tipo(6)), "(?A80)"},
        BuiltCase{"card read type 7 polls nothing", ComandoLeituraCartao(tipo(7)), ""},
        BuiltCase{"card confirmation", ComandoConfirmaCartao(), "(?I88)"},
        BuiltCase{"wireless", ComandoDiagnosticoWireless(), "(&W7D)"},
        BuiltCase{"serial number", ComandoNumeroSerie(), "(&T99N3A)"},
        BuiltCase{"event pointer", ComandoLePonteiroEventos(), "(&LP000082)"}));

// Terminal commands take the first letter of the option chosen. Preset and factor are zero-padded
// on the left to 6, and a preset longer than 6 is kept whole. Only the older manager pads the
// price to 4 digits, so "999" goes as "0999"; the newer manager sends the digits as typed.
INSTANTIATE_TEST_SUITE_P(
    Terminal, BuilderTest,
    ::testing::Values(
        BuiltCase{"totals take the kind's first letter", ComandoTotais("04", "L - Litros"),
                  "(&T04L2A)"},
        BuiltCase{"price as typed", ComandoPrecoUnitario("04", "1999"), "(&U040019991B)"},
        BuiltCase{"newer manager does not pad the price", ComandoPrecoUnitario("04", "999"),
                  "(&U0400999EA)"},
        BuiltCase{"older manager pads the price to 4", ComandoPrecoUnitario("04", "999", Gerente::Antigo),
                  "(&U040009991A)"},
        BuiltCase{"preset padded to 6", ComandoPreset("04", "12"), "(&P04000012FD)"},
        BuiltCase{"preset longer than 6 kept whole", ComandoPreset("04", "1234567"),
                  "(&P04123456746)"},
        BuiltCase{"mode takes the first letter", ComandoModo("04", "Bloqueia"), "(&M04B19)"},
        BuiltCase{"factor padded to 6", ComandoFatorMultiplicador("04", "150"), "(&D04000150F4)"},
        BuiltCase{"manual as typed", ComandoManual("(&S)", false), "(&S)"},
        BuiltCase{"manual with checksum drops parentheses", ComandoManual("(&S)", true), "(&S79)"}));

// The address block goes as one hex digit, so 10 becomes 'A' and 16 wraps to block 0's text. The
// store-card case takes its flags digit from DigitoFlagsCartao, which gives '2' for pump only.
INSTANTIATE_TEST_SUITE_P(
    MemoryAndCards, BuilderTest,
    ::testing::Values(
        BuiltCase{"address block 0", ComandoLeEnderecos(0), "(&LE010078)"},
        BuiltCase{"address block 5", ComandoLeEnderecos(5), "(&LE01507D)"},
        BuiltCase{"address block 10 is digit A", ComandoLeEnderecos(10), "(&LE01A089)"},
        BuiltCase{"address block 16 goes as block 0", ComandoLeEnderecos(16), "(&LE010078)"},
        BuiltCase{"record padded to 4", ComandoLeRegistro(5), "(&LR000589)"},
        BuiltCase{"event", ComandoLeEvento(8191), "(&LL819191)"},
        BuiltCase{"event text", ComandoLeTextoEvento(42), "(&LT00428C)"},
        BuiltCase{"card slot padded to 6", ComandoLeCartao(12), "(?LF000012F4)"},
        BuiltCase{"erase every card", ComandoApagaCartoes(),
                  "(?F00L0000000000000000000000010000000032)"},
        BuiltCase{"store a card",
                  ComandoGravaCartao(DigitoFlagsCartao(true, false, false), '1', "00000000DEADBEEF",
                                     {"0800", "1700", "0000", "0000"}),
                  "(?F21G00000000DEADBEEF0800170000000000DF)"},
        BuiltCase{"erase one card, position padded", ComandoApagaCartao("00000000DEADBEEF", "123"),
                  "(?FFFA00000000DEADBEEF0000012300000000F8)"},
        BuiltCase{"sensor drives the fuel pump",
                  ComandoConfiguraSensor(1, 2, FuncaoSensor::BombaCombustivel), "(?CI010220FE7B)"}));

// Each flag adds its own value: pump 2, shifts 4, washing 8. All three together give 14, written
// as 'E'.
TEST(FlagsDigitTest, AddsTheThreeFlags)
{
    EXPECT_EQ(DigitoFlagsCartao(false, false, false), '0');
    EXPECT_EQ(DigitoFlagsCartao(true, true, false), '6');
    EXPECT_EQ(DigitoFlagsCartao(true, true, true), 'E');
    EXPECT_EQ(DigitoFlagsCartao(false, false, true), '8');
}

struct RefusalCase {
    const char* what;
    ComandoMontado built;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// A refused build must be false, carry the parameter error and leave no text.
TEST_P(RefusalTest, RefusesWithTheParameterErrorAndBuildsNothing)
{
    EXPECT_FALSE(GetParam().built);
    EXPECT_EQ(GetParam().built.erro, kErroParametros);
    EXPECT_EQ(GetParam().built.texto, "");
}

// Unframed commands carry no checksum, so every field is checked. The nozzle must be exactly two
// characters. The totaliser may hold only digits. Day, hour, minute and month must be non-negative
// and fit in two digits.
INSTANTIATE_TEST_SUITE_P(
    UnframedFields, RefusalTest,
    ::testing::Values(
        // A ")" in an unframed command would end it and smuggle a second one.
        RefusalCase{"totaliser holding a second command", ComandoGravaEncerrante("04", "1)(&C#7")},
        RefusalCase{"totaliser with a letter", ComandoGravaEncerrante("04", "12a45")},
        RefusalCase{"totaliser with a sign", ComandoGravaEncerrante("04", "-1")},
        RefusalCase{"totaliser with a blank", ComandoGravaEncerrante("04", "12 45")},
        RefusalCase{"totaliser with extra characters past the eighth",
                    ComandoGravaEncerrante("04", "12345678)")},
        RefusalCase{"nozzle holding a parenthesis", ComandoGravaEncerrante("0)", "1")},
        RefusalCase{"nozzle of one character", ComandoGravaEncerrante("4", "1")},
        RefusalCase{"nozzle of three characters", ComandoGravaEncerrante("041", "1")},
        RefusalCase{"negative day", ComandoRelogio(-1, 10, 10)},
        RefusalCase{"hour of three digits", ComandoRelogio(1, 100, 10)},
        RefusalCase{"minute of three digits", ComandoRelogio(1, 10, 100)},
        RefusalCase{"negative calendar month", ComandoCalendario(1, -1, 2026)}));

// The brand must not be empty. The channel and the nozzle count must each be two characters, and
// for brand 'I' every field must be. A guard number of seven characters is too short, and a letter
// in it is refused.
INSTANTIATE_TEST_SUITE_P(
    ConfigurationFields, RefusalTest,
    ::testing::Values(
        RefusalCase{"empty brand", ComandoConfiguraBico("", "01", "3A", "01", "04")},
        RefusalCase{"one-character channel", ComandoConfiguraBico("W", "1", "3A", "01", "04")},
        RefusalCase{"three-character nozzle count", ComandoConfiguraBico("W", "01", "3A", "01", "004")},
        RefusalCase{"identifier with a short field", ComandoConfiguraBico("I", "01", "1", "00", "00")},
        RefusalCase{"guard number too short", ComandoApagaAbastecimentos("1234567")},
        RefusalCase{"guard number with a letter", ComandoApagaAbastecimentos("1234567X")}));

struct AcceptedCase {
    const char* what;
    ComandoMontado built;
    std::string expected;
};

void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.what; }

class AcceptedTest : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedTest, BuildsTheWireText)
{
    // The error text is printed when the build was refused, so a failing case shows why.
    ASSERT_TRUE(GetParam().built) << GetParam().built.erro;
    EXPECT_EQ(GetParam().built.texto, GetParam().expected);
}

// Totaliser and clock commands go without a checksum. An empty totaliser becomes eight zeros, and
// an all-digit value longer than 8 keeps its first 8 digits. The calendar sends only the year's
// last two digits, so 2026 goes as 26. Brand 'I' is sent to the identifier as "?CI" instead of
// "&C".
INSTANTIATE_TEST_SUITE_P(
    Builders, AcceptedTest,
    ::testing::Values(
        AcceptedCase{"totaliser padded to 8, no checksum", ComandoGravaEncerrante("04", "12345"),
                     "(&E0400012345)"},
        AcceptedCase{"totaliser cut to 8", ComandoGravaEncerrante("1F", "123456789"),
                     "(&E1F12345678)"},
        AcceptedCase{"empty totaliser is zero", ComandoGravaEncerrante("04", ""), "(&E0400000000)"},
        AcceptedCase{"clock, no checksum", ComandoRelogio(5, 9, 7), "(&H050907)"},
        AcceptedCase{"calendar with two-digit year", ComandoCalendario(14, 12, 2026),
                     "(&CH0214122643)"},
        AcceptedCase{"pump configuration", ComandoConfiguraBico("G", "02", "2E", "03", "02"),
                     "(&CG022E03024E)"},
        AcceptedCase{"unconfigure pump", ComandoConfiguraBico("W", "01", "3A", "01", "00"),
                     AdicionaCheck("&CW013A0100")},
        AcceptedCase{"brand I configures the identifier",
                     ComandoConfiguraBico("I", "01", "02", "03", "04"), "(?CI0102030455)"},
        AcceptedCase{"erase fuellings with the default guard", ComandoApagaAbastecimentos(),
                     "(&C#7319462531)"}));

TEST(CommandTableTest, FixedTextsAreTheFramesOfTheirShortBodies)
{
    // A fixed command text must equal its short body framed by AdicionaCheck, so the table and the
    // framing function stay in agreement.
    EXPECT_EQ(Definicao(Comando::LeituraCartao).texto, AdicionaCheck("?A"));
    EXPECT_EQ(Definicao(Comando::NumeroSerie).texto, AdicionaCheck("&T99N"));
    EXPECT_EQ(Definicao(Comando::LePonteiroEventos).texto, AdicionaCheck("&LP0000"));
}

TEST(CommandTableTest, TimeOutsAndSendersOfTheExchanges)
{
    struct Row {
        Comando comando;
        std::uint32_t tempoMs;
        std::uint8_t envios;
        Remetente remetente;
    };
    // Each row fixes a command's time-out in milliseconds, its send count and its sender. Commands
    // that expect no reply carry kSemResposta as their time-out.
    const Row rows[] = {
        {Comando::Status, 1200, 1, Remetente::Ambos},
        {Comando::Incrementa, kSemResposta, 1, Remetente::Ambos},
        {Comando::ConfirmaCartao, kSemResposta, 1, Remetente::Novo},
        {Comando::ConfiguraBico, kSemResposta, 1, Remetente::Ambos},
        {Comando::ApagaCartoes, kSemResposta, 1, Remetente::Novo},
        {Comando::Relogio, 1000, 4, Remetente::Ambos},
        {Comando::GravaCartao, 2000, 3, Remetente::Novo},
        {Comando::ApagaAbastecimentos, 10000, 1, Remetente::Ambos},
        {Comando::LeEnderecos, 500, 1, Remetente::Ambos},
        {Comando::LeEvento, 1500, 1, Remetente::Novo},
        {Comando::LeTextoEvento, 1000, 2, Remetente::Novo},
        {Comando::FatorMultiplicador, 2000, 1, Remetente::Novo},
    };
    for (const Row& row : rows) {
        const DefinicaoComando& d = Definicao(row.comando);
        EXPECT_EQ(d.tempoMs, row.tempoMs) << d.nome;
        EXPECT_EQ(d.envios, row.envios) << d.nome;
        EXPECT_EQ(d.remetente, row.remetente) << d.nome;
    }
}

}  // namespace
}  // namespace dvq::protocol
