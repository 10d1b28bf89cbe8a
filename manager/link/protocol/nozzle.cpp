/*
 * Converts between channel and nozzle pairs and two-hex-digit nozzle codes, and formats codes for
 * the user lists and the terminal. CodigoBico and PosicaoDoCodigo are inverse over the 32 codes
 * from 04 to 23 hexadecimal.
 */
#include "dvq/protocol/nozzle.h"

#include <cstdio>

#include "platform/text/strict_number.h"

namespace dvq::protocol {

std::optional<std::string> CodigoBico(int canal, int bico)
{
    if (canal < 1 || canal > kCanais || bico < 1 || bico > kBicosPorCanal)
        return std::nullopt;
    char text[3];
    // Channel 8, nozzle 4 gives 4 + 28 + 3 = 35, which prints as "23".
    std::snprintf(text, sizeof text, "%02X", 4 + 4 * (canal - 1) + (bico - 1));
    return std::string(text);
}

std::optional<PosicaoBico> PosicaoDoCodigo(std::string_view codigo)
{
    if (codigo.size() != 2)
        return std::nullopt;
    const auto value = platform::text::ParseHex(codigo);
    // Values 4 to 35 inclusive are the 32 nozzles.
    if (!value || *value < 4 || *value >= 4 + kBicos)
        return std::nullopt;
    const int index = static_cast<int>(*value) - 4;
    // "0D" is 13, index 9: channel 3, nozzle 2.
    return PosicaoBico{index / kBicosPorCanal + 1, index % kBicosPorCanal + 1};
}

std::string TextoListaBico(int canal, int bico)
{
    const auto codigo = CodigoBico(canal, bico);
    if (!codigo)
        return {};
    return *codigo + " - C:" + std::to_string(canal) + " E:" + std::to_string(bico);
}

std::string BicoDigitado(std::string_view texto)
{
    std::string nozzle(texto.substr(0, 2));
    // "5" becomes "05"; an empty text stays empty, and a longer one is cut to two characters.
    if (nozzle.size() == 1)
        nozzle.insert(nozzle.begin(), '0');
    return nozzle;
}

}  // namespace dvq::protocol
