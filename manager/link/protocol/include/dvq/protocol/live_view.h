#pragma once
// Live view of fuellings in progress, no letter and no checksum:
//
//     (0)                          no nozzle is delivering
//     ( 04 001234  0C 000560 )     entries of nozzle code + value 4 + 2 digits
//
// and its companion with the identifier tag of each delivering nozzle:
//
//     ( 04 00000000DEADBEEF )      entries of nozzle code + tag (16)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvq::protocol {

struct EntradaVisualizacao {
    std::string bico;
    std::string valor;   // "1234,56"
};

struct TVisualizacao {
    std::vector<EntradaVisualizacao> entradas;   // empty for "(0)"
};

struct EntradaVisualizacaoTag {
    std::string bico;
    std::string tag;
    // A tag of sixteen "0": the nozzle delivers without an identifier.
    bool SemIdentificador() const;
};

struct TVisualizacaoTag {
    std::vector<EntradaVisualizacaoTag> entradas;   // empty for "(0)"
};

// Nothing for a reply that is neither "(0)" nor a whole number of entries
// between "(" and ")": such a reply changes nothing on the screen, while "(0)"
// clears it.
std::optional<TVisualizacao> DecodificaVisualizacao(std::string_view reply);
std::optional<TVisualizacaoTag> DecodificaVisualizacaoTag(std::string_view reply);

}  // namespace dvq::protocol
