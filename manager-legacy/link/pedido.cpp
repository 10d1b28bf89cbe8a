/*
 * Chooses where a complete reply goes from the kind of the last request alone. The page shown
 * decides only for kinds that have no fixed handler, and only the serial number kind looks at the
 * reply itself.
 */
#include "pedido.h"

namespace dvq::legacy {

Destino RotaResposta(std::uint8_t pedido, int pagina, std::string_view resposta)
{
    switch (pedido) {
    case kPedidoAbastecimento: return Destino::FormatAb;
    case kPedidoApagaMemoria: return Destino::Nenhum;
    case kPedidoVisualizacao: return Destino::FormatVs;
    case kPedidoStatus: return Destino::FormatSt;
    case kPedidoComando: return Destino::FormatCM;
    case kPedidoRegistro: return Destino::FormatLR;
    case kPedidoEventosOn: return Destino::FormatLEOn;
    case kPedidoEventosOff: return Destino::FormatLEOff;
    case kPedidoEventosWdt: return Destino::FormatLEWDT;
    case kPedidoEventosMemoria: return Destino::FormatLEMem;
    case kPedidoNumeroSerie:
        return resposta.size() >= 3 && (resposta[2] == 'C' || resposta[2] == 'G') ? Destino::NumeroSerie
                                                                                   : Destino::Nenhum;
    case kPedidoRelogio: return Destino::RelogioAjustado;
    default: break;
    }
    // Kinds 4, 8 and 14, and any value above 14, reach this point; on the configurator page all of
    // them are read as configuration, and elsewhere only 14 is.
    if (pagina == kPaginaConfigurador)
        return Destino::FormatLeConfig;
    return pedido == kPedidoConfiguracaoLog ? Destino::FormatCnf : Destino::Descarta;
}

}  // namespace dvq::legacy
