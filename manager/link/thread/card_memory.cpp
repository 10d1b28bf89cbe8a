#include "dvq/thread/card_memory.h"

#include "dvq/protocol/command_reply.h"
#include "dvq/protocol/commands.h"
#include "platform/text/cp1252.h"

#include <vector>

namespace dvq::link {

namespace {

using protocol::LinhaCartao;

const std::string kLivre(16, '0');

std::string seisDigitos(const std::string& posicao)
{
    return std::string(posicao.size() < 6 ? 6 - posicao.size() : 0, '0') + posicao;
}

// This firmware stores the list only by erasing the card memory first.
constexpr const char* kListaIncompleta =
    "Com este firmware a memória de cartões é apagada e a lista inteira é gravada de novo: leia os cartões "
    "até o fim antes de aplicar, para não apagar cartões que a lista não mostra.";
constexpr const char* kSemContagem =
    "A DVQ não informou quantos cartões tem na memória: nada foi apagado.";
constexpr const char* kSemSerie = "A DVQ não informou o número de série: nada foi apagado.";
constexpr const char* kDesconhecido = "?";
constexpr int kEnviosContagem = 3;

std::string listaDeOutraDvq(const std::string& serie)
{
    return "A lista foi lida de outra DVQ (" + serie +
           "). Com este firmware a memória de cartões é apagada e a lista inteira é gravada de novo: leia os "
           "cartões desta DVQ até o fim antes de aplicar.";
}

std::string textoCartoes(int quantos, const char* um, const char* varios)
{
    return std::to_string(quantos) + (quantos == 1 ? um : varios);
}

// A 52-character slot reply's memory position (4..9) and card count (10..15).
std::string posicaoDaResposta(const std::string& resposta) { return resposta.substr(3, 6); }
std::string cartoesDaResposta(const std::string& resposta) { return resposta.substr(9, 6); }

}  // namespace

MemoriaCartoes::MemoriaCartoes(ThreadLan& thread, CardsWindow& window, platform::Clock& espera,
                               int fimMemoriaAntiga)
    : thread_(thread), window_(window), espera_(espera), fimMemoriaAntiga_(fimMemoriaAntiga)
{
    // Work that the controller going away cut short is over: the progress
    // dialog closes, and the page says what was not done.
    thread_.SetAcao(Pedido::Card, [this] { ReadCards(); },
                    [this] {
                        leituraInterrompida_ = slot_;
                        window_.ConcluiProgresso();
                    });
    thread_.SetAcao(Pedido::SaveCards, [this] { SaveCards(); },
                    [this] {
                        gravacaoInterrompida_ = true;
                        conferencia_ = Conferencia::Nenhuma;
                        window_.ConcluiProgresso();
                    });
    // The check before an older firmware's erase waits for its replies on
    // the link thread.
    thread_.SetTrocaNoLink(Pedido::SaveCards, [this] { return TrocaDaConferencia(); });
    thread_.SetAcao(Pedido::EraseTag, [this] { EraseTag(); },
                    [this] { window_.ShowError("Não foi possível apagar o cartão."); });
    thread_.SetAcao(Pedido::EraseMemTgx, [this] { EraseMemTgx(); },
                    [this] {
                        window_.SetBotoesLink(true);
                        window_.ShowError("A memória de cartões da DVQ não foi apagada: a comunicação caiu.");
                    });
    thread_.AoIdentificar([this] { ConfereControlador(); });
}

void MemoriaCartoes::startCardRead()
{
    fimSlot_ = thread_.GetFirmware() >= kFirmwareMemoriaNova ? kFimMemoria : fimMemoriaAntiga_;
    window_.SetMaximo(fimSlot_);
    slot_ = 0;
    falhasLeitura_ = 0;
    encontrados_ = 0;
    listaCompleta_ = false;
    leituraInterrompida_.reset();
    geracaoLista_ = thread_.Geracao();
    serieLista_ = thread_.Identificacao().numeroSerie;
    origemLista_ = protocol::TextoSerie(thread_.Identificacao());
    window_.SetOrigemDaLista(origemLista_);
    thread_.Pede(Pedido::Card);
}

bool MemoriaCartoes::ListaDoControlador() const
{
    // The same link, or a controller that tells the same serial number.
    if (!geracaoLista_)
        return false;
    if (*geracaoLista_ == thread_.Geracao())
        return true;
    return serieLista_ != 0 && !thread_.Identificando() && serieLista_ == thread_.Identificacao().numeroSerie;
}

void MemoriaCartoes::ListaDescartada()
{
    listaCompleta_ = false;
    geracaoLista_.reset();
    serieLista_ = 0;
    origemLista_.clear();
    window_.SetOrigemDaLista("");
}

void MemoriaCartoes::ConfereControlador()
{
    if (!geracaoLista_ || ListaDoControlador())
        return;
    // The list stays, as the user's, but it is not this controller's memory.
    listaCompleta_ = false;
    cartoesNaMemoria_ = -1;
    window_.SetCartoesNaMemoria(kDesconhecido);
}

void MemoriaCartoes::stopCardRead() { thread_.Limpa(Pedido::Card); }

void MemoriaCartoes::ReadCards()
{
    // A slot that never answers is given up after its tries: the read goes
    // on with the next one.
    if (falhasLeitura_ > kFalhasLeitura) {
        ++slot_;
        falhasLeitura_ = 0;
    }
    // Older firmware has no end mark: every slot is read, so the slots read
    // of the memory's size tell how far the read is. Newer firmware ends
    // after its last card: the cards found of those stored tell it.
    const bool porSlot = thread_.GetFirmware() < kFirmwareMemoriaNova;
    if (slot_ < fimSlot_) {
        TDataCom& troca = thread_.DataCom();
        troca = TDataCom{protocol::ComandoLeCartao(static_cast<std::uint32_t>(slot_)), "", kTempoLista};
        thread_.Write(troca);
        thread_.WriteTerminal();
        if (LinkTrace& trace = thread_.Trace(); trace.Visible()) {
            trace.Method("Ler cart\xE3o " + seisDigitos(std::to_string(slot_)));
            trace.Method(troca.command);
            trace.Method(troca.response);
            trace.Method(std::string(52, '-'));
        }
        const auto slot = protocol::DecodificaSlotCartao(troca.response);
        if (!slot) {
            ++falhasLeitura_;
            // The progress dialog hears of every try, so that a run of
            // slots without an answer does not look like the end.
            window_.Progresso(porSlot ? slot_ : encontrados_, "", troca.time);
        } else if (slot->FimDaMemoria() && !porSlot) {
            window_.ConcluiProgresso();
            thread_.Limpa(Pedido::Card);
            falhasLeitura_ = 0;
            listaCompleta_ = true;
            return;
        } else {
            falhasLeitura_ = 0;
            const bool guardado = !slot->Livre() && !slot->FimDaMemoria();
            if (guardado)
                ++encontrados_;
            // Every slot read is reported, the free ones too: a gap of
            // thousands of free slots keeps the dialog, and the read, going.
            // A new maximum starts the bar again: it comes first.
            if (!porSlot)
                window_.SetMaximo(std::atoi(slot->cartoesArmazenados.c_str()));
            window_.Progresso(porSlot ? slot_ + 1 : encontrados_, guardado ? troca.response : std::string(),
                              troca.time);
            // Free slots carry the count too: the list's cards are checked
            // against it before an older firmware's memory is rewritten.
            CartoesNaMemoria(slot->cartoesArmazenados);
            if (const auto linha = protocol::LinhaDoSlot(slot_, *slot)) {
                window_.AdicionaCartao(protocol::CartaoDaLinha(*linha));
            } else {
                window_.AdicionaCartao(protocol::CartaoLivre(slot_));
            }
            ++slot_;
        }
    }
    if (slot_ >= fimSlot_) {
        // An older firmware's memory has no end mark: its last slot ends it.
        window_.ConcluiProgresso();
        thread_.Limpa(Pedido::Card);
        falhasLeitura_ = 0;
        listaCompleta_ = true;
    }
}

void MemoriaCartoes::CartoesNaMemoria(const std::string& texto)
{
    cartoesNaMemoria_ = std::atoi(texto.c_str());
    window_.SetCartoesNaMemoria(texto);
}

bool MemoriaCartoes::StartSaveCards() { return IniciaGravacao(std::nullopt); }

bool MemoriaCartoes::ApagaAlemDaLista(int cartoes) { return IniciaGravacao(cartoes); }

std::string MemoriaCartoes::PerguntaApagaAlemDaLista(int cartoes)
{
    return "Com este firmware a memória de cartões é apagada e a lista inteira é gravada de novo: " +
           textoCartoes(cartoes, " cartão da memória da DVQ não está na lista e será apagado.",
                        " cartões da memória da DVQ não estão na lista e serão apagados.") +
           " Prosseguir?";
}

bool MemoriaCartoes::IniciaGravacao(std::optional<int> aceitos)
{
    // One pass over the list: its end, and the slots it shows stored, with
    // slot 0 first whatever it shows (its reply tells the count too).
    aConferir_.assign(1, {0, LinhaCartao{}});
    guardadosNaLista_ = 0;
    for (fimLinha_ = 1;; ++fimLinha_) {
        LinhaCartao cartao = window_.Cartao(fimLinha_);
        if (cartao.posicao.empty())
            break;
        if (cartao.Pendente() || cartao.codigo == kLivre)
            continue;
        ++guardadosNaLista_;
        if (const int posicao = std::atoi(cartao.posicao.c_str()); posicao == 0)
            aConferir_.front().second = std::move(cartao);
        else
            aConferir_.emplace_back(posicao, std::move(cartao));
    }
    linha_ = 1;
    falhasGravacao_ = 0;
    progresso_ = 0;
    passoApaga_ = -1;
    window_.SetMaximo(fimLinha_);
    apagou_ = false;
    gravacaoInterrompida_ = false;
    conferencia_ = Conferencia::Nenhuma;
    alemDaLista_.reset();
    recusa_.clear();
    if (thread_.GetFirmware() < kFirmwareMemoriaNova) {
        if (geracaoLista_ && !ListaDoControlador()) {
            window_.ShowError(listaDeOutraDvq(origemLista_));
            return false;
        }
        if (!ListaCompleta()) {
            window_.ShowError(kListaIncompleta);
            return false;
        }
        // The memory may have changed since the read, with the line up or
        // while it was down: right before the erase the controller says who
        // it is and what its slots hold.
        conferidos_ = 0;
        enviosConferencia_ = 0;
        aceitos_ = aceitos;
        conferencia_ = Conferencia::Serie;
        window_.SetMaximo(static_cast<int>(aConferir_.size()) + 1);
    }
    thread_.Pede(Pedido::SaveCards);
    return true;
}

std::string MemoriaCartoes::ComandoDaConferencia() const
{
    return conferencia_ == Conferencia::Serie
               ? protocol::ComandoNumeroSerie()
               : protocol::ComandoLeCartao(static_cast<std::uint32_t>(aConferir_[conferidos_].first));
}

bool MemoriaCartoes::TrocaDaConferencia()
{
    if (conferencia_ == Conferencia::Nenhuma)
        return false;
    thread_.DataCom() = TDataCom{ComandoDaConferencia(), "", kTempoLista};
    return true;
}

void MemoriaCartoes::RecusaGravacao(const std::string& texto)
{
    recusa_ = texto;
    conferencia_ = Conferencia::Nenhuma;
    thread_.Limpa(Pedido::SaveCards);
    window_.ConcluiProgresso();
}

std::string MemoriaCartoes::DiferencaNoSlot(int posicao, const protocol::TSlotCartao& slot) const
{
    const LinhaCartao& naLista = aConferir_[conferidos_].second;
    if (naLista.codigo.empty())
        return {};
    const std::string onde = "Na posição " + seisDigitos(std::to_string(posicao)) + " a lista mostra o cartão " +
                             naLista.codigo + " e a DVQ tem ";
    if (slot.Livre())
        return onde + "a posição livre.";
    if (slot.codigo != naLista.codigo)
        return onde + "o cartão " + slot.codigo + ".";
    // The card as the erase would store it back.
    const auto lido = protocol::LinhaDoSlot(posicao, slot);
    if (!lido || protocol::ComandoGravaLinha(protocol::CartaoDaLinha(*lido)) != protocol::ComandoGravaLinha(naLista))
        return onde + "esse cartão com outro tipo, outras marcas ou outros horários.";
    return {};
}

void MemoriaCartoes::Confere()
{
    const TDataCom& troca = thread_.DataCom();
    // An exchange a send stopped meanwhile had asked for: this step's goes
    // out next turn.
    if (troca.command != ComandoDaConferencia())
        return;
    thread_.WriteTerminal();
    const std::string mudou = "A memória da DVQ mudou desde a leitura dos cartões: nada foi apagado nem gravado. ";
    const std::string leiaDeNovo = " Leia os cartões de novo antes de aplicar.";
    if (conferencia_ == Conferencia::Serie) {
        const auto serie = protocol::DecodificaNumeroSerie(troca.response);
        if (!serie) {
            if (++enviosConferencia_ >= kEnviosContagem)
                RecusaGravacao(kSemSerie);
            return;
        }
        enviosConferencia_ = 0;
        window_.Progresso(1, troca.response, troca.time);
        if (serie->numero != serieLista_) {
            RecusaGravacao(mudou + "Responde agora a DVQ " + std::string(1, serie->modelo) + " - " + serie->texto +
                           ", e a lista foi lida da " + origemLista_ + "." + leiaDeNovo);
            return;
        }
        conferencia_ = Conferencia::Slots;
        return;
    }
    const int posicao = aConferir_[conferidos_].first;
    const auto slot = protocol::DecodificaSlotCartao(troca.response);
    // A reply for another slot (a late one) is none.
    if (!slot || slot->posicao != seisDigitos(std::to_string(posicao))) {
        if (++enviosConferencia_ >= kEnviosContagem)
            RecusaGravacao(conferidos_ == 0 ? std::string(kSemContagem)
                                            : "A DVQ não respondeu à leitura da posição " +
                                                  seisDigitos(std::to_string(posicao)) + ": nada foi apagado.");
        return;
    }
    enviosConferencia_ = 0;
    window_.Progresso(static_cast<int>(conferidos_) + 2, troca.response, troca.time);
    CartoesNaMemoria(slot->cartoesArmazenados);
    if (const std::string diferenca = DiferencaNoSlot(posicao, *slot); !diferenca.empty()) {
        RecusaGravacao(mudou + diferenca + leiaDeNovo);
        return;
    }
    const int naMemoria = std::atoi(slot->cartoesArmazenados.c_str());
    if (!aceitos_ && naMemoria > guardadosNaLista_) {
        // The window asks the user; a "Sim" starts the check again.
        alemDaLista_ = naMemoria - guardadosNaLista_;
        conferencia_ = Conferencia::Nenhuma;
        thread_.Limpa(Pedido::SaveCards);
        window_.ConcluiProgresso();
        return;
    }
    const int esperados = guardadosNaLista_ + aceitos_.value_or(0);
    if (naMemoria != esperados) {
        RecusaGravacao(mudou + "A DVQ tem " + textoCartoes(naMemoria, " cartão", " cartões") +
                       (aceitos_ ? "; quando a pergunta foi feita, tinha " : "; a lista mostra ") +
                       std::to_string(esperados) + "." + leiaDeNovo);
        return;
    }
    if (++conferidos_ < aConferir_.size())
        return;
    // Every slot the list shows stored holds its card, and the memory holds
    // nothing else the user was not told of: the erase goes now.
    conferencia_ = Conferencia::Nenhuma;
    passoApaga_ = 0;
    PassoApagaParaRegravar();
}

void MemoriaCartoes::StopSaveCards()
{
    thread_.Limpa(Pedido::SaveCards);
    conferencia_ = Conferencia::Nenhuma;
}

std::string MemoriaCartoes::GravacaoIncompleta() const
{
    if (!recusa_.empty())
        return recusa_;
    int pendentes = 0;
    for (int linha = 1;; ++linha) {
        const LinhaCartao cartao = window_.Cartao(linha);
        if (cartao.posicao.empty())
            break;
        if (cartao.Pendente())
            ++pendentes;
    }
    const bool parou = passoApaga_ >= 0 || linha_ < fimLinha_;
    if (!gravacaoInterrompida_ && !(parou && pendentes > 0))
        return {};
    std::string texto = gravacaoInterrompida_ ? "Gravação interrompida (a comunicação com a DVQ caiu): "
                                              : "Gravação interrompida: ";
    if (apagou_)
        texto += "a memória de cartões da DVQ foi apagada e ";
    texto += textoCartoes(pendentes, " cartão da lista não foi gravado", " cartões da lista não foram gravados");
    return texto + " (marcados com \"-\").";
}

void MemoriaCartoes::PassoApagaParaRegravar()
{
    if (passoApaga_ == 0) {
        EraseCardMem();
        apagou_ = true;
        ListaParaRegravar();
        window_.SetMaximo(kPassosApagaMemoria);
    }
    // One step of the controller's erase per turn, so that the window shows
    // it and "Parar" is heard.
    window_.Progresso(++passoApaga_, "", 0);
    espera_.Sleep(kPassoApagaMemoria);
    if (passoApaga_ >= kPassosApagaMemoria) {
        passoApaga_ = -1;
        window_.SetMaximo(fimLinha_);
        progresso_ = 0;
    }
}

void MemoriaCartoes::ListaParaRegravar()
{
    // Every card of the list is gone from the controller now: all of them go
    // again, in the list's order, into the slots from 0 on. The rows of free
    // slots would show slots the cards are about to take: the list keeps the
    // cards alone, each to be shown in the slot it gets.
    std::vector<LinhaCartao> cartoes;
    for (int linha = 1; linha < fimLinha_; ++linha) {
        LinhaCartao cartao = window_.Cartao(linha);
        if (!cartao.Pendente()) {
            if (cartao.codigo == kLivre)
                continue;
            cartao.posicao = "-";
        }
        cartoes.push_back(std::move(cartao));
    }
    window_.LimpaCartoes();
    cartoesNaMemoria_ = 0;
    window_.SetCartoesNaMemoria("0");
    for (const LinhaCartao& cartao : cartoes)
        window_.AdicionaCartao(cartao);
    fimLinha_ = static_cast<int>(cartoes.size()) + 1;
}

int MemoriaCartoes::LinhaQueMostra(const std::string& posicao, int linha) const
{
    // A list read from the memory shows slot n in row n + 1.
    const int lida = std::atoi(posicao.c_str()) + 1;
    if (lida != linha && window_.Cartao(lida).posicao == posicao)
        return lida;
    for (int outra = 1;; ++outra) {
        const LinhaCartao cartao = window_.Cartao(outra);
        if (cartao.posicao.empty())
            return 0;
        if (outra != linha && cartao.posicao == posicao)
            return outra;
    }
}

bool MemoriaCartoes::GravaLinha(int linha)
{
    LinhaCartao cartao = window_.Cartao(linha);
    const auto comando = protocol::ComandoGravaLinha(cartao);
    if (!comando) {
        // A type that is not a hex digit cannot be sent; asking again would
        // never end.
        window_.Progresso(++progresso_, "FALHA AO GRAVAR", 0);
        return true;
    }
    window_.SelecionaCartao(linha);
    TDataCom& troca = thread_.DataCom();
    troca = TDataCom{*comando, "", kTempoLista};
    thread_.Write(troca);
    if (protocol::checkRtaCardSave(troca.command, troca.response)) {
        falhasGravacao_ = 0;
        cartao.posicao = posicaoDaResposta(troca.response);
        window_.Progresso(++progresso_, troca.response + " OK", troca.time);
        CartoesNaMemoria(cartoesDaResposta(troca.response));
        // The card took a slot that another row showed free: it goes there,
        // and its own row leaves the list (the next row moves up into it).
        if (const int doSlot = LinhaQueMostra(cartao.posicao, linha); doSlot != 0) {
            window_.PoeCartao(doSlot, cartao);
            window_.RemoveCartao(linha);
            --fimLinha_;
            return false;
        }
        window_.PoeCartao(linha, cartao);
        return true;
    }
    if (++falhasGravacao_ > kFalhasGravacao) {
        window_.Progresso(++progresso_, "FALHA AO GRAVAR", 0);
        return true;
    }
    window_.Progresso(progresso_, troca.response, troca.time);
    return false;
}

void MemoriaCartoes::SaveCards()
{
    if (conferencia_ != Conferencia::Nenhuma) {
        Confere();
        return;
    }
    if (passoApaga_ >= 0) {
        PassoApagaParaRegravar();
        return;
    }
    const LinhaCartao cartao = window_.Cartao(linha_);
    if (cartao.posicao.empty()) {
        FimSaveCards();
        return;
    }
    if (!cartao.Pendente()) {
        ++linha_;
        return;
    }
    if (GravaLinha(linha_))
        ++linha_;
    if (linha_ == fimLinha_)
        FimSaveCards();
    thread_.WriteTerminal();
}

void MemoriaCartoes::FimSaveCards()
{
    thread_.Limpa(Pedido::SaveCards);
    window_.Progresso(fimLinha_, "", 0);
    window_.ConcluiProgresso();
}

void MemoriaCartoes::SetEraseTag(const std::string& codigo, const std::string& posicao)
{
    codigoApagar_ = codigo;
    posicaoApagar_ = posicao;
    thread_.Pede(Pedido::EraseTag);
}

void MemoriaCartoes::LimpaLinhaApagada(const std::string& posicao)
{
    // The row that shows the slot; a list read from the memory has slot n in
    // row n + 1, but stores and imports add rows below it.
    for (int linha = 1;; ++linha) {
        const LinhaCartao cartao = window_.Cartao(linha);
        if (cartao.posicao.empty())
            return;
        if (cartao.posicao == posicao) {
            window_.PoeCartao(linha, protocol::CartaoLivre(std::atoi(posicao.c_str())));
            return;
        }
    }
}

void MemoriaCartoes::EraseTag()
{
    const std::string posicao = seisDigitos(posicaoApagar_);
    TDataCom& troca = thread_.DataCom();
    troca = TDataCom{protocol::ComandoApagaCartao(codigoApagar_, posicao), "", kTempoLista};
    thread_.Write(troca);
    const auto slot = protocol::DecodificaSlotCartao(troca.response);
    if (!slot || !slot->Livre()) {
        window_.ShowError("Não foi possível apagar o cartão.");
    } else {
        LimpaLinhaApagada(posicao);
        CartoesNaMemoria(slot->cartoesArmazenados);
    }
    thread_.Limpa(Pedido::EraseTag);
}

void MemoriaCartoes::SetEraseMemTgx()
{
    window_.SetBotoesLink(false);
    thread_.Pede(Pedido::EraseMemTgx);
}

void MemoriaCartoes::EraseMemTgx()
{
    TDataCom& troca = thread_.DataCom();
    troca = TDataCom{protocol::ComandoApagaCartoes(), "", protocol::kSemResposta};
    thread_.Write(troca);
    thread_.WriteTerminal();
    window_.LimpaCartoes();
    ListaDescartada();
    cartoesNaMemoria_ = -1;
    window_.SetCartoesNaMemoria("0");
    window_.SetBotoesLink(true);
    espera_.Sleep(kEsperaApagaMemoria);
    thread_.Limpa(Pedido::EraseMemTgx);
}

void MemoriaCartoes::ComLinkSuspenso(const std::function<void()>& conversa)
{
    thread_.Suspend();
    try {
        conversa();
    } catch (...) {
        thread_.Resume();
        throw;
    }
    thread_.Resume();
}

bool MemoriaCartoes::EraseCardMem()
{
    TDataCom& troca = thread_.DataCom();
    troca = TDataCom{protocol::ComandoApagaCartoes(), "", protocol::kSemResposta};
    thread_.Write(troca);
    return true;
}

std::optional<std::string> MemoriaCartoes::SaveCardExpress(const std::string& par, const std::string& codigo,
                                                           const std::array<std::string, 4>& horarios,
                                                           bool substitui)
{
    if (!substitui && window_.CartaoNaLista(codigo)) {
        window_.ShowMessage("Código já armazenado na memória da DVQ.");
        return std::nullopt;
    }
    if (par.size() < 2)
        return std::nullopt;
    TDataCom& troca = thread_.DataCom();
    for (int envio = 0; envio < kEnviosEditor; ++envio) {
        troca = TDataCom{protocol::ComandoGravaCartao(par[0], par[1], codigo,
                                                      {horarios[0], horarios[1], horarios[2], horarios[3]}),
                         "", kTempoEditor};
        thread_.Write(troca);
        if (LinkTrace& trace = thread_.Trace(); trace.Visible()) {
            trace.Method("Salvar cart\xE3o " + codigo);
            trace.Method("Comando  :" + troca.command);
            trace.Method("Resposta :" + troca.response);
            trace.Method(std::string(52, '-'));
        }
        const auto slot = protocol::DecodificaSlotCartao(troca.response);
        if (slot && slot->codigo == codigo) {
            const std::string posicao = posicaoDaResposta(troca.response);
            if (const auto linha = protocol::LinhaDoSlot(std::atoi(posicao.c_str()), *slot)) {
                MostraCartaoGravado(protocol::CartaoDaLinha(*linha), substitui);
                CartoesNaMemoria(slot->cartoesArmazenados);
            }
            return posicao;
        }
    }
    return std::nullopt;
}

void MemoriaCartoes::MostraCartaoGravado(const LinhaCartao& gravado, bool substitui)
{
    // One row per card: the row that shows its slot, else, for a card that
    // replaces itself, the row that showed it stored elsewhere, is updated in
    // place; a new row only when the list has neither.
    int doCodigo = 0;
    for (int linha = 1;; ++linha) {
        const LinhaCartao cartao = window_.Cartao(linha);
        if (cartao.posicao.empty())
            break;
        if (cartao.posicao == gravado.posicao) {
            window_.PoeCartao(linha, gravado);
            return;
        }
        if (substitui && doCodigo == 0 && !cartao.Pendente() && cartao.codigo == gravado.codigo)
            doCodigo = linha;
    }
    if (doCodigo != 0)
        window_.PoeCartao(doCodigo, gravado);
    else
        window_.AdicionaCartao(gravado);
}

bool MemoriaCartoes::SubstituiCartao(const std::string& par, const std::string& codigo,
                                     const std::array<std::string, 4>& horarios,
                                     const std::string& posicaoAntiga)
{
    const auto posicao = SaveCardExpress(par, codigo, horarios, true);
    if (!posicao)
        return false;
    if (*posicao != seisDigitos(posicaoAntiga))
        EraseCard(posicaoAntiga, codigo);
    return true;
}

bool MemoriaCartoes::EraseCard(const std::string& posicao, const std::string& codigo)
{
    const std::string seis = seisDigitos(posicao);
    if (LinkTrace& trace = thread_.Trace(); trace.Visible())
        trace.Exchange("Apagar cart\xE3o " + codigo);
    TDataCom& troca = thread_.DataCom();
    for (int envio = 0; envio < protocol::kEnviosApagaCartaoEditor; ++envio) {
        troca = TDataCom{protocol::ComandoApagaCartao(codigo, seis), "", protocol::kTempoApagaCartaoEditor};
        thread_.Write(troca);
        const auto slot = protocol::DecodificaSlotCartao(troca.response);
        if (slot && slot->Livre()) {
            LimpaLinhaApagada(seis);
            CartoesNaMemoria(slot->cartoesArmazenados);
            return true;
        }
    }
    return false;
}

}  // namespace dvq::link
