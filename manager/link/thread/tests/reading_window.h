/*
 * Stands in for both reading windows. Each call appends its arguments to a public field, or bumps
 * a counter when it carries nothing worth keeping, so a test can compare what the history and
 * event reads produced. The events table is initialized in the constructor, before any read asks
 * for it.
 */
#pragma once
// A window that records what the history and event reads give it. Every
// call comes on the user-interface thread, where the tests read it.
#include "dvq/thread/reading_window.h"

#include <string>
#include <utility>
#include <vector>

namespace dvq::link::testing {

class RecordingReadingWindow : public HistoryWindow, public EventsWindow {
public:
    // One entry per SetBotoesLink call, in order, so a test sees each enable and disable and not
    // only the last state.
    std::vector<bool> buttons;
    int maximo = 0;
    int posicao = 0;
    int progressos = 0;
    int concluidos = 0;
    std::vector<std::string> texto;
    std::vector<std::pair<long, std::string>> registros;
    std::vector<std::pair<long, std::string>> naoRecebidos;
    std::vector<std::string> eventos;
    std::vector<std::string> erros;
    int limpezas = 0;
    protocol::TabelaEventos tabela;

    RecordingReadingWindow() { tabela.Inicializa(); }

    void SetBotoesLink(bool enabled) override { buttons.push_back(enabled); }
    void SetMaximo(int m) override { maximo = m; }
    // Keeps only the latest position but counts every report; the text and the third argument are
    // dropped.
    void Progresso(int p, const std::string&, std::uint32_t) override
    {
        posicao = p;
        ++progressos;
    }
    void LimpaTexto() override { texto.clear(); }
    void AdicionaTexto(const std::string& linha) override { texto.push_back(linha); }
    void FormatLR(long numero, const std::string& registro) override { registros.emplace_back(numero, registro); }
    // Stored as (number, text), the reverse of the argument order, so it has the same layout as
    // registros.
    void HistoricoErroRX(const std::string& t, long numero) override { naoRecebidos.emplace_back(numero, t); }
    // Clears are counted apart because clearing empties eventos, and an empty list alone would not
    // show that a clear happened.
    void LimpaEventos() override
    {
        ++limpezas;
        eventos.clear();
    }
    void AdicionaEvento(const std::string& linha) override { eventos.push_back(linha); }
    protocol::TabelaEventos& Tabela() override { return tabela; }
    void ShowError(const std::string& t) override { erros.push_back(t); }
    void ConcluiProgresso() override { ++concluidos; }
};

}  // namespace dvq::link::testing
