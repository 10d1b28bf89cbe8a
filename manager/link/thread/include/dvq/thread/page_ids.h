#pragma once
// The pages of the manager's main window, by their index in PageControl1:
// the window builds its tabs in this order and the link thread chooses its
// polls by them, so both read the numbers from here.
namespace dvq {

enum Pagina : int {
    kPaginaAbastecimentos = 0,
    kPaginaTerminal = 1,
    kPaginaDiagnostico = 2,
    kPaginaEventos = 3,
    kPaginaConfiguracao = 4,
    kPaginaCartoes = 5,
    kPaginaHistorico = 6,
    kPaginaMensagens = 7,
    kPaginaIdentificacoes = 8,
    kPaginaWireless = 9,
    kPaginas = 10,
};

}  // namespace dvq
