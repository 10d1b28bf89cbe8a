#pragma once
// The link as one page of the main window reaches it. What a page sends to
// the controller goes through here, and goes out only while the access
// level lets the user have that page: a page that is hidden from the user
// sends nothing, whatever reached its buttons. A refused command is said,
// never dropped without a word. The window's own requests (connect, close,
// the polling list) do not come through here.
#include "link_control.h"

#include <functional>

namespace dvq::ui {

// What a page asks to send, for the access rules.
enum class Envio {
    // Any command of the page.
    DaPagina,
    // The erase of the controller's fuelling memory.
    ApagaAbastecimentos,
};

class PageLink final : public LinkControl, public ReadingControl {
public:
    struct Regras {
        // The link thread, none before it starts.
        std::function<LinkControl*()> link;
        // Whether the page may send this now.
        std::function<bool(Envio)> permite;
        // Says that a command was refused.
        std::function<void()> recusa;
    };

    explicit PageLink(Regras regras) : regras_(std::move(regras)) {}

    // This page's way to the link, none while there is no link thread.
    LinkControl* Link() { return Base() != nullptr ? this : nullptr; }
    ReadingControl* Reads() { return Base() != nullptr && Base()->Leituras() != nullptr ? this : nullptr; }

    // The link's own requests pass.
    void SetInitBuffCommand() override { Base()->SetInitBuffCommand(); }
    void SetPollInterval(int milliseconds) override { Base()->SetPollInterval(milliseconds); }
    void ContinueTerminal() override { Base()->ContinueTerminal(); }
    bool GetFlTerminal() const override { return Base()->GetFlTerminal(); }
    void SetOpenSerial(const std::string& portName) override { Base()->SetOpenSerial(portName); }
    void SetOpenLan(const std::string& host) override { Base()->SetOpenLan(host); }
    void SetReadDVQSerie() override { Base()->SetReadDVQSerie(); }
    void SetReadDVQStatus() override { Base()->SetReadDVQStatus(); }
    void SetSerialClose(bool pedido) override { Base()->SetSerialClose(pedido); }
    void SetSocketClose(bool pedido) override { Base()->SetSocketClose(pedido); }
    void ResetIdentificacao() override { Base()->ResetIdentificacao(); }
    void PauseTerminal() override { Base()->PauseTerminal(); }
    LiveViewLink ParaPaineis() override { return Base()->ParaPaineis(); }
    void Encerra() override { Base()->Encerra(); }
    ReadingControl* Leituras() override { return Reads(); }
    unsigned Ligacao() const override { return Base()->Ligacao(); }

    // What goes to the controller is checked.
    void EnviaComando(const std::string& comando, std::uint32_t tempoMs) override;
    void EnviaComandoRelatorio(const std::string& comando, std::uint32_t tempoMs, Relatorio relatorio) override;
    void SetClock(int dia, int mes, int ano, int hora, int minuto) override;
    void LeConfiguracoes(dvq::link::TextWindow& saida) override;
    dvq::link::MemoriaCartoes* Cartoes() override;
    void EnviaConfiguracao(const std::string& tipo, const std::string& canal, const std::string& campo3,
                           const std::string& campo4, const std::string& campo5) override;
    void EnviaSensor(const std::string& comando) override;

    void StartReadHistorico() override;
    void StopReadHistorico() override { Base()->Leituras()->StopReadHistorico(); }
    std::optional<long> HistoricoInterrompido() const override { return Base()->Leituras()->HistoricoInterrompido(); }
    void SetEraseMemAb() override;
    bool StartReadEvents(int count) override;
    void StopReadEvents() override { Base()->Leituras()->StopReadEvents(); }

private:
    LinkControl* Base() const { return regras_.link ? regras_.link() : nullptr; }
    // True when envio may go out; otherwise says so.
    bool Pode(Envio envio = Envio::DaPagina);

    Regras regras_;
};

}  // namespace dvq::ui
