/*
 * Builds the commands the link thread polls with while nothing else is asked of it. The status
 * command always comes first, then the identifier's status on a type-6 controller, then the
 * commands of the page the user is looking at. Commands that come back empty, and any past the
 * sixth, are left out.
 */
#include "dvq/thread/polling_list.h"

#include "dvq/protocol/commands.h"

namespace dvq::link {

std::vector<std::string> MontaListaPolling(int pagina, bool limparAbastecidas,
                                           const protocol::Controlador& controlador)
{
    using namespace protocol;
    // Type 6 exactly: the identifier, card and wireless polls exist on that
    // controller only, not on later types.
    const bool identificador = controlador.tipo == kTipoIdentificador;
    // Both conditions are needed for wireless: a type-6 controller with firmware 3.2 gets the
    // wireless diagnostic, and one with firmware 3.1 does not.
    const bool wireless = identificador && controlador.firmware > Versao::De(3, 1);

    std::vector<std::string> lista;
    auto add = [&lista](std::string comando) {
        // Once six commands are in, later ones are dropped without notice, so the order of the add
        // calls below is their priority.
        if (!comando.empty() && lista.size() < kMaxComandosPolling)
            lista.push_back(std::move(comando));
    };

    add(ComandoStatus());
    if (identificador)
        add(ComandoStatusTgx());
    switch (pagina) {
    case kPaginaAbastecimentos:
        // The fuelling command is polled only while the page's "Limpar Abastecidas" box is
        // checked.
        if (limparAbastecidas)
            add(ComandoAbastecimento(controlador));
        add(ComandoVisualizacao(controlador));
        if (identificador) {
            add(ComandoVisualizacaoTag());
            add(ComandoLeituraCartao(controlador));
        }
        break;
    case kPaginaTerminal:
        if (identificador) {
            add(ComandoVisualizacaoTag());
            add(ComandoLeituraCartao(controlador));
        }
        break;
    case kPaginaDiagnostico:
        add(ComandoDiagnostico());
        add(ComandoDiagnosticoSensor());
        if (wireless)
            add(ComandoDiagnosticoWireless());
        break;
    case kPaginaCartoes:
    case kPaginaIdentificacoes:
        add(ComandoLeituraCartao(controlador));
        break;
    case kPaginaWireless:
        if (wireless)
            add(ComandoDiagnosticoWireless());
        break;
    // The event, configuration, history and message pages poll only the status commands added
    // above.
    default:
        break;
    }
    return lista;
}

}  // namespace dvq::link
