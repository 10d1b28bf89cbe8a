/*
 * Puts the link thread behind the window's LinkControl and ReadingControl interfaces, passing each
 * call on to ThreadLan or to the reading and settings objects built around it. The first
 * constructor starts the bare thread. The second builds the configuration, history, event and
 * settings objects, and the card object when a cards window is given, before starting the thread.
 * The destructor stops the thread and destroys it before those objects, which the thread's actions
 * point into. Settings and configuration calls do nothing when those objects were not built.
 */
#include "thread_lan_control.h"

#include "dvq/protocol/commands.h"

namespace dvq::ui {

using dvq::link::Pedido;

// port_ is declared before thread_, so it is already constructed when ThreadLan receives it;
// reordering those members would hand the thread a port that has not been built yet.
ThreadLanControl::ThreadLanControl(dvq::link::LinkWindow& window, dvq::link::LinkTrace& trace,
                                   platform::Clock& clock, std::uint16_t tcpPort)
    : window_(window), thread_(std::make_unique<dvq::link::ThreadLan>(window, port_, trace, clock, tcpPort))
{
    thread_->Start();
}

ThreadLanControl::ThreadLanControl(dvq::link::LinkWindow& window, JanelasLeitura janelas, dvq::link::LinkTrace& trace,
                                   platform::Clock& clock, std::uint16_t tcpPort, int fimMemoriaAntiga)
    : window_(window), thread_(std::make_unique<dvq::link::ThreadLan>(window, port_, trace, clock, tcpPort))
{
    // The actions are in place before the thread's first turn.
    configuracao_ = std::make_unique<dvq::link::LeituraConfiguracao>(*thread_);
    // Built after configuracao_, whose object it takes by reference.
    historico_ = std::make_unique<dvq::link::LeituraHistorico>(*thread_, janelas.historico, *configuracao_,
                                                               std::string(dvq::protocol::kNumeroGuardaPadrao));
    eventos_ = std::make_unique<dvq::link::LeituraEventos>(*thread_, janelas.eventos);
    // An empty fimRelogio becomes a no-op. Errors go to the window, which the lambda holds by
    // reference, so the window must outlive this object.
    ajustes_ = std::make_unique<dvq::link::AjustesControlador>(
        *thread_, clock, janelas.fimRelogio ? janelas.fimRelogio : [](bool) {},
        [&window](const std::string& erro) { window.ShowError(erro); });
    // Without a cards window no card memory exists, and Cartoes() returns null.
    if (janelas.cartoes != nullptr)
        cartoes_ = std::make_unique<dvq::link::MemoriaCartoes>(*thread_, *janelas.cartoes, clock, fimMemoriaAntiga);
    thread_->Start();
}

ThreadLanControl::~ThreadLanControl()
{
    // Encerra waits for the thread to end before anything it uses is torn down.
    Encerra();
    // The thread's actions point into the reads: the thread goes first.
    thread_.reset();
}

LiveViewLink ThreadLanControl::ParaPaineis()
{
    // Both lambdas capture this, so the returned LiveViewLink is usable only while this object
    // lives.
    return LiveViewLink{[this] { return thread_->Terminated(); }, [this] { ConfirmaAbastecimento(); }};
}

void ThreadLanControl::ConfirmaAbastecimento()
{
    // The acknowledgement waits for no reply; the terminal shows it as the
    // thread shows its own exchanges, before it is sent.
    dvq::link::TDataCom& troca = thread_->DataCom();
    // Overwrites the thread's current exchange with the command and no expected response, which is
    // why the traced response line is empty.
    troca = dvq::link::TDataCom{dvq::protocol::ComandoIncrementa(), "", dvq::protocol::kSemResposta};
    window_.TraceRXU("Comando : " + troca.command);
    window_.TraceRXU("Resposta: " + troca.response);
    thread_->Write(troca);
}

void ThreadLanControl::SetInitBuffCommand() { thread_->SetInitBuffCommand(); }
void ThreadLanControl::SetPollInterval(int milliseconds) { thread_->SetPollInterval(milliseconds); }
void ThreadLanControl::ContinueTerminal() { thread_->ContinueTerminal(); }
bool ThreadLanControl::GetFlTerminal() const { return thread_->GetFlTerminal(); }
void ThreadLanControl::SetOpenSerial(const std::string& portName) { thread_->SetOpenSerial(portName); }
void ThreadLanControl::SetOpenLan(const std::string& host) { thread_->SetOpenLan(host); }
void ThreadLanControl::SetReadDVQSerie() { thread_->SetReadDVQSerie(); }
void ThreadLanControl::SetReadDVQStatus() { thread_->SetReadDVQStatus(); }

void ThreadLanControl::SetSerialClose(bool pedido)
{
    // true raises the close request on the thread; false withdraws it.
    pedido ? thread_->Pede(Pedido::SerialClose) : thread_->Limpa(Pedido::SerialClose);
}

void ThreadLanControl::SetSocketClose(bool pedido)
{
    pedido ? thread_->Pede(Pedido::SocketClose) : thread_->Limpa(Pedido::SocketClose);
}

void ThreadLanControl::ResetIdentificacao() { thread_->ResetIdentificacao(); }

void ThreadLanControl::EnviaComando(const std::string& comando, std::uint32_t tempoMs)
{
    thread_->EnviaComando(comando, tempoMs);
}

void ThreadLanControl::EnviaComandoRelatorio(const std::string& comando, std::uint32_t tempoMs,
                                             Relatorio relatorio)
{
    // The thread reports the whole exchange, and the wrapper hands the report only its command and
    // response.
    thread_->EnviaComando(comando, tempoMs, [relatorio = std::move(relatorio)](const dvq::link::TDataCom& troca) {
        relatorio(troca.command, troca.response);
    });
}

void ThreadLanControl::PauseTerminal() { thread_->PauseTerminal(); }

void ThreadLanControl::EnviaConfiguracao(const std::string& tipo, const std::string& canal,
                                         const std::string& campo3, const std::string& campo4,
                                         const std::string& campo5)
{
    // ajustes_ is null under the first constructor, so the call is dropped.
    if (ajustes_)
        ajustes_->EnviaConfiguracao(tipo, canal, campo3, campo4, campo5);
}

void ThreadLanControl::EnviaSensor(const std::string& comando)
{
    if (ajustes_)
        ajustes_->EnviaSensor(comando);
}

void ThreadLanControl::SetClock(int dia, int mes, int ano, int hora, int minuto)
{
    if (ajustes_)
        ajustes_->SetClock({.dia = dia, .mes = mes, .ano = ano, .hora = hora, .minuto = minuto});
}

void ThreadLanControl::LeConfiguracoes(dvq::link::TextWindow& saida)
{
    // Runs both configuration reads, in this order, into the same output window.
    if (configuracao_) {
        configuracao_->LeConfiguracao(saida);
        configuracao_->LeConfiguracaoTgx(saida);
    }
}

void ThreadLanControl::Encerra()
{
    // When the thread already reports Finished, nothing is done. So the destructor's call after an
    // earlier Encerra neither terminates nor waits again.
    if (!thread_->Finished()) {
        thread_->Terminate();
        thread_->WaitFor();
    }
}

}  // namespace dvq::ui
