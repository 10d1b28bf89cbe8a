#pragma once
// The older manager matches a reply to its request only by the kind of the
// last request sent, `Pedido`. Every value it takes is named here, and
// RotaResposta says where a complete reply goes.
#include <cstdint>
#include <string_view>

namespace dvq::legacy {

enum Pedido : std::uint8_t {
    kPedidoApagaMemoria = 0,
    kPedidoNumeroSerie = 1,
    kPedidoAbastecimento = 2,
    kPedidoVisualizacao = 3,
    kPedidoRelogioTerminal = 4,
    kPedidoStatus = 5,
    kPedidoComando = 6,
    kPedidoRelogio = 7,
    kPedidoConfigurador = 8,
    kPedidoRegistro = 9,
    kPedidoEventosOn = 10,
    kPedidoEventosOff = 11,
    kPedidoEventosWdt = 12,
    kPedidoEventosMemoria = 13,
    kPedidoConfiguracaoLog = 14,
};

// The page of the configurator, where replies of no other kind are read as
// the controller's configuration.
inline constexpr int kPaginaConfigurador = 4;

enum class Destino {
    Nenhum,           // dropped; the rest of the receive event waits in the port
    NumeroSerie,      // the configurator's serial number text
    FormatAb,
    FormatVs,
    FormatSt,
    FormatCM,
    RelogioAjustado,  // the clock set at opening was answered
    FormatLR,
    FormatLEOn,
    FormatLEOff,
    FormatLEWDT,
    FormatLEMem,
    FormatLeConfig,
    FormatCnf,
    Descarta,         // dropped, and Pedido becomes 14
};

// `pagina`: the page shown. A serial number reply is taken only when its
// third character is "C" or "G"; otherwise it goes nowhere.
Destino RotaResposta(std::uint8_t pedido, int pagina, std::string_view resposta);

}  // namespace dvq::legacy
