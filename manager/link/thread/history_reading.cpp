/*
 * Reads the controller's fuelling history into a text window as link-thread requests, and erases
 * that history on request. StartReadHistorico picks the range from the identified controller type.
 * Types 3 to 5 first read the address blocks through ReadHistorico1, which then hands over to
 * ReadHistorico2 for the records; type 6 goes straight to the records; any other type requests
 * nothing. Each action sends one command per turn and either advances contador_ or counts a
 * failure, so a request repeats until it clears itself. StopReadHistorico ends the read and, when
 * the same controller is still on the link, appends its configuration.
 */
#include "dvq/thread/history_reading.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/fuelling.h"

#include <utility>

namespace dvq::link {

namespace {

constexpr std::size_t kLarguraCabecalho = 81;

}  // namespace

LeituraHistorico::LeituraHistorico(ThreadLan& thread, HistoryWindow& window, LeituraConfiguracao& configuracao,
                                   std::string numeroGuarda)
    : thread_(thread), window_(window), configuracao_(configuracao), numeroGuarda_(std::move(numeroGuarda))
{
    thread_.SetAcao(Pedido::ReadHistorico1, [this] { ReadHistorico1(); });
    thread_.SetAcao(Pedido::ReadHistorico2, [this] { ReadHistorico2(); });
    thread_.SetAcao(Pedido::EraseMemAb, [this] { EraseMemAb(); }, [this] { window_.SetBotoesLink(true); });
}

void LeituraHistorico::Cabecalho(const char* titulo)
{
    const std::string linha(kLarguraCabecalho, '-');
    window_.AdicionaTexto(linha);
    window_.AdicionaTexto(titulo);
    window_.AdicionaTexto(linha);
}

void LeituraHistorico::StartReadHistorico()
{
    // The link's generation now; StopReadHistorico compares it to tell whether the controller
    // changed during the read.
    geracao_ = thread_.Geracao();
    window_.LimpaTexto();
    contador_ = 0;
    semResposta_ = 0;
    lendoEnderecos_ = false;
    const int tipo = thread_.Identificacao().tipo;
    if (tipo >= 3 && tipo <= 5) {
        ultimo_ = 999;
        lendoEnderecos_ = true;
        Cabecalho("-                          INICIO DA LEITURA DE ENDERE\xC7OS                        ");
        thread_.Pede(Pedido::ReadHistorico1);
    } else if (tipo == 6) {
        ultimo_ = 9999;
        thread_.Pede(Pedido::ReadHistorico2);
    } else {
        ultimo_ = 0;
    }
    // Example: type 6 gives 10000 records, 0 to 9999. A type outside 3 to 6 gives a range of one,
    // with nothing requested.
    window_.SetMaximo(static_cast<int>(ultimo_ + 1));
}

void LeituraHistorico::StopReadHistorico()
{
    thread_.Limpa(Pedido::ReadHistorico1);
    thread_.Limpa(Pedido::ReadHistorico2);
    // The configuration is the read controller's: when that controller went
    // away, whichever answers now is not asked for it.
    if (thread_.Geracao() == geracao_) {
        configuracao_.LeConfiguracao(window_);
        configuracao_.LeConfiguracaoTgx(window_);
    } else {
        window_.AdicionaTexto(
            "Configura\xE7\xF5" "es n\xE3o lidas: a comunica\xE7\xE3o com a DVQ caiu durante a leitura.");
    }
    window_.SetBotoesLink(true);
}

// Returns 0 while still in the address blocks, nothing once past ultimo_ (the read finished), and
// otherwise the record the read stopped at.
std::optional<long> LeituraHistorico::Interrompida() const
{
    if (lendoEnderecos_)
        return 0;
    if (contador_ > ultimo_)
        return std::nullopt;
    return contador_;
}

void LeituraHistorico::ReadHistorico1()
{
    window_.SetBotoesLink(false);
    // The progress range grows by the kBlocos address blocks while they are read.
    window_.SetMaximo(static_cast<int>(ultimo_ + kBlocos + 1));
    TDataCom& troca = thread_.DataCom();
    troca = TDataCom{protocol::ComandoLeEnderecos(static_cast<unsigned>(contador_)), "", kTempoBloco};
    thread_.Write(troca);
    window_.Progresso(static_cast<int>(contador_), troca.response, troca.time);
    char numero[8];
    std::snprintf(numero, sizeof numero, "%02ld", contador_);
    window_.AdicionaTexto("[" + std::string(numero) + "] " + troca.response);

    if (!troca.response.empty() && troca.response.front() == '(') {
        ++contador_;
        semResposta_ = 0;
    } else {
        // Anything but a frame counts against the block, or a block that
        // always answers with noise would be asked for ever.
        ++semResposta_;
    }
    if (semResposta_ > kFalhasAntesDePular)
        ++contador_;
    if (contador_ >= kBlocos) {
        thread_.Limpa(Pedido::ReadHistorico1);
        contador_ = 0;
        semResposta_ = 0;
        lendoEnderecos_ = false;
        thread_.Pede(Pedido::ReadHistorico2);
        Cabecalho("-                          INICIO DA LEITURA DE REGISTROS                        ");
    }
}

void LeituraHistorico::ReadHistorico2()
{
    TDataCom& troca = thread_.DataCom();
    troca = TDataCom{protocol::ComandoLeRegistro(static_cast<unsigned>(contador_)), "", kTempoRegistro};
    thread_.Write(troca);
    if (protocol::DecodificaRegistroLog(troca.response, static_cast<unsigned>(contador_))) {
        window_.FormatLR(contador_, troca.response);
        ++contador_;
        semResposta_ = 0;
    } else if (semResposta_ > kFalhasAntesDePular) {
        window_.HistoricoErroRX(troca.response, contador_);
        ++contador_;
        semResposta_ = 0;
    } else {
        ++semResposta_;
    }
    window_.Progresso(static_cast<int>(contador_), troca.response, troca.time);
    if (contador_ > ultimo_) {
        thread_.Limpa(Pedido::ReadHistorico1);
        thread_.Limpa(Pedido::ReadHistorico2);
    }
}

void LeituraHistorico::SetEraseMemAb()
{
    window_.SetBotoesLink(false);
    thread_.Pede(Pedido::EraseMemAb);
}

void LeituraHistorico::EraseMemAb()
{
    TDataCom& troca = thread_.DataCom();
    const auto comando = protocol::ComandoApagaAbastecimentos(numeroGuarda_);
    // When the guard number gives no command, nothing is sent, yet the buttons come back and the
    // request clears.
    if (comando) {
        troca = TDataCom{comando.texto, "", kTempoApaga};
        thread_.Write(troca);
        thread_.WriteTerminal();
    }
    window_.SetBotoesLink(true);
    thread_.Limpa(Pedido::EraseMemAb);
}

}  // namespace dvq::link
