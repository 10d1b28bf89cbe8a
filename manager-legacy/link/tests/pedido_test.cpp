// Where a complete reply goes, for every request kind, on the configurator
// page and elsewhere.
#include "pedido.h"

#include <gtest/gtest.h>

namespace dvq::legacy {
namespace {

struct Caso {
    int pedido;
    int pagina;
    const char* resposta;
    Destino destino;
};

TEST(RotaResposta, EachRequestKindRoutesItsReply)
{
    const Caso casos[] = {
        {0, 0, "(A)", Destino::Nenhum},
        {0, 4, "(A)", Destino::Nenhum},
        {1, 4, "(TC00123456)", Destino::NumeroSerie},
        {1, 4, "(TG00123456)", Destino::NumeroSerie},
        {1, 4, "(T0412345678)", Destino::Nenhum},
        {1, 0, "(", Destino::Nenhum},
        {2, 4, "(0)", Destino::FormatAb},
        {3, 0, "(0)", Destino::FormatVs},
        {5, 0, "(SLL)", Destino::FormatSt},
        {6, 4, "(M04)", Destino::FormatCM},
        {7, 0, "(&H)", Destino::RelogioAjustado},
        {9, 5, "(x)", Destino::FormatLR},
        {10, 5, "(x)", Destino::FormatLEOn},
        {11, 5, "(x)", Destino::FormatLEOff},
        {12, 5, "(x)", Destino::FormatLEWDT},
        {13, 5, "(x)", Destino::FormatLEMem},
        {4, 4, "(&H)", Destino::FormatLeConfig},
        {8, 4, "(R...)", Destino::FormatLeConfig},
        {14, 4, "(R...)", Destino::FormatLeConfig},
        {14, 5, "(R...)", Destino::FormatCnf},
        {4, 1, "(&H)", Destino::Descarta},
        {8, 0, "(R...)", Destino::Descarta},
        {200, 0, "(x)", Destino::Descarta},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RotaResposta(static_cast<std::uint8_t>(c.pedido), c.pagina, c.resposta), c.destino)
            << "Pedido " << c.pedido << " page " << c.pagina << " " << c.resposta;
}

}  // namespace
}  // namespace dvq::legacy
