#pragma once
// What the long reads of the link thread (the history and the event log) ask
// of the window. Every call comes on the user-interface thread while the link
// thread waits. Replies and commands are the controller's 8-bit text.
#include "dvq/protocol/event_names.h"

#include <cstdint>
#include <string>

namespace dvq::link {

class ReadingWindow {
public:
    virtual ~ReadingWindow() = default;

    // The main window's link buttons, off while a read runs.
    virtual void SetBotoesLink(bool enabled) = 0;
    // The progress dialog: its range, and a report of one exchange (position,
    // reply and milliseconds) that also keeps the dialog from closing.
    virtual void SetMaximo(int maximo) = 0;
    virtual void Progresso(int posicao, const std::string& resposta, std::uint32_t milissegundos) = 0;
};

// A text that reads add lines to (the history's full text, the
// configuration memo).
class TextWindow {
public:
    virtual ~TextWindow() = default;
    virtual void AdicionaTexto(const std::string& linha) = 0;
};

class HistoryWindow : public ReadingWindow, public TextWindow {
public:
    // The full text of the history page (Memo2).
    virtual void LimpaTexto() = 0;
    // A stored record, and a record that did not arrive.
    virtual void FormatLR(long numero, const std::string& registro) = 0;
    virtual void HistoricoErroRX(const std::string& texto, long numero) = 0;
};

class EventsWindow : public ReadingWindow {
public:
    // Clears the event grid before a read.
    virtual void LimpaEventos() = 0;
    // One ";"-separated row of the event grid.
    virtual void AdicionaEvento(const std::string& linha) = 0;
    virtual protocol::TabelaEventos& Tabela() = 0;
    virtual void ShowError(const std::string& texto) = 0;
    // The read is over: the progress dialog closes.
    virtual void ConcluiProgresso() = 0;
};

}  // namespace dvq::link
