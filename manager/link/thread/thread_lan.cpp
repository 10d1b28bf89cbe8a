/*
 * Runs the controller link on its own thread: each turn either opens a TCP or serial link, runs
 * the first pending request, or polls the next command of the polling list and decodes its reply.
 * Requests are raised from the window through Pede and run inside Synchronize, on the window's
 * thread. Work requests wait until the controller is identified. FimDoControlador drops them
 * whenever the controller goes away. The polling list is shared under listaMutex_; dataCom_ holds
 * the current exchange for both threads.
 */
#include "dvq/thread/thread_lan.h"

#include "dvq/thread/page_ids.h"
#include "dvq/thread/polling_list.h"

#include "dvq/protocol/command_reply.h"
#include "dvq/protocol/commands.h"
#include "platform/text/cp1252.h"

#include <exception>
#include <utility>

namespace dvq::link {

namespace {

using std::chrono::milliseconds;

// NomePedido looks names up by the request's integer value, so their order has to follow Pedido's.
constexpr std::string_view kNomes[kPedidos] = {
    "flCard", "SendExtCommand", "ReadHistorico1", "ReadHistorico2", "ReadEvents", "SaveCards",
    "WriteClock", "ReadConfig", "ReadConfigTgx", "EraseMemAb", "EraseMemTgx", "ReadDVQSerie",
    "ReadDVQStatus", "SocketClose", "EraseTag", "SerialClose",
};

// Connecting to an address that does not answer gives up after this long.
constexpr milliseconds kLimiteConexao{5000};

}  // namespace

std::string_view NomePedido(Pedido pedido)
{
    return kNomes[static_cast<int>(pedido)];
}

// Only these five requests get actions here; PrimeiroPendente never picks a request that has no
// action.
ThreadLan::ThreadLan(LinkWindow& window, platform::serial::Port& port, LinkTrace& trace,
                     platform::Clock& clock, std::uint16_t tcpPort)
    : TThread(clock),
      window_(window),
      trace_(trace),
      link_(port, clock, trace, [this] { return Terminated(); }),
      tcpPort_(tcpPort)
{
    // A terminal command the controller's going away left unsent is reported
    // without a reply.
    SetAcao(Pedido::SendExtCommand, [this] { SendExtCommand(); }, [this] {
        // std::exchange empties relatorio_ first, so the report runs at most once: here with an
        // empty reply and time 0.
        if (const auto relatorio = std::exchange(relatorio_, nullptr))
            relatorio(TDataCom{comandoExterno_, "", 0});
    });
    SetAcao(Pedido::ReadDVQSerie, [this] { ReadDVQSerie(); });
    SetAcao(Pedido::ReadDVQStatus, [this] { ReadDVQStatus(); });
    SetAcao(Pedido::SocketClose, [this] { SocketClose(); });
    SetAcao(Pedido::SerialClose, [this] { SerialClose(); });
}

ThreadLan::~ThreadLan()
{
    // Execute's loop then ends and closes the serial port before the members go away.
    Terminate();
    WaitFor();
}

// interrompida may be empty; it runs only when FimDoControlador drops this request while it is
// pending.
void ThreadLan::SetAcao(Pedido pedido, std::function<void()> acao, std::function<void()> interrompida)
{
    acoes_[static_cast<int>(pedido)] = std::move(acao);
    interrompidas_[static_cast<int>(pedido)] = std::move(interrompida);
}

// troca runs on the window's thread just before the action. When it returns true, this thread
// sends dataCom_ outside Synchronize, so the window is not held during the exchange.
void ThreadLan::SetTrocaNoLink(Pedido pedido, std::function<bool()> troca)
{
    trocasNoLink_[static_cast<int>(pedido)] = std::move(troca);
}

// The four requests excluded here identify or close the link: they run while identifying and
// survive FimDoControlador. Every other request counts as work.
bool ThreadLan::Trabalho(Pedido pedido)
{
    switch (pedido) {
    case Pedido::ReadDVQSerie:
    case Pedido::ReadDVQStatus:
    case Pedido::SocketClose:
    case Pedido::SerialClose:
        return false;
    default:
        return true;
    }
}

// Any pending work request is withdrawn and its interrupt handler called; serieLida_ is cleared,
// so no identification notice is left over from the old controller.
void ThreadLan::FimDoControlador()
{
    ++geracao_;
    serieLida_ = false;
    for (int i = 0; i < kPedidos; ++i) {
        const auto pedido = static_cast<Pedido>(i);
        if (!Trabalho(pedido) || !Pendente(pedido))
            continue;
        trace_.Method("Interrompido " + std::string(NomePedido(pedido)));
        Limpa(pedido);
        if (interrompidas_[i])
            interrompidas_[i]();
    }
}

// Notifies aoIdentificar_ once per serial-number read, and only after Identificando() reports
// done. Clearing serieLida_ keeps the later call from ReadDVQStatus from notifying twice.
void ThreadLan::FimDaIdentificacao()
{
    if (!serieLida_ || Identificando())
        return;
    serieLida_ = false;
    for (const auto& aviso : aoIdentificar_)
        aviso();
}

void ThreadLan::SetReadDVQStatus()
{
    trace_.Method("SetReadDVQStatus");
    // A new request gets the full kTentativasIdentificacao attempts.
    tentativasStatus_ = 0;
    Pede(Pedido::ReadDVQStatus);
}

void ThreadLan::SetReadDVQSerie()
{
    trace_.Method("SetReadDVQSerie");
    tentativasSerie_ = 0;
    Pede(Pedido::ReadDVQSerie);
}

void ThreadLan::SetOpenLan(const std::string& host)
{
    trace_.Method("SetOpenLan");
    window_.ConnectingStage(1, "Inicializando comunicação");
    host_ = host;
    // Only recorded: a later turn that finds the link closed does the connecting.
    abreTcp_ = true;
}

void ThreadLan::SetOpenSerial(const std::string& portName)
{
    trace_.Method("SetOpenSerial");
    window_.ConnectingStage(1, "Inicializando comunicação");
    portName_ = portName;
    abreSerial_ = true;
}

void ThreadLan::EnviaComando(const std::string& texto, std::uint32_t tempo)
{
    trace_.Method("EnviaComando");
    comandoExterno_ = texto;
    tempoComandoExterno_ = tempo;
    // A plain command drops any report left from an earlier one.
    relatorio_ = nullptr;
    Pede(Pedido::SendExtCommand);
}

void ThreadLan::EnviaComando(const std::string& texto, std::uint32_t tempo,
                             std::function<void(const TDataCom&)> relatorio)
{
    EnviaComando(texto, tempo);
    relatorio_ = std::move(relatorio);
}

void ThreadLan::InitBuffCommand()
{
    // Built outside the lock and moved in under it, so Poll and AddCommand wait only for the move.
    auto lista = MontaListaPolling(window_.ActivePage(), window_.LimparAbastecidas(),
                                   identificacao_.ComoControlador());
    {
        std::lock_guard lock(listaMutex_);
        lista_ = std::move(lista);
    }
    reconstroi_ = false;
}

void ThreadLan::AddCommand(const std::string& texto)
{
    std::lock_guard lock(listaMutex_);
    // Empty text, and text that would grow the list past kMaxComandosPolling, are dropped without
    // notice.
    if (!texto.empty() && lista_.size() < kMaxComandosPolling)
        lista_.push_back(texto);
}

std::vector<std::string> ThreadLan::ListaPolling() const
{
    std::lock_guard lock(listaMutex_);
    // A copy, so the caller reads it without holding the lock.
    return lista_;
}

void ThreadLan::ResetIdentificacao()
{
    protocol::ResetIdentificacao(identificacao_);
}

std::optional<Pedido> ThreadLan::PrimeiroPendente() const
{
    // Until the controller on the line is identified, work waits: it may
    // have been asked for another controller.
    const bool identificando = Identificando();
    // The lowest-numbered pending request with an action wins, so Pedido's order is also the order
    // of priority.
    for (int i = 0; i < kPedidos; ++i)
        if (pedidos_[i] && acoes_[i] && !(identificando && Trabalho(static_cast<Pedido>(i))))
            return static_cast<Pedido>(i);
    return std::nullopt;
}

// Brings the thread back to its starting state. Window values are read inside Synchronize; the
// link counts as off line and polling restarts at the list's first command.
void ThreadLan::ResetState()
{
    terminal_ = true;
    Limpa(Pedido::SendExtCommand);
    Limpa(Pedido::SaveCards);
    Limpa(Pedido::ReadDVQStatus);
    abreTcp_ = false;
    tentativasStatus_ = 0;
    tentativasSerie_ = 0;
    reconstroi_ = true;
    Synchronize([this] {
        identificacao_.modelo = 'c';
        intervalo_ = window_.PollIntervalPosition();
        dataCom_ = TDataCom{};
    });
    link_.SetFalhas(Link::kFalhasForaDeLinha);
    posicao_ = 1;
}

void ThreadLan::Execute()
{
    // The first turn resets again if this throws.
    try {
        ResetState();
    } catch (...) {
        // The first turn resets again.
    }
    while (!Terminated()) {
        try {
            // A turn that throws resets the state, and the loop goes on; only Terminated() ends
            // it.
            Turn();
        } catch (...) {
            try {
                ResetState();
            } catch (...) {
                // Left to the next turn.
            }
        }
        // Parks the thread here while it is suspended, between turns, never inside an exchange.
        CheckSuspend();
    }
    link_.Serial().Close();
}

void ThreadLan::Turn()
{
    if (trace_.Visible()) {
        if (const auto pedido = PrimeiroPendente())
            trace_.Method(NomePedido(*pedido));
        else if (reconstroi_)
            trace_.Method("flInitBuffCommand");
    }
    // The list is rebuilt on the window's thread because it reads the active page and its options.
    if (reconstroi_)
        Synchronize([this] { InitBuffCommand(); });

    // Drops are noted before IsOpen is checked, so FimDoControlador runs before any reopen.
    NoteTcpDrop();
    NoteSerialHangUp();
    if (!link_.IsOpen()) {
        // "Fecha Serial" while a hung-up port waits to be opened again.
        if (Pendente(Pedido::SerialClose))
            Synchronize([this] { SerialClose(); });
        // A closed link is off line, and stays so until the first reply
        // after it opens again.
        if (link_.OnLine())
            link_.SetFalhas(Link::kFalhasForaDeLinha);
        // TCP is tried first when both were asked for.
        if (abreTcp_)
            OpenLan();
        else if (abreSerial_)
            OpenSerial();
        online_ = link_.OnLine();
        Synchronize([this] { RefreshStatusBar(); });
        // Waits between open attempts instead of spinning.
        SleepFor(kEsperaSemLink);
        return;
    }

    if (const auto pedido = PrimeiroPendente()) {
        // A failed action keeps its request and runs again next turn. A
        // request withdrawn while its action waited for the window (a read
        // stopped) is not run.
        try {
            const int i = static_cast<int>(*pedido);
            if (trocasNoLink_[i]) {
                bool troca = false;
                // Checked again on the window's thread, since the window may have withdrawn the
                // request since PrimeiroPendente.
                Synchronize([&] { troca = Pendente(*pedido) && trocasNoLink_[i](); });
                // Only this thread touches the exchange between the two.
                if (troca)
                    link_.Write(dataCom_);
            }
            Synchronize([this, pedido = *pedido] {
                if (Pendente(pedido))
                    acoes_[static_cast<int>(pedido)]();
            });
        } catch (...) {
        }
    } else {
        // Polling runs only on turns with no request pending.
        Poll();
    }
    // Checked again, since this turn's exchange may itself have met the drop.
    NoteTcpDrop();
    NoteSerialHangUp();
    online_ = link_.OnLine();
    Synchronize([this] { RefreshStatusBar(); });
}

void ThreadLan::NoteTcpDrop()
{
    const bool aberto = link_.Tcp().IsConnected();
    // Only the change from connected to disconnected is reported; SocketClose clears tcpAberto_
    // itself, so a close asked for is not reported twice.
    if (tcpAberto_ && !aberto)
        Synchronize([this] {
            FimDoControlador();
            window_.IndySocket1Disconnected();
        });
    tcpAberto_ = aberto;
}

void ThreadLan::NoteSerialHangUp()
{
    if (!link_.Serial().TakeHangUp())
        return;
    // abreSerial_ stays true while the port was open, so each later closed turn calls OpenSerial,
    // and reabreSerial_ makes those tries quiet.
    reabreSerial_ = true;
    trace_.Method("SerialHangUp");
    Synchronize([this] {
        FimDoControlador();
        ResetIdentificacao();
        window_.ComPortLost();
    });
}

void ThreadLan::OpenLan()
{
    std::string host;
    // host_ is written from the window's thread, so it is copied there; the connect itself, up to
    // kLimiteConexao, runs outside Synchronize.
    Synchronize([&] {
        window_.ConnectingStage(1, "Conectando em " + host_ + "...");
        host = host_;
    });
    link_.Tcp().Disconnect();
    const auto status = link_.Tcp().Connect(host, tcpPort_, kLimiteConexao);
    // Cleared either way: a failed connect is not retried until SetOpenLan asks again.
    abreTcp_ = false;
    tcpAberto_ = status.ok();
    Synchronize([&] {
        if (status.ok()) {
            FimDoControlador();
            window_.IndySocket1Connected();
            return;
        }
        window_.ShowError("Falha ao conectar.");
        window_.CloseConnecting();
        window_.TcpConnectFailed();
    });
}

void ThreadLan::OpenSerial()
{
    std::string nome;
    Synchronize([&] {
        if (!reabreSerial_)
            window_.ConnectingStage(1, "Conectando em " + portName_);
        nome = portName_;
    });
    const std::string erro = link_.Serial().Open(nome);
    // A successful reopen asks for identification again, since the controller may have changed
    // while the port was away.
    if (reabreSerial_) {
        // The controller's end is still away: no message each second; the
        // request stays, and the next turn tries again.
        if (!erro.empty())
            return;
        reabreSerial_ = false;
        trace_.Method("SerialReopen");
        Synchronize([this] {
            FimDoControlador();
            window_.ComPortAfterOpen();
            SetReadDVQSerie();
            SetReadDVQStatus();
        });
        return;
    }
    Synchronize([&] {
        if (erro.empty()) {
            FimDoControlador();
            window_.ComPortAfterOpen();
            return;
        }
        trace_.MethodAlways(platform::text::Utf8ToCp1252("Open: " + erro));
        window_.ShowError("Erro ao abrir porta serial.");
        window_.ComPortAfterClose();
        window_.StageFailed(1);
    });
    // Kept while the port is open, so that a port that closes by itself is
    // opened again on a later turn.
    abreSerial_ = link_.Serial().IsOpen();
}

void ThreadLan::Poll()
{
    // The pause comes before the exchange, so intervalo_ spaces every poll, including the first.
    SleepFor(milliseconds(intervalo_.load()));
    // A suspend cut the pause short: park before the next exchange.
    if (Suspended() || Terminated())
        return;
    std::string comando;
    std::size_t total = 0;
    {
        std::lock_guard lock(listaMutex_);
        total = lista_.size();
        if (posicao_ >= 1 && posicao_ <= total)
            comando = lista_[posicao_ - 1];
    }
    dataCom_.command = comando;
    dataCom_.response.clear();
    dataCom_.time = kTempoPolling;
    link_.Write(dataCom_);
    // posicao_ is 1-based and wraps: with 3 commands it runs 1, 2, 3, 1. If the list shrank to 2
    // while posicao_ was 5, the command is empty, so Write sends nothing, and posicao_ returns to
    // 1.
    posicao_ = posicao_ >= total ? 1 : posicao_ + 1;
    Synchronize([this] { WriteTerminal(); });
    Parse();
}

void ThreadLan::Parse()
{
    // The decoder is chosen from both the command and the reply; Nenhum means the reply is not
    // decoded.
    const auto decoder = protocol::EscolheDecodificador(dataCom_.command, dataCom_.response);
    if (decoder == protocol::Decodificador::Nenhum)
        return;
    // Decoded here, so the window only draws while this thread waits.
    const auto resposta = protocol::DecodificaPolling(decoder, dataCom_.response);
    Synchronize([this, decoder, &resposta] {
        // A status reply also carries the automation data, which updates the identification before
        // the window decodes.
        if (decoder == protocol::Decodificador::Status) {
            if (const auto automacao = protocol::DecodificaAutomacao(dataCom_.response))
                WriteAutomacao(*automacao);
        }
        if (resposta)
            window_.Decode(*resposta);
    });
}

void ThreadLan::RefreshStatusBar()
{
    if (online_) {
        window_.SetStatusPanel(kPainelLink, "On Line");
    } else {
        window_.SetStatusPanel(kPainelLink, "Off Line");
        // Off line also marks the automation as absent.
        window_.SetStatusPanel(kPainelAutomacao, "Automação ausente");
    }
    window_.SetNetworkPicture(identificacao_.rede);
}

void ThreadLan::WriteTerminal()
{
    if (dataCom_.command.empty())
        return;
    window_.TraceRXU("Comando : " + dataCom_.command);
    window_.TraceRXU("Resposta: " + dataCom_.response);
}

void ThreadLan::WriteAutomacao(const protocol::TAutomacao& automacao)
{
    // Runs on the window's thread. The polling list is rebuilt when the automation type was read,
    // since the list depends on it.
    const auto mudanca = protocol::AplicaAutomacao(identificacao_, automacao);
    if (mudanca.tipoLido) {
        InitBuffCommand();
        if (mudanca.tipoMudou)
            InitBuffCommand();
    }
    window_.SetStatusPanel(kPainelAutomacao, protocol::TextoAutomacaoEncontrada(identificacao_));
    window_.IdentificationChanged(identificacao_);
    window_.SetLabelSerie(protocol::TextoSerie(identificacao_));
}

void ThreadLan::SendExtCommand()
{
    // Runs on the window's thread, which waits for the exchange, up to tempoComandoExterno_. The
    // request is cleared whether a reply came or not.
    dataCom_ = TDataCom{comandoExterno_, "", tempoComandoExterno_};
    link_.Write(dataCom_);
    WriteTerminal();
    if (const auto relatorio = std::exchange(relatorio_, nullptr))
        relatorio(dataCom_);
    Limpa(Pedido::SendExtCommand);
}

void ThreadLan::ReadDVQSerie()
{
    window_.ConnectingStage(2, "Lendo número de série");
    dataCom_ = TDataCom{protocol::ComandoNumeroSerie(), "", 1000};
    link_.Write(dataCom_);
    // Each turn makes one try; after kTentativasIdentificacao tries without a readable reply, the
    // stage fails and the request is dropped.
    ++tentativasSerie_;
    if (const auto serie = protocol::DecodificaNumeroSerie(dataCom_.response)) {
        protocol::AplicaNumeroSerie(identificacao_, *serie);
        window_.SetLabelSerie(std::string(1, serie->modelo) + " - " + serie->texto);
        Limpa(Pedido::ReadDVQSerie);
        window_.StageDone(2);
        serieLida_ = true;
        FimDaIdentificacao();
    } else if (tentativasSerie_ >= kTentativasIdentificacao) {
        window_.StageFailed(2);
        Limpa(Pedido::ReadDVQSerie);
    }
    if (trace_.Visible()) {
        const std::string linha(89, '-');
        trace_.Exchange(linha);
        trace_.Exchange(platform::text::Utf8ToCp1252("Tentativas de leitura do número de série:") +
                        std::to_string(tentativasSerie_));
        trace_.Exchange("Enviado:" + dataCom_.command);
        trace_.Exchange("Recebido:" + dataCom_.response);
        trace_.Exchange(linha);
    }
}

void ThreadLan::ReadDVQStatus()
{
    window_.ConnectingStage(3, "Lendo dados da automação");
    dataCom_ = TDataCom{protocol::ComandoStatus(), "", protocol::kTempoStatusNaConexao};
    link_.Write(dataCom_);
    ++tentativasStatus_;
    const std::string& resposta = dataCom_.response;
    // Only a reply of the full status length with 'S' as its second character counts; anything
    // shorter is tried again on the next turn.
    if (resposta.size() == protocol::kTamanhoStatusCompleto && resposta[1] == 'S') {
        if (const auto automacao = protocol::DecodificaAutomacao(resposta))
            WriteAutomacao(*automacao);
        Limpa(Pedido::ReadDVQStatus);
        window_.StageDone(3);
        FimDaIdentificacao();
    } else if (tentativasStatus_ >= kTentativasIdentificacao) {
        Limpa(Pedido::ReadDVQStatus);
        window_.StageFailed(3);
        // Called on failure too, so a serial number already read is still announced.
        FimDaIdentificacao();
    }
    if (trace_.Visible()) {
        trace_.Exchange("Tentativas de leitura de status:" + std::to_string(tentativasStatus_));
        trace_.Method("Enviado   :" + dataCom_.command);
        trace_.Method("Recebido  :" + dataCom_.response);
    }
}

void ThreadLan::SocketClose()
{
    // Acts only on a live connection; clearing tcpAberto_ keeps NoteTcpDrop from reporting the
    // same close.
    if (link_.Tcp().IsConnected()) {
        link_.Tcp().Disconnect();
        tcpAberto_ = false;
        FimDoControlador();
        window_.IndySocket1Disconnected();
    }
}

void ThreadLan::SerialClose()
{
    // Also ends a pending reopen after a hang-up, even though the port is closed.
    if (link_.Serial().IsOpen() || reabreSerial_) {
        reabreSerial_ = false;
        link_.Serial().Close();
        FimDoControlador();
        window_.ComPortAfterClose();
    }
    // Cleared either way, so no later turn opens the port again.
    abreSerial_ = false;
}

}  // namespace dvq::link
