// The older manager's register writes: frames as tables of bytes.
#include "dvq/protocol/modem.h"

#include "dvq/protocol/frame.h"

#include <gtest/gtest.h>

namespace dvq::protocol {
namespace {

TEST(ComandosModem, Frames)
{
    // Each command is "&C", a register letter and eight data characters, framed by AdicionaCheck.
    // The flag value becomes one hex digit after "&CH01F", followed by hour and minute.
    const std::pair<ComandoMontado, std::string> casos[] = {
        {ComandoConfiguraModem(kModemLinhaGvt, "07", "45"), AdicionaCheck("&CH01F80745")},
        {ComandoConfiguraModem(0xF, "23", "59"), AdicionaCheck("&CH01FF2359")},
        {ComandoConfiguraModem(kModemAtendeChamada | kModemDiscaRequisicao, "00", "00"), AdicionaCheck("&CH01F30000")},
        {ComandoHorarioVerificacao(RegistroHorario::Verificacao, true, "06", "30"), AdicionaCheck("&CH11010630")},
        {ComandoHorarioVerificacao(RegistroHorario::FimAceitacao, false, "22", "00"), AdicionaCheck("&CH21002200")},
        {ComandoTelefone("1234"), AdicionaCheck("&CYFFFF1234")},
        {ComandoTelefone("3325123499"), AdicionaCheck("&CY33251234")},
        {ComandoTelefone("00"), AdicionaCheck("&CYFFFFFF00")},
        {ComandoPrefixoDiscagem("F0E02141"), AdicionaCheck("&COF0E02141")},
    };
    // The register digit follows "&CH" (1 for the check time, 2 for end of acceptance), then "1",
    // then "01" or "00" for the flag, then hour and minute. Phone numbers are padded on the left
    // with F to eight digits, and longer ones keep their first eight.
    for (const auto& [montado, esperado] : casos) {
        EXPECT_TRUE(montado) << esperado;
        EXPECT_EQ(montado.texto, esperado);
    }
    // The whole frame once, byte for byte: 0x26+0x43+0x48+0x30+0x31+0x46+0x38+0x30+0x37+0x34+0x35 = 0x260.
    EXPECT_EQ(ComandoConfiguraModem(kModemLinhaGvt, "07", "45").texto, "(&CH01F8074560)");
}

TEST(ComandosModem, RefusedFields)
{
    // Phone digits must be decimal. The other fields need their exact width and digits: 16 needs
    // two hex digits, "7" is one digit, "0a" holds a non-digit, and the prefix must be eight
    // characters without ")".
    EXPECT_EQ(ComandoTelefone("12A4").erro, kErroTelefone);
    EXPECT_EQ(ComandoTelefone("12)4").erro, kErroTelefone);
    EXPECT_FALSE(ComandoConfiguraModem(16, "00", "00"));
    EXPECT_FALSE(ComandoConfiguraModem(1, "7", "00"));
    EXPECT_FALSE(ComandoHorarioVerificacao(RegistroHorario::Verificacao, true, "0a", "00"));
    EXPECT_FALSE(ComandoPrefixoDiscagem("F0E0214"));
    EXPECT_FALSE(ComandoPrefixoDiscagem("F0E0214)"));
}

TEST(CampoPrefixoDiscagem, PrefixWaitCarrierAndArea)
{
    struct Caso {
        bool pedeLinha;
        const char* prefixo;
        EsperaLinha espera;
        const char* operadora;
        const char* ddd;
        const char* campo;
    } casos[] = {
        {true, "0", EsperaLinha::DoisSegundos, "21 - Embratel", "41 - Curitiba", "F0E02141"},
        {true, "0", EsperaLinha::SinalDeLinha, "15 - Telefônica", "11 - São Paulo", "F0C01511"},
        {false, "0", EsperaLinha::SinalDeLinha, "00 - Não utilizado", "00 - Não utilizado", "FFF000FF"},
        {true, "00", EsperaLinha::DoisSegundos, "00", "00", "00E000FF"},
        {false, "", EsperaLinha::DoisSegundos, "FF", "48", "FFFFFF48"},
    };
    // Traced from the first case: prefix "0" is padded to "F0", "E" marks the two-second wait ("C"
    // a dial tone), the carrier becomes "021" from the text's leading digits, and the area is
    // "41". Without a line request the prefix reads "FF" and the wait "F", and area "00" becomes
    // "FF".
    for (const auto& c : casos)
        EXPECT_EQ(CampoPrefixoDiscagem(c.pedeLinha, c.prefixo, c.espera, c.operadora, c.ddd), c.campo) << c.campo;
}

TEST(ComandoOpcoes, OptionBitsAsTwoDigits)
{
    // The option bits are written as two hex digits after "&CH31", followed by "0000".
    EXPECT_EQ(ComandoOpcoes(kOpcaoRetornaPonteiro | kOpcaoSemAlterarPreco | kOpcaoSemGravarPreco),
              AdicionaCheck("&CH31070000"));
    EXPECT_EQ(ComandoOpcoes(0), AdicionaCheck("&CH31000000"));
    EXPECT_EQ(ComandoOpcoes(2), AdicionaCheck("&CH31020000"));
}

}  // namespace
}  // namespace dvq::protocol
