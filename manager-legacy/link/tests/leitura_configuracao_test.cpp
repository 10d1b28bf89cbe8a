// The configuration replies as the configurator files them.
#include "leitura_configuracao.h"

#include <gtest/gtest.h>

namespace dvq::legacy {
namespace {

TEST(LeConfiguracao, NozzleConfigurationGoesUnderItsOwnChannelAndAddress)
{
    const auto lida = LeConfiguracao("(C02G2E0302xx)");
    const auto* bico = std::get_if<ConfigBicoLida>(&lida);
    ASSERT_TRUE(bico);
    EXPECT_EQ(bico->canal, 2);
    EXPECT_EQ(bico->endereco, 3);
    EXPECT_EQ(bico->codigoVirgula, "2E");
    EXPECT_EQ(bico->numeroBicos, "02");
    EXPECT_EQ(bico->marca, "G - Gilbarco");
    EXPECT_EQ(std::get<ConfigBicoLida>(LeConfiguracao("(C08M3A0401)")).marca, "M - Minnow/Mec");
    EXPECT_EQ(std::get<ConfigBicoLida>(LeConfiguracao("(C08X3A0401)")).marca, "X");
}

TEST(LeConfiguracao, ChannelsAndAddressesOutOfRangeAreNotFiled)
{
    for (const char* r : {"(C00G2E0302)", "(C09G2E0302)", "(C0:G2E0302)", "(C02G2E0502)", "(C02G2E0002)", "(C02G2E0x02)",
                          "(C02G2E03)"})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(LeConfiguracao(r))) << r;
}

TEST(LeConfiguracao, ModemRegisters)
{
    const auto r01 = std::get<RegistroModemLido>(LeConfiguracao("(&H01F90730)"));
    EXPECT_EQ(r01.registro, 1);
    EXPECT_TRUE(r01.ligado);
    EXPECT_EQ(r01.flags, 9u);
    EXPECT_EQ(r01.horario, "07:30");
    EXPECT_FALSE(std::get<RegistroModemLido>(LeConfiguracao("(&H01000000)")).ligado);
    const auto r11 = std::get<RegistroModemLido>(LeConfiguracao("(&H11010630)"));
    EXPECT_EQ(r11.registro, 11);
    EXPECT_TRUE(r11.ligado);
    EXPECT_EQ(r11.horario, "06:30");
    EXPECT_FALSE(std::get<RegistroModemLido>(LeConfiguracao("(&H21002200)")).ligado);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(LeConfiguracao("(&H)")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(LeConfiguracao("(&H99000000)")));
}

TEST(LeConfiguracao, TelephoneAndDiallingPrefix)
{
    const auto t = std::get<TelefoneLido>(LeConfiguracao("(&Y00F0E1234)"));
    EXPECT_EQ(t.prefixo.prefixo, '0');
    EXPECT_EQ(t.prefixo.espera, "2 Segundos");
    // Positions 4 to 11 only, the register's "00" and the prefix included.
    EXPECT_EQ(t.telefone, "000123");

    const auto d = std::get<DiscagemLida>(LeConfiguracao("(&OF0C02141)"));
    EXPECT_EQ(d.operadora, "02");
    EXPECT_EQ(d.ddd, "14");
    EXPECT_EQ(d.prefixo.prefixo, '0');
    EXPECT_EQ(d.prefixo.espera, "Sinal de linha");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(LeConfiguracao("(SOFT1.0)")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(LeConfiguracao("(0)")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(LeConfiguracao("")));
}

}  // namespace
}  // namespace dvq::legacy
