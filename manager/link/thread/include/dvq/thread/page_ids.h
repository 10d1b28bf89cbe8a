#pragma once
// The pages of the manager's main window, by their index in PageControl1,
// and the status bar's panels: the window builds its tabs and panels in this
// order and the link thread chooses its polls and writes its texts by them,
// so both read the numbers from here.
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

// The status bar's panels that the link writes to.
enum PainelStatus : int {
    kPainelAutomacao = 1,  // "Automação ausente", "Automação encontrada ...", "Tentando conectar em ..."
    kPainelLink = 2,       // "On Line" / "Off Line"
};

}  // namespace dvq
