#pragma once
// What the main window asks of the link thread. The window only sets
// requests and flags here; the thread acts on them at the start of its next
// turn, in its own order.
#include "live_view_link.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dvq::link {
class TextWindow;
class MemoriaCartoes;
}

namespace dvq::ui {

// The long reads of the link thread and the erase of the fuelling memory.
class ReadingControl {
public:
    virtual ~ReadingControl() = default;
    virtual void StartReadHistorico() = 0;
    virtual void StopReadHistorico() = 0;
    // After a history read: the first record not read when the read ended
    // early, none when every record was read.
    virtual std::optional<long> HistoricoInterrompido() const = 0;
    virtual void SetEraseMemAb() = 0;
    // The link's generation: it changes whenever the link closes, drops or
    // opens, so that an answer can be checked against the controller it was
    // asked about.
    virtual unsigned Ligacao() const { return 0; }
    // count: 8191 for the whole ring, else the last count events. False
    // when the read could not start (the error was shown).
    virtual bool StartReadEvents(int count) = 0;
    virtual void StopReadEvents() = 0;
};

class LinkControl {
public:
    virtual ~LinkControl() = default;

    // Rebuild the polling list before the next poll.
    virtual void SetInitBuffCommand() = 0;
    virtual void SetPollInterval(int milliseconds) = 0;
    virtual void ContinueTerminal() = 0;
    // True while the terminal runs, false while it is paused.
    virtual bool GetFlTerminal() const = 0;
    virtual void SetOpenSerial(const std::string& portName) = 0;
    virtual void SetOpenLan(const std::string& host) = 0;
    virtual void SetReadDVQSerie() = 0;
    virtual void SetReadDVQStatus() = 0;
    // The close requests: set by the connect buttons while a link is open,
    // cleared when it opens or closes.
    virtual void SetSerialClose(bool pedido) = 0;
    virtual void SetSocketClose(bool pedido) = 0;
    virtual void ResetIdentificacao() = 0;
    // The single command slot: a later command replaces one not yet sent.
    virtual void EnviaComando(const std::string& comando, std::uint32_t tempoMs) = 0;
    // The terminal's command: `relatorio` gets the command and its reply once
    // the thread has sent it, on the user-interface thread.
    using Relatorio = std::function<void(const std::string& comando, const std::string& resposta)>;
    virtual void EnviaComandoRelatorio(const std::string& comando, std::uint32_t tempoMs, Relatorio relatorio) = 0;
    virtual void PauseTerminal() = 0;
    // The controller's clock; the year with its century.
    virtual void SetClock(int dia, int mes, int ano, int hora, int minuto) = 0;
    // The pump channels' configuration, then the identifiers', into saida.
    virtual void LeConfiguracoes(dvq::link::TextWindow& saida) = 0;
    // See ReadingControl::Ligacao.
    virtual unsigned Ligacao() const { return 0; }
    // The card memory, when this link has it.
    virtual dvq::link::MemoriaCartoes* Cartoes() { return nullptr; }
    virtual void EnviaConfiguracao(const std::string& tipo, const std::string& canal, const std::string& campo3,
                                   const std::string& campo4, const std::string& campo5) = 0;
    // An identifier sensor's configuration frame, sent while the thread
    // holds off, never between the frames of its own exchange.
    virtual void EnviaSensor(const std::string& comando) = 0;
    // What the live view decoders need of the thread.
    virtual LiveViewLink ParaPaineis() { return {}; }
    // The reads, when this link has them.
    virtual ReadingControl* Leituras() { return nullptr; }
    // Asks the thread to end and waits until it has left its loop.
    virtual void Encerra() = 0;
};

}  // namespace dvq::ui
