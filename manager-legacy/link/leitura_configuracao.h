#pragma once
// The controller's configuration replies as the configurator reads them:
// a nozzle configuration, a modem register, the telephone register or the
// dialling prefix register. Positions count from "(" as 1.
//
//     ( C 0 2 G 2E 03 02 )     nozzle: channel 2, brand G, code 2E,
//     1 2 3 4 5 67 89 1011       address 03, 2 nozzles
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dvq::legacy {

struct ConfigBicoLida {
    int canal = 0;      // 1..8
    int endereco = 0;   // 1..4
    std::string codigoVirgula;
    std::string numeroBicos;
    std::string marca;  // the brand's text
};

struct RegistroModemLido {
    int registro = 0;           // 1, 11 or 21
    bool ligado = false;        // 01: "Habilitado"; 11, 21: the check box
    unsigned flags = 0;         // 01 only: the flag bits that are set
    std::string horario;        // "hh:mm"
};

// The wait after asking for a line, as read: "2 Segundos", "Sinal de linha"
// or "30 Segundos".
struct PrefixoLido {
    std::optional<char> prefixo;
    std::string espera;
};

struct TelefoneLido {
    std::string telefone;
    PrefixoLido prefixo;
};

struct DiscagemLida {
    std::string operadora;
    std::string ddd;
    PrefixoLido prefixo;
};

using LeituraConfiguracao =
    std::variant<std::monostate, ConfigBicoLida, RegistroModemLido, TelefoneLido, DiscagemLida>;

// Nothing (monostate) for a reply that is none of these, or whose channel or
// address is out of range.
LeituraConfiguracao LeConfiguracao(std::string_view resposta);

// The brand text shown for a brand letter: "G" -> "G - Gilbarco"; the letter
// alone for one not known.
std::string TextoMarca(char letra);

}  // namespace dvq::legacy
