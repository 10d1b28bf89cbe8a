/*
 * Tests the card memory and the controller settings against a simulated controller on the link
 * thread. Each test starts the simulator from a JSON description, starts a read, store or erase
 * through its request, and waits for the request to clear. It then checks what the recording
 * window got and reads the controller's slots back itself with the link thread suspended. A manual
 * clock records the erase pauses so that tests can count them.
 */
#include "dvq/thread/card_memory.h"
#include "dvq/thread/controller_settings.h"

#include "simulator_link_fixture.h"

#include "dvq/protocol/commands.h"
#include "platform/serial/termios_port.h"
#include "testing/scoped_env.h"
#include "testing/pty_pair.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using dvq::link::MemoriaCartoes;
using dvq::link::Pedido;
using dvq::link::ThreadLan;
using dvq::link::testing::Perguntas;
using dvq::link::testing::RecordingWindow;
using dvq::link::testing::Simulator;
using dvq::link::testing::waitServing;
using dvq::protocol::CartaoDaLinha;
using dvq::protocol::LinhaCartao;

// The card list as a plain list of rows.
class RecordingCardsWindow : public dvq::link::CardsWindow {
public:
    // The card list's rows in order; row n of the interface is element n-1.
    std::vector<LinhaCartao> linhas;
    // Only the non-empty progress texts, so a test can count the slots whose reply was reported.
    std::vector<std::string> progresso;
    std::vector<std::string> erros;
    std::vector<std::string> avisos;
    std::vector<bool> botoes;
    std::string naMemoria;
    std::string origem;
    // The last range given to the progress dialog.
    int maximo = 0;
    // How many times the progress dialog was closed.
    int concluidos = 0;

    // Row numbers start at 1, and a number outside the list gives an empty row instead of failing.
    LinhaCartao Cartao(int linha) const override
    {
        return linha >= 1 && linha <= int(linhas.size()) ? linhas[linha - 1] : LinhaCartao{};
    }
    void PoeCartao(int linha, const LinhaCartao& cartao) override
    {
        // Setting a row past the end grows the list. For example, row 5 on a three-row list leaves
        // row 4 empty.
        if (linha > int(linhas.size()))
            linhas.resize(linha);
        linhas[linha - 1] = cartao;
    }
    void AdicionaCartao(const LinhaCartao& cartao) override { linhas.push_back(cartao); }
    void RemoveCartao(int linha) override { linhas.erase(linhas.begin() + (linha - 1)); }
    void SelecionaCartao(int) override {}
    bool CartaoNaLista(const std::string& codigo) const override
    {
        return std::any_of(linhas.begin(), linhas.end(), [&](const LinhaCartao& l) { return l.codigo == codigo; });
    }
    void SetCartoesNaMemoria(const std::string& texto) override { naMemoria = texto; }
    void SetOrigemDaLista(const std::string& serie) override { origem = serie; }
    void LimpaCartoes() override { linhas.clear(); }
    void ConcluiProgresso() override { ++concluidos; }
    void ShowError(const std::string& texto) override { erros.push_back(texto); }
    void ShowMessage(const std::string& texto) override { avisos.push_back(texto); }
    void SetBotoesLink(bool enabled) override { botoes.push_back(enabled); }
    void SetMaximo(int m) override { maximo = m; }
    void Progresso(int, const std::string& texto, std::uint32_t) override
    {
        // Empty reports only keep the dialog open. Dropping them is why the first test counts
        // three texts for its four rows.
        if (!texto.empty())
            progresso.push_back(texto);
    }
};

// A smaller end for older firmware, so that a whole read stops at slot 3099. Slot 3000 in the
// tests lies inside it, after a long gap of free slots.
constexpr int kFimMemoriaAntigaDoTeste = 3100;

class CardMemoryTest : public dvq::link::testing::SimulatorLinkTest {
protected:
    // The reads are built on the fixture's thread. The card memory gets the manual clock, so its
    // erase pauses are recorded and not waited out.
    void MakeReads() override
    {
        // A memory of older firmware as large as the tests need: its slots
        // are read one by one to the last.
        cartoes = std::make_unique<MemoriaCartoes>(*thread, lista, espera, kFimMemoriaAntigaDoTeste);
        ajustes = std::make_unique<dvq::link::AjustesControlador>(
            *thread, espera,
            [this](bool aceito) {
                // Counts the clock's ends and keeps whether the controller took the time.
                ++relogiosProntos;
                relogioAceito = aceito;
            },
            [this](const std::string& e) { lista.erros.push_back(e); });
    }

    // What the controller holds in its first slots, read with the thread
    // suspended: slot -> code.
    std::map<int, std::string> Memoria(int quantos = 8)
    {
        std::map<int, std::string> memoria;
        // Suspended so that these exchanges do not mix with the thread's polls.
        thread->Suspend();
        for (int slot = 0; slot < quantos; ++slot) {
            dvq::link::TDataCom troca{dvq::protocol::ComandoLeCartao(slot), "", 1000};
            thread->Write(troca);
            const auto lido = dvq::protocol::DecodificaSlotCartao(troca.response);
            EXPECT_TRUE(lido) << "slot " << slot << ": " << troca.response;
            // Free slots and the end-of-memory reply are left out, so the map holds stored cards
            // only.
            if (lido && !lido->Livre() && !lido->FimDaMemoria())
                memoria[slot] = lido->codigo;
        }
        thread->Resume();
        return memoria;
    }

    bool Terminou(Pedido pedido)
    {
        // Returns false if the request is still pending after 120 s.
        return waitServing([&] { return !thread->Pendente(pedido); }, 120s);
    }

    // The card read ends by the last of the memory's quantos slots. A read that
    // lists more can no longer end as it should: it is stopped and the wait
    // fails at once, rather than reading on through the largest memory.
    bool LeuAteOFim(std::size_t quantos)
    {
        const auto passou = [&] { return lista.linhas.size() > quantos; };
        // Also stops waiting as soon as the list has more rows than the memory's slots.
        waitServing([&] { return !thread->Pendente(Pedido::Card) || passou(); }, 120s);
        if (!thread->Pendente(Pedido::Card))
            return true;
        // Stops the runaway read so that it does not keep the link busy for the rest of the test.
        cartoes->stopCardRead();
        ADD_FAILURE() << (passou() ? "the card read went on past the memory's last slot" : "the card read did not end");
        return false;
    }

    platform::ManualClock espera;
    RecordingCardsWindow lista;
    std::unique_ptr<MemoriaCartoes> cartoes;
    std::unique_ptr<dvq::link::AjustesControlador> ajustes;
    int relogiosProntos = 0;
    bool relogioAceito = false;
};

TEST_F(CardMemoryTest, TheReadStopsAtTheEndOfTheMemoryAndShowsFreeSlots)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6, "firmware": "3.2"},
        "cards": [{"slot": 0, "code": "0000000011112222", "flags": "2", "type": "1"},
                  {"slot": 1, "code": "00000000AAAABBBB", "flags": "6", "type": "7",
                   "shifts": "0800120013001800"},
                  {"slot": 3, "code": "00000000CCCCDDDD", "flags": "0", "type": "F"}]})"));
    cartoes->startCardRead();
    // With firmware 3.2 the dialog's range is the memory's normal end, not the smaller end the
    // fixture gave for older firmware.
    EXPECT_EQ(lista.maximo, MemoriaCartoes::kFimMemoria);
    // Cards in slots 0, 1 and 3 plus the free slot 2 between them make four rows.
    ASSERT_TRUE(LeuAteOFim(4));
    ASSERT_EQ(lista.linhas.size(), 4u);
    EXPECT_EQ(lista.linhas[0].posicao, "000000");
    EXPECT_EQ(lista.linhas[1].tipo, "7 - Funcionário Nível 1");
    // The card with flags "6" is the one shown as shifts only. Its shifts text splits into four
    // times, the last being "18:00".
    EXPECT_TRUE(lista.linhas[1].apenasTurnos);
    EXPECT_EQ(lista.linhas[1].horarios[3], "18:00");
    EXPECT_EQ(lista.linhas[2], dvq::protocol::CartaoLivre(2));
    EXPECT_EQ(lista.linhas[3].tipo, "F - Controle Total");
    EXPECT_EQ(lista.progresso.size(), 3u) << "free slots are not counted";
    // The stored count has six digits: three cards.
    EXPECT_EQ(lista.naMemoria, "000003");
    EXPECT_EQ(lista.concluidos, 1);
    EXPECT_EQ(cartoes->Slot(), 4);
}

TEST_F(CardMemoryTest, ApplyingTheListStoresThePendingRowsAndGivesUpABadType)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6, "firmware": "3.2"},
        "cards": [{"slot": 0, "code": "0000000011112222", "flags": "2", "type": "1"}]})"));
    // The first row is already stored. The other three are pending ("-----"), and only pending
    // rows are sent.
    lista.linhas = {CartaoDaLinha("000000;0000000011112222;21;;;;;"),
                    CartaoDaLinha("-----;00000000AAAABBBB;27;;;;;"),
                    CartaoDaLinha("-----;00000000CCCCDDDD;2X;;;;;"),
                    CartaoDaLinha("-----;00000000EEEEFFFF;8208:00;08:00;09:00;10:00;11:00;")};
    // An unknown type, which the controller should refuse.
    lista.linhas[2].tipo = "X - Desconhecido";
    cartoes->StartSaveCards();
    ASSERT_TRUE(Terminou(Pedido::SaveCards));
    // Pending rows take the next free slots. The failed row takes none, so the fourth card goes to
    // slot 2.
    EXPECT_EQ(lista.linhas[1].posicao, "000001");
    EXPECT_TRUE(lista.linhas[2].Pendente()) << "kept to be sent again";
    EXPECT_EQ(lista.linhas[3].posicao, "000002");
    // The second progress report is the failed store. The stored row 0 was not reported.
    EXPECT_EQ(lista.progresso.at(1), "FALHA AO GRAVAR");
    EXPECT_EQ(Memoria(), (std::map<int, std::string>{
                             {0, "0000000011112222"}, {1, "00000000AAAABBBB"}, {2, "00000000EEEEFFFF"}}));
}

TEST_F(CardMemoryTest, OlderFirmwareErasesTheMemoryAndSendsEveryCardOfTheListAgain)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6, "firmware": "1.9"},
        "cards": [{"slot": 0, "code": "0000000011112222", "flags": "2", "type": "1"},
                  {"slot": 2, "code": "00000000AAAABBBB", "flags": "2", "type": "7"},
                  {"slot": 3000, "code": "00000000BBBBCCCC", "flags": "2", "type": "7"}]})"));
    // The whole memory is read first, its gap of free slots too.
    cartoes->startCardRead();
    // The whole memory is read: all 3100 slots, including the free ones between slot 2 and slot
    // 3000.
    ASSERT_TRUE(LeuAteOFim(kFimMemoriaAntigaDoTeste));
    ASSERT_TRUE(cartoes->ListaCompleta());
    ASSERT_EQ(lista.linhas.size(), std::size_t(kFimMemoriaAntigaDoTeste));
    EXPECT_EQ(lista.linhas[3000].codigo, "00000000BBBBCCCC");
    EXPECT_EQ(lista.concluidos, 1) << "the read closes its dialog at the memory's last slot";
    lista.concluidos = 0;
    // One new pending card is added after the read.
    lista.linhas.push_back(CartaoDaLinha("-----;00000000CCCCDDDD;29;;;;;"));
    ASSERT_TRUE(cartoes->StartSaveCards());
    ASSERT_TRUE(Terminou(Pedido::SaveCards));
    EXPECT_TRUE(lista.erros.empty());
    EXPECT_EQ(lista.concluidos, 1) << "the end closes the dialog";
    // One recorded pause per erase step: the memory was erased before the list went back in.
    EXPECT_EQ(espera.Sleeps().size(), std::size_t(MemoriaCartoes::kPassosApagaMemoria));
    EXPECT_FALSE(cartoes->CartoesAlemDaLista()) << "the list held every card of the memory";
    // The erased memory takes the list's cards in order from slot 0: slot 1,
    // free before, now holds the card of slot 2, and slot 3000 is free.
    const std::map<int, std::string> depois{
        {0, "0000000011112222"}, {1, "00000000AAAABBBB"}, {2, "00000000BBBBCCCC"}, {3, "00000000CCCCDDDD"}};
    EXPECT_EQ(Memoria(8), depois) << "every card of the list, the one after the gap too";
    thread->Suspend();
    dvq::link::TDataCom troca{dvq::protocol::ComandoLeCartao(3000), "", 1000};
    thread->Write(troca);
    thread->Resume();
    const auto slot3000 = dvq::protocol::DecodificaSlotCartao(troca.response);
    ASSERT_TRUE(slot3000);
    EXPECT_TRUE(slot3000->Livre()) << troca.response;
    // The list shows each card in the slot it has now, and no row says that
    // one of those slots is free.
    std::map<int, std::string> naLista;
    // Every row is now stored, and no two rows show the same slot.
    for (const LinhaCartao& linha : lista.linhas) {
        EXPECT_FALSE(linha.Pendente()) << linha.codigo;
        EXPECT_TRUE(naLista.emplace(std::atoi(linha.posicao.c_str()), linha.codigo).second)
            << "two rows show slot " << linha.posicao;
    }
    EXPECT_EQ(naLista, depois);
    EXPECT_EQ(lista.naMemoria, "000004");
}

// A slot the read gave up on holds a card the list never showed: rewriting
// the memory would erase it. The send stops before the erase and says how
// many, for the user to decide; erasing them is asked for apart.
TEST_F(CardMemoryTest, OlderFirmwareStopsBeforeErasingCardsTheListDoesNotHold)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6, "firmware": "1.9"},
        "cards": [{"slot": 0, "code": "0000000011112222", "flags": "2", "type": "1"},
                  {"slot": 7, "code": "00000000AAAABBBB", "flags": "2", "type": "7"}],
        "faults": {"refuse_cards": {"7": 99}}})"));
    cartoes->startCardRead();
    ASSERT_TRUE(LeuAteOFim(kFimMemoriaAntigaDoTeste));
    ASSERT_TRUE(cartoes->ListaCompleta());
    lista.linhas.push_back(CartaoDaLinha("-----;00000000CCCCDDDD;29;;;;;"));
    ASSERT_TRUE(cartoes->StartSaveCards());
    ASSERT_TRUE(Terminou(Pedido::SaveCards));
    // Slot 7 refused every try, so the read gave it up. It is counted as one card that the list
    // does not hold.
    EXPECT_EQ(cartoes->CartoesAlemDaLista(), 1);
    EXPECT_NE(MemoriaCartoes::PerguntaApagaAlemDaLista(1).find(
                  " 1 cartão da memória da DVQ não está na lista e será apagado."),
              std::string::npos);
    EXPECT_TRUE(espera.Sleeps().empty()) << "no erase was waited for";
    // No erase frame reached the simulator.
    EXPECT_TRUE(simulator->Log().find("?F00L") == std::string::npos) << "nothing was erased";

    // The user agreed to erase the one card. The store is asked again and erases and rewrites the
    // memory.
    ASSERT_TRUE(cartoes->ApagaAlemDaLista(1));
    ASSERT_TRUE(Terminou(Pedido::SaveCards));
    EXPECT_FALSE(cartoes->CartoesAlemDaLista());
    EXPECT_TRUE(cartoes->GravacaoIncompleta().empty()) << cartoes->GravacaoIncompleta();
    // The card of slot 7 is gone, and the new card takes slot 1 after the card of slot 0.
    EXPECT_EQ(Memoria(7), (std::map<int, std::string>{{0, "0000000011112222"}, {1, "00000000CCCCDDDD"}}));
}

TEST_F(CardMemoryTest, OlderFirmwareRefusesToEraseTheMemoryForAListNotReadToItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6, "firmware": "1.9"},
        "cards": [{"slot": 0, "code": "0000000011112222", "flags": "2", "type": "1"},
                  {"slot": 3000, "code": "00000000BBBBCCCC", "flags": "2", "type": "7"}]})"));
    // With a list not read to the end, StartSaveCards refuses, adds an error and sends nothing.
    const auto aplica = [&] {
        lista.linhas.push_back(CartaoDaLinha("-----;00000000CCCCDDDD;29;;;;;"));
        EXPECT_FALSE(cartoes->StartSaveCards());
    };
    // Not read at all, then a read stopped before the card after the gap.
    aplica();
    cartoes->startCardRead();
    // The read is stopped after about a hundred rows, well before the card in slot 3000.
    ASSERT_TRUE(waitServing([&] { return lista.linhas.size() >= 100; }));
    cartoes->stopCardRead();
    EXPECT_FALSE(cartoes->ListaCompleta());
    aplica();
    // One error for each refused store.
    ASSERT_EQ(lista.erros.size(), 2u);
    EXPECT_NE(lista.erros[0].find("leia os cartões até o fim"), std::string::npos) << lista.erros[0];
    EXPECT_TRUE(espera.Sleeps().empty()) << "no erase was waited for";
    const auto memoria = Memoria(1);
    EXPECT_EQ(memoria.at(0), "0000000011112222");
    thread->Suspend();
    dvq::link::TDataCom troca{dvq::protocol::ComandoLeCartao(3000), "", 1000};
    thread->Write(troca);
    thread->Resume();
    const auto slot = dvq::protocol::DecodificaSlotCartao(troca.response);
    ASSERT_TRUE(slot);
    // The card that was never shown in the list is still in slot 3000.
    EXPECT_EQ(slot->codigo, "00000000BBBBCCCC") << "the card the list never showed is still there";
}

TEST_F(CardMemoryTest, ASlotThatNeverAnswersIsGivenUpAndTheReadGoesOnToTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6, "firmware": "3.2"},
        "cards": [{"slot": 0, "code": "0000000011112222", "flags": "2", "type": "1"},
                  {"slot": 5, "code": "00000000AAAABBBB", "flags": "2", "type": "7"},
                  {"slot": 9, "code": "00000000CCCCDDDD", "flags": "2", "type": "7"}],
        "faults": {"refuse_cards": {"2": 99}}})"));
    cartoes->startCardRead();
    // The given-up slot gets no row, so later rows move up by one. Slot 5 is row index 4, slot 9
    // is row index 8, and the list has nine rows.
    ASSERT_TRUE(LeuAteOFim(9));
    EXPECT_TRUE(cartoes->ListaCompleta());
    std::vector<std::string> codigos;
    for (const auto& linha : lista.linhas)
        codigos.push_back(linha.codigo);
    // Slot 2 is given up after its tries; every other slot is read.
    ASSERT_EQ(lista.linhas.size(), 9u);
    EXPECT_EQ(lista.linhas[4].codigo, "00000000AAAABBBB");
    EXPECT_EQ(lista.linhas[8].codigo, "00000000CCCCDDDD");
    // The refused slot is asked its first time plus kFalhasLeitura retries. Every other slot is
    // asked once.
    EXPECT_EQ(Perguntas(*simulator, dvq::protocol::ComandoLeCartao(2)), MemoriaCartoes::kFalhasLeitura + 1u);
    for (int slot : {3, 4, 6, 7, 8})
        EXPECT_EQ(Perguntas(*simulator, dvq::protocol::ComandoLeCartao(slot)), 1u) << slot;
}

TEST_F(CardMemoryTest, AReplacingStoreErasesTheOldSlotOnlyWhenTheCardMoved)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6, "firmware": "3.2"},
        "cards": [{"slot": 2, "code": "00000000AAAABBBB", "flags": "2", "type": "7"},
                  {"slot": 5, "code": "00000000CCCCDDDD", "flags": "2", "type": "7"}]})"));
    struct Case {
        const char* name;
        const char* codigo;
        const char* posicaoAntiga;
        std::map<int, std::string> memoria;
        bool apagou;
    };
    const Case cases[] = {
        {"stored back into its slot", "00000000AAAABBBB", "2",
         {{2, "00000000AAAABBBB"}, {5, "00000000CCCCDDDD"}}, false},
        {"the list's slot is stale: the card is where the controller had it", "00000000CCCCDDDD", "000007",
         {{2, "00000000AAAABBBB"}, {5, "00000000CCCCDDDD"}}, true},
    };
    for (const Case& c : cases) {
        // The old position is padded to six digits, so "2" becomes "000002", as the erase frame
        // carries it.
        const auto apagar = dvq::protocol::ComandoApagaCartao(c.codigo, std::string(6 - std::string(c.posicaoAntiga).size(), '0') + c.posicaoAntiga);
        // Only an erase first logged by this case counts.
        const auto antes = simulator->Log().find(apagar);
        thread->Suspend();
        // SubstituiCartao talks on the exchange itself, so the thread is suspended around it.
        const bool ok = cartoes->SubstituiCartao("67", c.codigo, {"0800", "1200", "1300", "1800"}, c.posicaoAntiga);
        thread->Resume();
        EXPECT_TRUE(ok) << c.name;
        // In the second case the list claims slot 7, but the controller has the card in slot 5. An
        // erase for slot 7 goes out, and the memory stays as it was.
        EXPECT_EQ(Memoria(), c.memoria) << c.name;
        EXPECT_EQ(antes == std::string::npos && simulator->Log().find(apagar) != std::string::npos, c.apagou) << c.name;
    }
}

// Read, alter a stored card, then delete it: the list shows each card once,
// as the controller holds it, and the count follows.
TEST_F(CardMemoryTest, AlteringAStoredCardUpdatesItsOneRowAndDeletingItLeavesNoneStored)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6, "firmware": "3.2"},
        "cards": [{"slot": 0, "code": "0000000011112222", "flags": "2", "type": "1"},
                  {"slot": 1, "code": "00000000AAAABBBB", "flags": "2", "type": "7"}]})"));
    cartoes->startCardRead();
    ASSERT_TRUE(LeuAteOFim(2));
    ASSERT_EQ(lista.linhas.size(), 2u);
    const auto linhasCom = [&](const std::string& codigo) {
        return std::count_if(lista.linhas.begin(), lista.linhas.end(),
                             [&](const LinhaCartao& l) { return l.codigo == codigo; });
    };

    thread->Suspend();
    // Type "A" is written over the stored card of slot 1. The row is changed in place rather than
    // a second row being added.
    EXPECT_TRUE(cartoes->SubstituiCartao("6A", "00000000AAAABBBB", {"0800", "1200", "1300", "1800"}, "000001"));
    thread->Resume();
    EXPECT_EQ(lista.linhas.size(), 2u) << "no second row";
    EXPECT_EQ(linhasCom("00000000AAAABBBB"), 1);
    EXPECT_EQ(lista.linhas[1].tipo, "A - Funcionário Nível 4") << "the row shows the change";
    EXPECT_EQ(lista.naMemoria, "000002");

    thread->Suspend();
    // The card is erased by the position its row shows.
    EXPECT_TRUE(cartoes->EraseCard(lista.linhas[1].posicao, "00000000AAAABBBB"));
    thread->Resume();
    EXPECT_EQ(linhasCom("00000000AAAABBBB"), 0) << "no row still shows it stored";
    EXPECT_EQ(lista.naMemoria, "000001");
    EXPECT_EQ(Memoria(2), (std::map<int, std::string>{{0, "0000000011112222"}}));
}

// While the debug window is open the card read, a store and an erase leave
// their lines in its traces.
TEST_F(CardMemoryTest, CardOperationsAreTracedWhileTheDebugWindowIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6, "firmware": "3.2"},
        "cards": [{"slot": 0, "code": "0000000011112222", "flags": "2", "type": "1"}]})"));
    std::vector<std::string> metodos;
    std::vector<std::string> trocas;
    std::mutex guarda;
    // The two callbacks can be called from the link thread, so each push is guarded.
    trace.Attach(this, [&](const std::string& l) { std::lock_guard lock(guarda); metodos.push_back(l); },
                 [&](const std::string& l) { std::lock_guard lock(guarda); trocas.push_back(l); });
    trace.SetVisible(true);
    cartoes->startCardRead();
    ASSERT_TRUE(LeuAteOFim(1));
    thread->Suspend();
    ASSERT_TRUE(cartoes->SaveCardExpress("27", "00000000AAAABBBB", {"0000", "0000", "0000", "0000"}, false));
    EXPECT_TRUE(cartoes->EraseCard("000001", "00000000AAAABBBB"));
    thread->Resume();
    trace.Detach(this);
    std::lock_guard lock(guarda);
    const auto tem = [](const std::vector<std::string>& linhas, const std::string& fim) {
        return std::any_of(linhas.begin(), linhas.end(), [&](const std::string& l) {
            // A line matches when it ends with the expected text; its start may carry other
            // information.
            return l.size() >= fim.size() && l.compare(l.size() - fim.size(), fim.size(), fim) == 0;
        });
    };
    EXPECT_TRUE(tem(metodos, "Ler cart\xE3o 000000"));
    EXPECT_TRUE(tem(metodos, dvq::protocol::ComandoLeCartao(0)));
    // The separator line of 52 dashes that the read leaves in the method trace.
    EXPECT_TRUE(tem(metodos, std::string(52, '-')));
    EXPECT_TRUE(tem(metodos, "Salvar cart\xE3o 00000000AAAABBBB"));
    EXPECT_TRUE(tem(trocas, "Apagar cart\xE3o 00000000AAAABBBB"));
}

TEST_F(CardMemoryTest, ErasingOneCardClearsItsRowAndTheWholeMemoryEmptiesTheList)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6, "firmware": "3.2"},
        "cards": [{"slot": 0, "code": "0000000011112222"},
                  {"slot": 1, "code": "00000000AAAABBBB"}]})"));
    cartoes->startCardRead();
    ASSERT_TRUE(LeuAteOFim(2));
    ASSERT_EQ(lista.linhas.size(), 2u);
    cartoes->SetEraseTag("00000000AAAABBBB", "1");
    ASSERT_TRUE(Terminou(Pedido::EraseTag));
    EXPECT_TRUE(lista.erros.empty());
    // The erased card's row becomes a free row for slot 1. The list is not shortened.
    EXPECT_EQ(lista.linhas[1], dvq::protocol::CartaoLivre(1));
    EXPECT_EQ(Memoria(), (std::map<int, std::string>{{0, "0000000011112222"}}));

    cartoes->SetEraseMemTgx();
    // The buttons are turned off as soon as the erase is asked for, and back on when it ends.
    EXPECT_EQ(lista.botoes, std::vector<bool>{false});
    ASSERT_TRUE(Terminou(Pedido::EraseMemTgx));
    EXPECT_EQ(lista.botoes, (std::vector<bool>{false, true}));
    EXPECT_TRUE(lista.linhas.empty());
    EXPECT_TRUE(Memoria().empty());
    // The whole-memory erase makes a single pause of kEsperaApagaMemoria.
    EXPECT_EQ(espera.Sleeps(), std::vector<std::chrono::milliseconds>{MemoriaCartoes::kEsperaApagaMemoria});
}

std::size_t Vezes(const std::string& log, const std::string& comando)
{
    std::size_t n = 0;
    // The search goes on from one past each match, so overlapping matches are counted too.
    for (auto at = log.find(comando); at != std::string::npos; at = log.find(comando, at + 1))
        ++n;
    return n;
}

TEST_F(CardMemoryTest, TheClockIsAskedUpToFourTimesAndTheCalendarFollowsOnce)
{
    // Each pass starts its own simulator and thread. The first pass has the clock accepted; the
    // second has a controller that never answers it.
    for (const bool mudo : {false, true}) {
        SCOPED_TRACE(mudo ? "the controller never answers the clock" : "the clock is accepted");
        ASSERT_NO_FATAL_FAILURE(Start(mudo ? R"({"identity": {"type": 6}, "faults": {"silent": ["&H"]}})"
                                           : R"({"identity": {"type": 6}})"));
        relogiosProntos = 0;
        ajustes->SetClock({.dia = 24, .mes = 12, .ano = 2031, .hora = 23, .minuto = 59});
        ASSERT_TRUE(Terminou(Pedido::WriteClock));
        EXPECT_EQ(relogiosProntos, 1);
        EXPECT_EQ(relogioAceito, !mudo) << "the window is told whether the controller took it";
        // A silent controller is asked kEnviosRelogio times (four), and one that answers is asked
        // once.
        EXPECT_EQ(Perguntas(*simulator, dvq::protocol::ComandoRelogio(24, 23, 59).texto), mudo ? 4u : 1u);
        // The calendar goes out once in both cases.
        EXPECT_EQ(Perguntas(*simulator, dvq::protocol::ComandoCalendario(24, 12, 31).texto), 1u);
        // Ends this pass's link thread before the next Start.
        thread.reset();
    }
}

TEST_F(CardMemoryTest, AChannelSettingReachesTheControllerAndMalformedFieldsSendNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6}})"));
    // This setting is well formed. The next two have a bad field ("10 segundos") and a one-digit
    // channel, so each gives the parameter error and sends nothing.
    ajustes->EnviaConfiguracao("W", "03", "3A", "01", "02");
    ajustes->EnviaConfiguracao("I", "04", "01", "10 segundos", "FE");
    ajustes->EnviaConfiguracao("G", "1", "3A", "01", "02");
    EXPECT_EQ(lista.erros, (std::vector<std::string>{std::string(dvq::protocol::kErroParametros),
                                                      std::string(dvq::protocol::kErroParametros)}));
    std::vector<std::string> quadros;
    thread->Suspend();
    // The controller's configuration is read back with the thread suspended. Only the well-formed
    // setting shows, as channel 03 with its three fields.
    thread->GetLink().Tcp().WriteConfigLan(dvq::protocol::ComandoLeConfiguracao(), 2000,
                                           [&](const std::string& q) { quadros.push_back(q); });
    thread->Resume();
    ASSERT_EQ(quadros.size(), 1u);
    EXPECT_EQ(quadros[0].substr(0, 11), "(C03W3A0102");
}

TEST_F(CardMemoryTest, SensorFramesReachTheControllerWholeAndInOrderWhileThePollGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6}})"));
    using dvq::protocol::ComandoConfiguraSensor;
    using dvq::protocol::FuncaoSensor;
    const std::vector<std::string> quadros = {ComandoConfiguraSensor(1, 1, FuncaoSensor::Acesso),
                                              ComandoConfiguraSensor(5, 1, FuncaoSensor::BombaLavagem),
                                              ComandoConfiguraSensor(5, 4, FuncaoSensor::Relogio)};
    for (const std::string& quadro : quadros)
        ajustes->EnviaSensor(quadro);
    // Waits until the last frame has reached the simulator once.
    ASSERT_TRUE(waitServing([&] { return Vezes(simulator->Log(), quadros.back()) == 1; }));
    const std::string log = simulator->Log();
    std::size_t antes = 0;
    for (const std::string& quadro : quadros) {
        SCOPED_TRACE(quadro);
        const auto onde = log.find(quadro);
        // A frame not found whole would have been cut by a poll sent in the middle of it.
        ASSERT_NE(onde, std::string::npos) << "a frame cut by another";
        EXPECT_EQ(Vezes(log, quadro), 1u);
        // Each frame arrives after the one sent before it.
        EXPECT_GE(onde, antes);
        antes = onde;
    }
    EXPECT_TRUE(lista.erros.empty());
}

}  // namespace
