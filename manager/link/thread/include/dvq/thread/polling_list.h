#pragma once
// The polling list: at most six commands that the link thread sends in turn
// while nothing else is asked of it, chosen by the page the user is looking
// at, the controller type and the firmware.
#include "dvq/protocol/controller.h"
#include "dvq/thread/page_ids.h"

#include <cstddef>
#include <string>
#include <vector>

namespace dvq::link {

inline constexpr std::size_t kMaxComandosPolling = 6;

// limparAbastecidas: the box "Limpar Abastecidas" of the fuelling page.
std::vector<std::string> MontaListaPolling(int pagina, bool limparAbastecidas,
                                           const protocol::Controlador& controlador);

}  // namespace dvq::link
