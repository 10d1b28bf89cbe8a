#pragma once
// The report of a terminal command's reply: the lines the terminal page shows
// under the command, by the kind of command that was sent.
#include <string>
#include <string_view>
#include <vector>

namespace dvq::protocol {

// The terminal's kinds of command, in the order of its choices.
enum class TipoTerminal {
    Totais, Modo, Preset, Manual, GravaTotais, FatorMultiplicador, NumeroSerie, PrecoUnitario,
};

// Lines in the program's text; command and reply as they went and came.
std::vector<std::string> RelatorioComando(TipoTerminal tipo, std::string_view comando,
                                          std::string_view resposta);

}  // namespace dvq::protocol
