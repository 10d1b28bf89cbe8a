#pragma once
// The link thread as the main window drives it: the window's requests go to
// ThreadLan, and the live view decoders get the thread's end flag and the
// acknowledgement of a shown fuelling.
#include "link_control.h"
#include "live_view_link.h"

#include "dvq/thread/card_memory.h"
#include "dvq/thread/controller_settings.h"
#include "dvq/thread/event_reading.h"
#include "dvq/thread/history_reading.h"
#include "dvq/thread/thread_lan.h"
#include "platform/serial/termios_port.h"

#include <memory>

namespace dvq::ui {

// The windows that the long reads fill.
struct JanelasLeitura {
    dvq::link::HistoryWindow& historico;
    dvq::link::EventsWindow& eventos;
    dvq::link::CardsWindow* cartoes = nullptr;
    // The clock's buttons may be pressed again.
    std::function<void(bool)> fimRelogio = {};
};

class ThreadLanControl final : public LinkControl, public ReadingControl {
public:
    // Starts the thread for window, with the serial port it owns.
    ThreadLanControl(dvq::link::LinkWindow& window, dvq::link::LinkTrace& trace, platform::Clock& clock,
                     std::uint16_t tcpPort = dvq::link::kPortaControlador);
    // The same, with the history and event reads. fimMemoriaAntiga: the card
    // slots of a firmware below 2.0.
    ThreadLanControl(dvq::link::LinkWindow& window, JanelasLeitura janelas, dvq::link::LinkTrace& trace,
                     platform::Clock& clock, std::uint16_t tcpPort = dvq::link::kPortaControlador,
                     int fimMemoriaAntiga = dvq::link::MemoriaCartoes::kFimMemoriaAntiga);
    ~ThreadLanControl() override;

    dvq::link::ThreadLan& Thread() { return *thread_; }
    LiveViewLink ParaPaineis() override;

    void SetInitBuffCommand() override;
    void SetPollInterval(int milliseconds) override;
    void ContinueTerminal() override;
    bool GetFlTerminal() const override;
    void SetOpenSerial(const std::string& portName) override;
    void SetOpenLan(const std::string& host) override;
    void SetReadDVQSerie() override;
    void SetReadDVQStatus() override;
    void SetSerialClose(bool pedido) override;
    void SetSocketClose(bool pedido) override;
    void ResetIdentificacao() override;
    void EnviaComando(const std::string& comando, std::uint32_t tempoMs) override;
    void EnviaComandoRelatorio(const std::string& comando, std::uint32_t tempoMs, Relatorio relatorio) override;
    void PauseTerminal() override;
    void SetClock(int dia, int mes, int ano, int hora, int minuto) override;
    void LeConfiguracoes(dvq::link::TextWindow& saida) override;
    dvq::link::MemoriaCartoes* Cartoes() override { return cartoes_.get(); }
    void EnviaSensor(const std::string& comando) override;
    void EnviaConfiguracao(const std::string& tipo, const std::string& canal, const std::string& campo3,
                           const std::string& campo4, const std::string& campo5) override;
    void Encerra() override;
    unsigned Ligacao() const override { return thread_->Geracao(); }

    ReadingControl* Leituras() override { return historico_ ? this : nullptr; }
    void StartReadHistorico() override { historico_->StartReadHistorico(); }
    void StopReadHistorico() override { historico_->StopReadHistorico(); }
    std::optional<long> HistoricoInterrompido() const override { return historico_->Interrompida(); }
    void SetEraseMemAb() override { historico_->SetEraseMemAb(); }
    bool StartReadEvents(int count) override { return eventos_->StartReadEvents(count); }
    void StopReadEvents() override { eventos_->StopReadEvents(); }

private:
    // "(&I)" on the thread's exchange, from inside a decoder.
    void ConfirmaAbastecimento();

    dvq::link::LinkWindow& window_;
    platform::serial::TermiosPort port_;
    std::unique_ptr<dvq::link::ThreadLan> thread_;
    std::unique_ptr<dvq::link::LeituraConfiguracao> configuracao_;
    std::unique_ptr<dvq::link::LeituraHistorico> historico_;
    std::unique_ptr<dvq::link::LeituraEventos> eventos_;
    std::unique_ptr<dvq::link::AjustesControlador> ajustes_;
    std::unique_ptr<dvq::link::MemoriaCartoes> cartoes_;
};

}  // namespace dvq::ui
