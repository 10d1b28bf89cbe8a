/*
 * Tests the event log. It checks how an event's hex timestamp is formatted as a date in the
 * controller's calendar, and how one semicolon-separated row is built from an event command and
 * its reply. It also checks name lookup in TabelaEventos, which is empty until Inicializa is
 * called and ignores codes outside its range.
 */
#include "dvq/protocol/event_names.h"
#include "dvq/protocol/events.h"
#include "dvq/protocol/frame.h"

#include <gtest/gtest.h>

namespace dvq::protocol {
namespace {

TEST(EventDateTest, CountsInTheControllersCalendar)
{
    struct Caso {
        const char* hex;
        const char* texto;
    } casos[] = {
        {"00000000", "00/12/-01 00:00:00"},   // December of the year before year 0
        {"002900D9", "00/01/00 02:26:33"},    // month 1, day counted from 0
        {"024AF3B4", "11/02/01 05:08:04"},    // a year, 2 months, 11 days and 5:08:04
        {"2AE51F5B", "21/04/22 09:14:03"},
        {"FFFFFFFF", "00/12/-01 00:00:-01"},   // read as a signed number
        {"", ""},
        {"12G45678", ""},
    };
    // Empty or non-hex input gives an empty text rather than a date.
    for (const auto& caso : casos)
        EXPECT_EQ(FormataDataEvento(caso.hex), caso.texto) << caso.hex;
}

TEST(EventRowTest, FieldsOfAnEventReply)
{
    const std::string reply = AdicionaCheck("E0000001" "002900D9" "0102030405" "33" "32");
    const auto linha = LinhaEvento("(&LL8171XX)", reply, "01 - DVQ Ligou PWRON     ");
    ASSERT_TRUE(linha);
    // The row starts with the event number from the command, 8171. It then holds the date of
    // "002900D9" as in the calendar test, the name given, five two-digit fields and finally the
    // whole reply.
    EXPECT_EQ(*linha, "8171;3.2;00/01/00 02:26:33;01 - DVQ Ligou PWRON     ;01;02;03;04;05;" + reply + ";");

    const std::string vazio = AdicionaCheck("E0000000" "FFFFFFFF" "0000000000" "00" "00");
    // An event reply that is all blank, or a reply of another kind, yields no row.
    EXPECT_FALSE(LinhaEvento("(&LL0000XX)", vazio, "x"));
    EXPECT_FALSE(LinhaEvento("(&LL0000XX)", "(P0030XX)", "x"));
}

TEST(EventNamesTableTest, CodesOutsideTheTableHaveNoEntry)
{
    TabelaEventos tabela;
    EXPECT_FALSE(tabela.Nome(1)) << "empty until filled";
    tabela.Inicializa();
    EXPECT_EQ(tabela.Nome(1), "DVQ Ligou PWRON     ");
    // Guarda ignores negative codes and codes past the table, so a lookup of them still finds
    // nothing.
    for (long codigo : {-1L, 67L, 9999L}) {
        tabela.Guarda(codigo, "nunca guardado");
        EXPECT_FALSE(tabela.Nome(codigo)) << codigo;
    }
    tabela.Guarda(5, "Texto do controlador");
    EXPECT_EQ(tabela.Nome(5), "Texto do controlador");
}

}  // namespace
}  // namespace dvq::protocol
