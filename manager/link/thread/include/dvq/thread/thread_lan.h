#pragma once
// ThreadLan, the link thread: the only owner of the conversation with the
// controller. Windows set a request (or put one command in the single command
// slot); each turn the thread runs the first pending request, in a fixed
// order of priority, on the user-interface thread through Synchronize. With
// nothing pending it polls the controller with the polling list.
//
// The user-interface thread and this thread share the state below under three
// rules: actions and decoders run inside Synchronize, so this thread waits
// while they run; setters only set what the loop reads at the start of a
// turn; a conversation from the user-interface thread runs only while this
// thread is suspended (Suspend returns once it is parked between turns).
#include "dvq/transport/link.h"
#include "dvq/thread/link_window.h"

#include "dvq/protocol/identification.h"
#include "dvq/protocol/status.h"
#include "platform/vcl/thread.h"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvq::link {

// The requests in their order of priority.
enum class Pedido : int {
    Card, SendExtCommand, ReadHistorico1, ReadHistorico2, ReadEvents, SaveCards, WriteClock,
    ReadConfig, ReadConfigTgx, EraseMemAb, EraseMemTgx, ReadDVQSerie, ReadDVQStatus,
    SocketClose, EraseTag, SerialClose,
};
inline constexpr int kPedidos = 16;

// The request's name in the method trace: "flCard", "SendExtCommand", ...
std::string_view NomePedido(Pedido pedido);

class ThreadLan : public platform::vcl::TThread {
public:
    static constexpr std::uint32_t kTempoPolling = 1200;
    static constexpr std::chrono::milliseconds kEsperaSemLink{1000};
    static constexpr std::uint8_t kTentativasIdentificacao = 3;

    // port is the serial port the link uses; tcpPort the controller's port.
    ThreadLan(LinkWindow& window, platform::serial::Port& port, LinkTrace& trace,
              platform::Clock& clock = platform::SystemClock::Instance(),
              std::uint16_t tcpPort = kPortaControlador);
    ~ThreadLan() override;

    // --- requests (user-interface thread) ---
    void Pede(Pedido pedido) { pedidos_[static_cast<int>(pedido)] = true; }
    void Limpa(Pedido pedido) { pedidos_[static_cast<int>(pedido)] = false; }
    bool Pendente(Pedido pedido) const { return pedidos_[static_cast<int>(pedido)]; }
    // The action of a request; requests without one are never chosen.
    // interrompida runs (on the user-interface thread) when the request is
    // dropped because its controller went away: the link closed, dropped or
    // opened again.
    void SetAcao(Pedido pedido, std::function<void()> acao, std::function<void()> interrompida = {});
    // A request whose turns may make their exchange here, on the link
    // thread, so that the window does not wait for the reply: before the
    // action, troca (on the user-interface thread) puts the exchange to make
    // in DataCom and returns true, or returns false for none; the action then
    // finds the exchange made in DataCom.
    void SetTrocaNoLink(Pedido pedido, std::function<bool()> troca);
    // Whether the request is work on the controller, as opposed to the
    // link's own (its identification and its closing).
    static bool Trabalho(Pedido pedido);
    // Changes each time the link closes, drops or opens: what was begun
    // under one value belongs to the controller of that value, and a later
    // value may be another controller on the same port.
    unsigned Geracao() const { return geracao_; }
    // The link is open and its controller is still being asked who it is:
    // nothing but that and the polls goes out meanwhile.
    bool Identificando() const { return Pendente(Pedido::ReadDVQSerie) || Pendente(Pedido::ReadDVQStatus); }
    // Runs (inside the action) each time the controller on a link that opened
    // has told its serial number, once its identification has ended.
    void AoIdentificar(std::function<void()> aviso) { aoIdentificar_.push_back(std::move(aviso)); }

    void SetReadDVQStatus();
    void SetReadDVQSerie();
    void SetOpenLan(const std::string& host);
    void SetOpenSerial(const std::string& portName);
    // The single command slot: a later command replaces one not yet sent.
    void EnviaComando(const std::string& texto, std::uint32_t tempo);
    // The same, and `relatorio` gets the exchange once the command has been
    // sent (inside the action, so on the user-interface thread).
    void EnviaComando(const std::string& texto, std::uint32_t tempo,
                      std::function<void(const TDataCom&)> relatorio);
    void SetPollInterval(int milliseconds) { intervalo_ = milliseconds; }
    // Rebuilds the polling list from the window's page and the controller.
    void InitBuffCommand();
    void SetInitBuffCommand() { reconstroi_ = true; }
    // Appends a non-empty command to the polling list while it has room.
    void AddCommand(const std::string& texto);
    void ResetIdentificacao();

    // --- state for the windows ---
    double GetFirmware() const { return identificacao_.firmware.Valor(); }
    char getTipoAutomacao() const { return static_cast<char>('0' + identificacao_.tipo % 10); }
    const protocol::Identificacao& Identificacao() const { return identificacao_; }
    bool GetFlTerminal() const { return terminal_; }
    void PauseTerminal() { terminal_ = false; }
    void ContinueTerminal() { terminal_ = true; }
    std::vector<std::string> ListaPolling() const;
    bool OnLine() const { return online_; }
    // The exchange of the polling and of most actions; read it inside
    // actions and decoders only.
    TDataCom& DataCom() { return dataCom_; }

    // Every exchange of the program, from whichever thread is allowed to talk.
    bool Write(TDataCom& exchange) { return link_.Write(exchange); }
    // The exchange's command and reply to the terminal (inside an action).
    void WriteTerminal();
    Link& GetLink() { return link_; }
    // The debug window's trace, for the reads and stores that report there.
    LinkTrace& Trace() { return trace_; }

protected:
    void Execute() override;

private:
    void ResetState();
    void Turn();
    std::optional<Pedido> PrimeiroPendente() const;
    void OpenLan();
    void OpenSerial();
    void NoteTcpDrop();
    void NoteSerialHangUp();
    void Poll();
    void Parse();
    void RefreshStatusBar();
    // The controller the work was begun with is gone (or may be): its
    // requests are dropped and their owners told. On the user-interface
    // thread.
    void FimDoControlador();
    // The identification's reads are over: those waiting for it hear of a
    // serial number read on this link.
    void FimDaIdentificacao();
    void WriteAutomacao(const protocol::TAutomacao& automacao);

    // Built-in actions.
    void SendExtCommand();
    void ReadDVQSerie();
    void ReadDVQStatus();
    void SocketClose();
    void SerialClose();

    LinkWindow& window_;
    LinkTrace& trace_;
    Link link_;
    std::uint16_t tcpPort_;

    std::array<std::atomic<bool>, kPedidos> pedidos_{};
    std::array<std::function<void()>, kPedidos> acoes_;
    std::array<std::function<void()>, kPedidos> interrompidas_;
    std::array<std::function<bool()>, kPedidos> trocasNoLink_;
    std::atomic<unsigned> geracao_{0};
    std::vector<std::function<void()>> aoIdentificar_;
    // The serial number was read on this link, and those waiting for it
    // have not heard yet.
    bool serieLida_ = false;
    std::atomic<bool> reconstroi_{true};
    std::atomic<bool> abreTcp_{false};
    std::atomic<bool> abreSerial_{false};
    // The serial port hung up and is opened again quietly, once a turn,
    // until it opens or the user closes it.
    bool reabreSerial_ = false;
    std::string host_;
    std::string portName_;
    bool tcpAberto_ = false;

    std::string comandoExterno_;
    std::uint32_t tempoComandoExterno_ = 0;
    std::function<void(const TDataCom&)> relatorio_;

    protocol::Identificacao identificacao_;
    mutable std::mutex listaMutex_;
    std::vector<std::string> lista_;
    std::size_t posicao_ = 1;
    std::atomic<int> intervalo_{500};
    std::atomic<bool> terminal_{true};
    std::atomic<bool> online_{false};
    std::uint8_t tentativasStatus_ = 0;
    std::uint8_t tentativasSerie_ = 0;
    TDataCom dataCom_;
};

}  // namespace dvq::link
