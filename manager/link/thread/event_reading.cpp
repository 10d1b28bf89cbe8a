#include "dvq/thread/event_reading.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/events.h"
#include "dvq/protocol/frame.h"
#include "platform/text/cp1252.h"

#include <algorithm>

namespace dvq::link {

namespace {

constexpr int kAnel = protocol::kEventosNoAnel;
using platform::text::Cp1252ToUtf8;
using platform::text::Utf8ToCp1252;

}  // namespace

LeituraEventos::LeituraEventos(ThreadLan& thread, EventsWindow& window) : thread_(thread), window_(window)
{
    thread_.SetAcao(Pedido::ReadEvents, [this] { ReadEvents(); }, [this] {
        window_.ShowError("Leitura interrompida: os eventos a partir de " + std::to_string(evento_) +
                          " não foram lidos.");
        window_.ConcluiProgresso();
    });
}

bool LeituraEventos::StartReadEvents(int count)
{
    thread_.Suspend();
    int ponteiro = -1;
    try {
        window_.LimpaEventos();
        for (int envio = 0; envio < kEnviosPonteiro && ponteiro == -1; ++envio)
            ponteiro = ReadPointPos();
        if (ponteiro == -1) {
            window_.ShowError("Erro ao ler eventos - ReadPointPos");
        } else {
            lidos_ = 0;
            falhas_ = 0;
            // From (pointer - count - 1) up to the slot before the pointer;
            // "all" starts at the pointer itself and goes round the ring once.
            total_ = std::min(count + 1, kAnel);
            window_.SetMaximo(count);
            evento_ = ((ponteiro - count - 1) % kAnel + kAnel) % kAnel;
            thread_.Pede(Pedido::ReadEvents);
        }
    } catch (...) {
        thread_.Resume();
        throw;
    }
    thread_.Resume();
    return ponteiro != -1;
}

void LeituraEventos::StopReadEvents() { thread_.Limpa(Pedido::ReadEvents); }

int LeituraEventos::ReadPointPos()
{
    TDataCom& troca = thread_.DataCom();
    troca = TDataCom{protocol::ComandoLePonteiroEventos(), "", kTempoPonteiro};
    thread_.Write(troca);
    thread_.WriteTerminal();
    const auto ponteiro = protocol::DecodificaPonteiroEventos(troca.response);
    return ponteiro ? *ponteiro : -1;
}

std::string LeituraEventos::ReadTxtEvent(long codigo)
{
    TDataCom& troca = thread_.DataCom();
    troca.response.clear();
    for (int envio = 0; envio < kEnviosTexto && troca.response.empty(); ++envio) {
        troca = TDataCom{protocol::ComandoLeTextoEvento(static_cast<unsigned>(codigo)), "", kTempoTexto};
        thread_.Write(troca);
        thread_.WriteTerminal();
    }
    if (troca.response.empty())
        return "?" + std::to_string(codigo);
    // The name travels framed; the list shows the name, not the frame.
    if (protocol::CheckResposta(troca.response))
        return troca.response.substr(1, troca.response.size() - 2);
    return troca.response;
}

void LeituraEventos::ReadEvents()
{
    if (evento_ >= kAnel)
        evento_ = 0;
    TDataCom& troca = thread_.DataCom();
    troca = TDataCom{protocol::ComandoLeEvento(static_cast<unsigned>(evento_)), "", kTempoEvento};
    thread_.Write(troca);
    if (protocol::CheckResposta(troca.response)) {
        const auto evento = protocol::DecodificaEvento(troca.response);
        if (evento && !evento->Vazio()) {
            const long codigo = evento->codigo.value_or(0);
            const TDataCom pedido = troca;
            auto nome = window_.Tabela().Nome(codigo);
            if (!nome) {
                const std::string texto = Cp1252ToUtf8(ReadTxtEvent(codigo).substr(0, 20));
                window_.Tabela().Guarda(codigo, texto);
                nome = texto;
            }
            // The row is built in the controller's 8-bit text and handed on
            // in the program's.
            const std::string texto = pedido.response.substr(7, 2) + " - " + Utf8ToCp1252(*nome);
            if (const auto linha = protocol::LinhaEvento(pedido.command, pedido.response, texto))
                window_.AdicionaEvento(Cp1252ToUtf8(*linha));
            troca = pedido;
        }
        // Wrapped at once, so that a read whose end is slot 0 meets it.
        evento_ = (evento_ + 1) % kAnel;
        ++lidos_;
        falhas_ = 0;
        window_.Progresso(lidos_, troca.response, troca.time);
    } else {
        // The slot is asked again on the next turn. The dialog hears of the
        // try too, or the wait for a lost reply would look like the end.
        ++falhas_;
        window_.Progresso(lidos_, troca.response, troca.time);
        if (falhas_ >= kEnviosEvento) {
            thread_.Limpa(Pedido::ReadEvents);
            window_.ShowError("Erro ao ler eventos - o evento " + std::to_string(evento_) + " não respondeu");
            window_.ConcluiProgresso();
            return;
        }
    }
    // Counted, not compared with the pointer: "all" starts at the pointer.
    if (lidos_ >= total_) {
        thread_.Limpa(Pedido::ReadEvents);
        window_.ConcluiProgresso();
    }
}

}  // namespace dvq::link
