#pragma once
// Nozzle configuration, one frame of the run that answers "(&R)":
//
//     ( C 01 W 3A 01 04 CS )
//     1 2 3  5 6  8  10 12
//       channel, brand letter, decimal-point code, nozzle, nozzle count
//
// Address block (reply to ComandoLeEnderecos): positions 2..33 hold four time
// stamps of day, month, hour and minute, two characters each.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dvq::protocol {

struct TConfigBico {
    std::string canal;
    char marca = '\0';
    std::string codigoVirgula;
    std::string bico;
    std::string numeroBicos;
};

// Nothing unless the reply is "(" + "C" ... ")" with its checksum after the
// nozzle count.
std::optional<TConfigBico> DecodificaConfigBico(std::string_view reply);

struct MarcaTempo {
    std::string dia, mes, hora, minuto;
};

struct TBlocoEnderecos {
    std::array<MarcaTempo, 4> marcas;
};

// Nothing unless the reply is "(" ... ")" holding positions 2..33.
std::optional<TBlocoEnderecos> DecodificaBlocoEnderecos(std::string_view reply);

}  // namespace dvq::protocol
