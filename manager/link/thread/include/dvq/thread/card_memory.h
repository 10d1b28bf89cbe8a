#pragma once
// The controller's card memory on the link: the read of every slot into the
// card list, the store of the list's pending cards, the erase of one card or
// of the whole memory, and the store and erase of single cards from the card
// editor. The requests run as actions of the link thread; the editor's
// operations talk on the thread's exchange while it is suspended.
#include "dvq/protocol/card_list.h"
#include "dvq/thread/reading_window.h"
#include "dvq/thread/thread_lan.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dvq::link {

// A "Sim" to a question about the controller's memory given after the link
// it was asked on closed, dropped or brought another controller.
inline constexpr const char* kPerguntaSemLigacao =
    "A comunicação com a DVQ caiu enquanto a pergunta estava aberta: nada foi feito.";

// What the card memory asks of the card list. Rows count from 1; every call
// comes on the user-interface thread while the link thread waits or is
// suspended.
class CardsWindow : public ReadingWindow {
public:
    // An empty row past the end of the list.
    virtual protocol::LinhaCartao Cartao(int linha) const = 0;
    virtual void PoeCartao(int linha, const protocol::LinhaCartao& cartao) = 0;
    // The card as the next row of the list.
    virtual void AdicionaCartao(const protocol::LinhaCartao& cartao) = 0;
    // The row leaves the list; the rows below it move up one.
    virtual void RemoveCartao(int linha) = 0;
    virtual void SelecionaCartao(int linha) = 0;
    virtual bool CartaoNaLista(const std::string& codigo) const = 0;
    // The number of cards the controller holds, as it sent it; "?" when the
    // controller on the line has not told it.
    virtual void SetCartoesNaMemoria(const std::string& texto) = 0;
    // The controller the list was read from ("G - 00019019"), empty when the
    // list was not read from one.
    virtual void SetOrigemDaLista(const std::string& serie) = 0;
    // "Limpa tabela".
    virtual void LimpaCartoes() = 0;
    virtual void ConcluiProgresso() = 0;
    virtual void ShowError(const std::string& texto) = 0;
    virtual void ShowMessage(const std::string& texto) = 0;
};

class MemoriaCartoes {
public:
    static constexpr int kFimMemoria = 65536;
    static constexpr int kFimMemoriaAntiga = 20000;
    static constexpr double kFirmwareMemoriaNova = 2.0;
    static constexpr std::uint32_t kTempoLista = 1000;
    static constexpr std::uint32_t kTempoEditor = 2000;
    static constexpr int kEnviosEditor = 3;
    static constexpr int kFalhasLeitura = 4;
    static constexpr int kFalhasGravacao = 5;
    // The controller takes this long to empty its card memory.
    static constexpr std::chrono::milliseconds kEsperaApagaMemoria{5000};
    static constexpr int kPassosApagaMemoria = 100;
    static constexpr std::chrono::milliseconds kPassoApagaMemoria{100};

    // Registers the actions of the card requests on thread. `espera` paces
    // the waits for the controller's erases.
    // fimMemoriaAntiga: the slots of a memory of firmware below 2.0, which
    // has no end mark.
    MemoriaCartoes(ThreadLan& thread, CardsWindow& window, platform::Clock& espera,
                   int fimMemoriaAntiga = kFimMemoriaAntiga);

    // --- requests (user-interface thread) ---
    void startCardRead();
    void stopCardRead();
    // Firmware 2.0 or later: the pending rows, as the link thread's turns
    // allow. Older firmware cannot store a card in place: the memory is
    // erased (a step of its wait per turn) and every card of the list sent
    // again. That is refused at once, with a message, unless the list holds
    // the card memory of the controller on the line read to its end. Then,
    // in the link thread's turns and right before the erase, the controller
    // is asked who it is and the slots the list shows stored (slot 0 first)
    // are read: a serial number, a card or a count other than the list's
    // stops the send before anything is erased (GravacaoIncompleta says what
    // changed); a count above the list's stops it too, with
    // CartoesAlemDaLista telling how many cards the erase would take that the
    // list does not hold, for the window to ask. False when refused. The end
    // closes the progress dialog. Either way each stored card ends in the row
    // of its slot, and no other row shows that slot.
    bool StartSaveCards();
    // After the send's dialog closed: the cards of the memory that the list
    // does not hold, when the check stopped to have the user asked whether
    // they may go.
    std::optional<int> CartoesAlemDaLista() const { return alemDaLista_; }
    // The question for those cards.
    static std::string PerguntaApagaAlemDaLista(int cartoes);
    // "Sim" to it: the send again, with its check before the erase, which now
    // expects the memory to hold exactly that many cards beyond the list.
    bool ApagaAlemDaLista(int cartoes);
    // "Parar": no more turns of the send.
    void StopSaveCards();
    // After a send: what was left undone when it ended early (by "Parar",
    // because the controller went away or because the check before an
    // erase found the memory changed or got no reply), empty when it
    // finished.
    std::string GravacaoIncompleta() const;
    // After a card read: the first slot not read when the controller went
    // away before the read ended.
    std::optional<int> LeituraInterrompida() const { return leituraInterrompida_; }
    // Whether the list holds the whole memory of the controller on the line
    // as a card read found it.
    bool ListaCompleta() const { return listaCompleta_ && ListaDoControlador(); }
    // Whether the list was read from the controller on the line.
    bool ListaDoControlador() const;
    // The list was emptied or replaced by the user: it no longer shows the
    // whole memory, nor any controller's.
    void ListaDescartada();
    void SetEraseTag(const std::string& codigo, const std::string& posicao);
    void SetEraseMemTgx();

    // --- the actions, inside Synchronize ---
    void ReadCards();
    void SaveCards();
    void EraseTag();
    void EraseMemTgx();

    // Runs conversa with the link thread suspended and resumes it in every
    // case: the card editor's stores and erases go in here.
    void ComLinkSuspenso(const std::function<void()>& conversa);

    // --- with the link thread suspended ---
    // par: the flags and type digits; times: start and end of shift A, of
    // shift B, "hhmm" each. The memory position the card went to, or nothing
    // when it was refused or not stored.
    std::optional<std::string> SaveCardExpress(const std::string& par, const std::string& codigo,
                                               const std::array<std::string, 4>& horarios, bool substitui);
    // Stores a card of the list again and erases the slot it was in, unless
    // the controller stored it back into that same slot.
    bool SubstituiCartao(const std::string& par, const std::string& codigo,
                         const std::array<std::string, 4>& horarios, const std::string& posicaoAntiga);
    bool EraseCard(const std::string& posicao, const std::string& codigo);
    bool EraseCardMem();

    int Slot() const { return slot_; }

private:
    // A controller was identified: a list read from another one is not its
    // memory.
    void ConfereControlador();
    // The older firmware's send from its check on; aceitos: the cards beyond
    // the list the user let go, none before the question.
    bool IniciaGravacao(std::optional<int> aceitos);
    // The check before the erase: the exchange of its next step, for the link
    // thread to make, and the judgement of its reply.
    bool TrocaDaConferencia();
    std::string ComandoDaConferencia() const;
    void Confere();
    // What the slot reply shows against the list; empty when it is what the
    // list shows.
    std::string DiferencaNoSlot(int posicao, const protocol::TSlotCartao& slot) const;
    void RecusaGravacao(const std::string& texto);
    // One try at the row: true when it is done with (stored or given up).
    bool GravaLinha(int linha);
    void PassoApagaParaRegravar();
    void FimSaveCards();
    void LimpaLinhaApagada(const std::string& posicao);
    // The count the controller sent with a slot reply.
    void CartoesNaMemoria(const std::string& texto);
    void ListaParaRegravar();
    // The row, other than linha, that shows the slot.
    int LinhaQueMostra(const std::string& posicao, int linha) const;
    void MostraCartaoGravado(const protocol::LinhaCartao& gravado, bool substitui);

    ThreadLan& thread_;
    CardsWindow& window_;
    platform::Clock& espera_;
    // Card read.
    int slot_ = 0;
    int fimSlot_ = 0;
    int falhasLeitura_ = 0;
    int encontrados_ = 0;
    bool listaCompleta_ = false;
    std::optional<int> leituraInterrompida_;
    // The controller the list was read from: the link's generation then,
    // and its serial number (0 when unknown).
    std::optional<unsigned> geracaoLista_;
    std::uint32_t serieLista_ = 0;
    std::string origemLista_;
    // As the controller last told it; -1 before it did.
    int cartoesNaMemoria_ = -1;
    int fimMemoriaAntiga_;
    // Card list send.
    int linha_ = 1;
    int fimLinha_ = 1;
    int falhasGravacao_ = 0;
    int progresso_ = 0;
    // Steps of the erase waited for before an older firmware's send; -1 when
    // none is under way.
    int passoApaga_ = -1;
    // This send erased the memory; the controller went away before it ended.
    bool apagou_ = false;
    bool gravacaoInterrompida_ = false;
    // The check before an older firmware's erase: the step (the serial
    // number, then the slots), the slots to read (0 first) with the card the
    // list shows in each (an empty code for none), the next one, the tries of
    // the step's exchange, the cards beyond the list the user let go.
    enum class Conferencia { Nenhuma, Serie, Slots };
    Conferencia conferencia_ = Conferencia::Nenhuma;
    std::vector<std::pair<int, protocol::LinhaCartao>> aConferir_;
    std::size_t conferidos_ = 0;
    int enviosConferencia_ = 0;
    int guardadosNaLista_ = 0;
    std::optional<int> aceitos_;
    std::optional<int> alemDaLista_;
    std::string recusa_;
    // Erase of one card.
    std::string codigoApagar_;
    std::string posicaoApagar_;
};

}  // namespace dvq::link
