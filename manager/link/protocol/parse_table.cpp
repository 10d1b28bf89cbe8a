/*
 * Picks the decoder for a polling reply from a fixed table keyed by the two-character code taken
 * from the command text. Each entry sets a minimum reply length, or an exact length when its flag
 * is set.
 */
#include "dvq/protocol/parse_table.h"

#include <array>

#include "dvq/protocol/field.h"

namespace dvq::protocol {

namespace {

using D = Decodificador;

constexpr std::array kTabela{
    EntradaParse{"&A", 52, false, D::Abastecimento},
    EntradaParse{"&@", 70, false, D::Abastecimento},
    EntradaParse{"&S", 18, false, D::Status},
    EntradaParse{"?S", 18, false, D::StatusTgx},
    EntradaParse{"&V", 3, false, D::Visualizacao},
    EntradaParse{"?V", 3, false, D::VisualizacaoTag},
    EntradaParse{"&F", 5, false, D::Diagnostico},
    EntradaParse{"?D", 5, false, D::DiagnosticoSensor},
    EntradaParse{"?A", 37, true, D::Cartao},
    EntradaParse{"&W", 73, true, D::Wireless},
};

}  // namespace

std::span<const EntradaParse> TabelaParse() { return kTabela; }

Decodificador EscolheDecodificador(std::string_view comando, std::string_view resposta)
{
    const auto code = Campo(comando, 2, 2);
    // If Campo gives no code, the command has no decoder.
    if (!code)
        return D::Nenhum;
    for (const EntradaParse& entry : kTabela) {
        if (entry.codigo != *code)
            continue;
        // Only entries with the same code compete for a reply. For example, a 37-character "?A"
        // reply fits Cartao, while a 38-character one matches nothing and yields Nenhum.
        const bool fits = entry.exato ? resposta.size() == entry.comprimentoMinimo
                                      : resposta.size() >= entry.comprimentoMinimo;
        if (fits)
            return entry.decodificador;
    }
    return D::Nenhum;
}

}  // namespace dvq::protocol
