#pragma once
// The polling list: at most six commands that the link thread sends in turn
// while nothing else is asked of it, chosen by the page the user is looking
// at, the controller type and the firmware.
#include "dvq/protocol/controller.h"

#include <cstddef>
#include <string>
#include <vector>

namespace dvq::link {

inline constexpr std::size_t kMaxComandosPolling = 6;

// Pages of the main window, by their index in PageControl1.
enum Pagina : int {
    kPaginaAbastecimentos = 0,
    kPaginaTerminal = 1,
    kPaginaDiagnostico = 2,
    kPaginaCartoes = 5,
    kPaginaIdentificacoes = 8,
    kPaginaWireless = 9,
};

// limparAbastecidas: the box "Limpar Abastecidas" of the fuelling page.
std::vector<std::string> MontaListaPolling(int pagina, bool limparAbastecidas,
                                           const protocol::Controlador& controlador);

}  // namespace dvq::link
