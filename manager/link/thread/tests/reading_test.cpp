/*
 * Runs the link thread's history, configuration and event reads end to end, then checks what
 * reaches the recording reading window and which commands the controller was sent.
 * ReadingSimulatorTest drives a simulator from a JSON scenario whose faults (silence, refusals,
 * delays, bad checksums) exercise retries and skips. Results come from RecordingReadingWindow
 * fields and from the simulator's command log through Comandos, Perguntas and SemRepeticoes. Most
 * tests start a read and wait with waitServing until no read request is pending. BlockReadTest
 * swaps the simulator for a scripted fake port, so a test picks which address blocks stay silent
 * and counts each ask.
 */
#include "dvq/thread/event_reading.h"
#include "dvq/thread/history_reading.h"

#include "reading_window.h"
#include "simulator_link_fixture.h"

#include "dvq/protocol/commands.h"
#include "dvq/protocol/frame.h"
#include "platform/serial/fake_port.h"
#include "platform/serial/termios_port.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using dvq::link::LeituraEventos;
using dvq::link::LeituraHistorico;
using dvq::link::Pedido;
using dvq::link::ThreadLan;
using dvq::link::testing::RecordingReadingWindow;
using dvq::link::testing::Comandos;
using dvq::link::testing::Perguntas;
using dvq::link::testing::SemRepeticoes;
using dvq::link::testing::RecordingWindow;
using dvq::link::testing::Simulator;
using dvq::link::testing::waitServing;

// Counts exact matches, so a command sent twice counts twice; this is how retry counts are read
// from the command log.
std::size_t Quantos(const std::vector<std::string>& comandos, const std::string& comando)
{
    return std::size_t(std::count(comandos.begin(), comandos.end(), comando));
}

// The link thread with both reads, against the simulator with a scenario.
class ReadingSimulatorTest : public dvq::link::testing::SimulatorLinkTest {
protected:
    // The configuration read is built first because LeituraHistorico takes it. "73194625" is the
    // same guard number the erase test puts in its scenario.
    void MakeReads() override
    {
        configuracao = std::make_unique<dvq::link::LeituraConfiguracao>(*thread);
        historico = std::make_unique<LeituraHistorico>(*thread, leitura, *configuracao, "73194625");
        eventos = std::make_unique<LeituraEventos>(*thread, leitura);
    }

    // A read is over only when neither history request nor the event request is still pending on
    // the thread.
    bool LeituraTerminou()
    {
        return !thread->Pendente(Pedido::ReadHistorico1) && !thread->Pendente(Pedido::ReadHistorico2) &&
               !thread->Pendente(Pedido::ReadEvents);
    }

    RecordingReadingWindow leitura;
    std::unique_ptr<dvq::link::LeituraConfiguracao> configuracao;
    std::unique_ptr<LeituraHistorico> historico;
    std::unique_ptr<LeituraEventos> eventos;
};

TEST_F(ReadingSimulatorTest, TypeSixReadsEveryRecordAndGoesOnPastOneThatNeverComes)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6},
        "records": [{"number": 0, "nozzle": "04", "volume": 1000},
                    {"number": 1, "erased": true},
                    {"number": 3, "nozzle": "05"},
                    {"number": 7, "nozzle": "05"},
                    {"number": 9999, "nozzle": "06"}],
        "faults": {"bad_record_checksum": [3], "refuse_records": {"7": 2}}})"));
    historico->StartReadHistorico();
    // maximo is already set before any wait: the highest record here is 9999 and maximo is 10000.
    EXPECT_EQ(leitura.maximo, 10000);
    ASSERT_TRUE(waitServing([&] { return LeituraTerminou(); }, 180s));

    // Record 3 always fails its checksum, so it is the only record not received. Record 7 is
    // refused twice and then answers, so it is kept. Of the 10000 numbers one is missing, so 9999
    // records arrive, and each index from 3 on holds number index + 1; for example, registros[6]
    // is record 7.
    ASSERT_EQ(leitura.naoRecebidos.size(), 1u);
    EXPECT_EQ(leitura.naoRecebidos[0].first, 3);
    ASSERT_EQ(leitura.registros.size(), 9999u);
    for (long n = 0; n < 9999; ++n)
        ASSERT_EQ(leitura.registros[n].first, n < 3 ? n : n + 1);
    EXPECT_EQ(leitura.registros[6].second.substr(23, 2), "05") << "record 7 after two silent asks";
    EXPECT_TRUE(leitura.texto.empty()) << "no address block header for type 6";
    EXPECT_EQ(leitura.posicao, 10000);

    const auto comandos = Comandos(*simulator);
    // Each ask of record 3 is a failure, however late its reply.
    EXPECT_EQ(Quantos(comandos, dvq::protocol::ComandoLeRegistro(3)), 5u) << "asked 5 times, then skipped";
    EXPECT_EQ(Perguntas(*simulator, dvq::protocol::ComandoLeRegistro(7)), 3u);
    // Type 6 asks for no address blocks, and the read ends at 9999 without asking for 10000.
    EXPECT_EQ(Quantos(comandos, dvq::protocol::ComandoLeEnderecos(0)), 0u);
    EXPECT_EQ(Quantos(comandos, dvq::protocol::ComandoLeRegistro(10000)), 0u);
}

// Replies later than the link waits: the late reply to an earlier request
// arrives while the next record is asked, and is never taken for it.
TEST_F(ReadingSimulatorTest, ASlowControllersLateRepliesNeverTakeTheNextRecordsPlace)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6},
        "records": [{"number": 0, "nozzle": "04"}, {"number": 1, "nozzle": "05"},
                    {"number": 2, "nozzle": "06"}, {"number": 3, "nozzle": "07"}],
        "faults": {"delay_ms": 700}})"));
    historico->StartReadHistorico();
    // Waiting for six results lets the 700 ms replies overlap several asks before the read is
    // stopped.
    ASSERT_TRUE(waitServing([&] { return leitura.registros.size() + leitura.naoRecebidos.size() >= 6; }, 120s));
    historico->StopReadHistorico();
    std::set<long> vistos;
    for (const auto& [numero, registro] : leitura.registros) {
        EXPECT_TRUE(vistos.insert(numero).second) << "record " << numero << " twice";
        const char* const bicos[] = {"04", "05", "06", "07"};
        // Only records 0 to 3 exist, and the nozzle at offset 23 must be that record's own, which
        // a late reply to the previous ask would break.
        if (numero < 4)
            EXPECT_EQ(registro.substr(23, 2), bicos[numero]) << "record " << numero << " holds another's reply";
    }
    for (long numero = 0; numero < 4; ++numero)
        EXPECT_TRUE(vistos.count(numero)) << "record " << numero << " lost";
}

TEST_F(ReadingSimulatorTest, OlderTypesReadTheAddressBlocksFirstOverTheSerialRoad)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 4},
        "address_blocks": {"0": "01020304010203040102030401020304"},
        "records": [{"number": 998, "nozzle": "04"}],
        "faults": {"refuse_records": {"2": 9}}})",
                                  true));
    historico->StartReadHistorico();
    ASSERT_TRUE(waitServing([&] { return LeituraTerminou(); }, 120s));
    // The lines are three header lines, then one "[nn] " line per address block 0 to 14 holding
    // its framed reply, then three lines opening the records, 21 in all.
    ASSERT_GE(leitura.texto.size(), 21u);
    EXPECT_EQ(leitura.texto[1].substr(0, 30), "-                          INI");
    EXPECT_EQ(leitura.texto[3], "[00] " + dvq::protocol::AdicionaCheck("01020304010203040102030401020304"));
    EXPECT_EQ(leitura.texto[4].substr(0, 6), "[01] (");
    EXPECT_EQ(leitura.texto[19], "-                          INICIO DA LEITURA DE REGISTROS                        ");
    EXPECT_EQ(leitura.texto.size(), 3u + 15u + 3u);
    // Record 2 is refused nine times and ends in naoRecebidos. Of numbers 0 to 999, 999 records
    // arrive, the last being 999, and 1000 is never asked.
    EXPECT_EQ(leitura.registros.size(), 999u);
    ASSERT_EQ(leitura.naoRecebidos.size(), 1u);
    EXPECT_EQ(leitura.naoRecebidos[0].first, 2);
    EXPECT_EQ(leitura.registros.back().first, 999);
    const auto comandos = Comandos(*simulator);
    EXPECT_EQ(Perguntas(*simulator, dvq::protocol::ComandoLeEnderecos(14)), 1u);
    EXPECT_EQ(Quantos(comandos, dvq::protocol::ComandoLeEnderecos(15)), 0u);
    EXPECT_EQ(Quantos(comandos, dvq::protocol::ComandoLeRegistro(1000)), 0u);
}

TEST_F(ReadingSimulatorTest, AReadStoppedHalfWayKeepsWhatCameAndEndsWithTheConfiguration)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6},
        "channels": [{"channel": 1, "brand": "W", "decimal": "3A", "nozzle": 1, "count": 2},
                     {"channel": 2, "brand": "G", "decimal": "3A", "nozzle": 1, "count": 1}]})"));
    historico->StartReadHistorico();
    // Stopping after 50 records clears both history requests at once, and the last buttons entry
    // is true again.
    ASSERT_TRUE(waitServing([&] { return leitura.registros.size() >= 50; }));
    historico->StopReadHistorico();
    const std::size_t lidos = leitura.registros.size();
    EXPECT_TRUE(LeituraTerminou());
    EXPECT_EQ(leitura.buttons.back(), true);
    // The pump channels, then the identifiers, each run after its title.
    ASSERT_TRUE(waitServing([&] { return !thread->Pendente(Pedido::ReadConfigTgx); }));
    ASSERT_EQ(leitura.texto.size(), 3u + 2u + 3u + 1u) << "two channels, no identifier";
    EXPECT_EQ(leitura.texto[1], "Configura\xE7\xF5" "es de bombas");
    EXPECT_EQ(leitura.texto[3].substr(0, 4), "(C01");
    EXPECT_EQ(leitura.texto[4].substr(0, 4), "(C02");
    EXPECT_EQ(leitura.texto[6], "Configura\xE7\xF5" "es de identificadores");
    EXPECT_EQ(leitura.texto[8], "(0)");
    // Decoding going on shows polling resumed, and the record count staying at lidos shows the
    // history read did not start again.
    const std::size_t decodificados = window.decoded.size();
    ASSERT_TRUE(waitServing([&] { return window.decoded.size() > decodificados + 3; }));
    EXPECT_EQ(leitura.registros.size(), lidos);
}

// A configuration the controller does not give leaves a word, not an empty
// section.
TEST_F(ReadingSimulatorTest, AConfigurationThatDoesNotComeSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6}, "faults": {"silent": ["&R", "?R"]}})"));
    configuracao->LeConfiguracao(leitura);
    configuracao->LeConfiguracaoTgx(leitura);
    ASSERT_TRUE(waitServing([&] { return !thread->Pendente(Pedido::ReadConfigTgx); }));
    // Two sections of three title lines plus one message line each make 8, with the message at
    // index 3 and at index 7.
    ASSERT_EQ(leitura.texto.size(), 8u);
    EXPECT_EQ(leitura.texto[3], "Nenhuma resposta da DVQ.");
    EXPECT_EQ(leitura.texto[7], "Nenhuma resposta da DVQ.");
}

TEST_F(ReadingSimulatorTest, TheFuellingMemoryIsErasedWithTheGuardNumber)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6}, "erase_guard": "73194625",
        "records": [{"number": 0, "nozzle": "04"}]})"));
    historico->SetEraseMemAb();
    // The buttons go off as soon as the erase is queued and come back once EraseMemAb is no longer
    // pending. The erase command carries the guard number given to LeituraHistorico and is asked
    // once.
    EXPECT_EQ(leitura.buttons, std::vector<bool>{false});
    ASSERT_TRUE(waitServing([&] { return !thread->Pendente(Pedido::EraseMemAb); }));
    EXPECT_EQ(leitura.buttons, (std::vector<bool>{false, true}));
    EXPECT_EQ(Perguntas(*simulator, dvq::protocol::ComandoApagaAbastecimentos("73194625").texto), 1u);
    EXPECT_NE(std::find(window.terminal.begin(), window.terminal.end(), "Resposta: (C#)"), window.terminal.end());
}

// Forty-two events written from slot 8180 leave the pointer at 30.
std::string AnelAte30()
{
    // Events 0 to 41 fill slots 8180..8191 (12) and 0..29 (30), leaving the pointer at 30 in the
    // 8192-slot ring. Codes run as i % 67, except indexes 5 and 40, which use 70, the only code
    // given a text.
    std::string eventos;
    for (int i = 0; i < 42; ++i) {
        const int codigo = i == 5 || i == 40 ? 70 : i % 67;
        eventos += (i ? "," : "") + std::string(R"({"code": )") + std::to_string(codigo) +
                   R"(, "stamp": "024AF3B4", "params": ["01", "02", "03", "04", "05"]})";
    }
    return R"({"identity": {"type": 6}, "event_pointer": 8180, "event_texts": {"70": "Sensor Porta Aberta"},
               "events": [)" + eventos + "]}";
}

TEST_F(ReadingSimulatorTest, LastFiftyEventsWrapTheRingAndSkipEmptySlots)
{
    ASSERT_NO_FATAL_FAILURE(Start(AnelAte30()));
    // The start is count + 1 slots before the pointer, wrapped: 30 - 51 = -21, and -21 + 8192 =
    // 8171. Reads then run over 8171..8191 (21 slots) and 0..29 (30 slots), 51 in all. limpezas
    // and maximo are set before any reply.
    eventos->StartReadEvents(50);
    EXPECT_EQ(leitura.limpezas, 1);
    EXPECT_EQ(leitura.maximo, 50);
    EXPECT_EQ(eventos->Proximo(), 8171);
    ASSERT_TRUE(waitServing([&] { return LeituraTerminou(); }));

    const auto comandos = Comandos(*simulator);
    const auto lidos = SemRepeticoes(comandos, "(&LL");
    ASSERT_EQ(lidos.size(), 51u);
    EXPECT_EQ(lidos.front(), dvq::protocol::ComandoLeEvento(8171));
    EXPECT_EQ(lidos[20], dvq::protocol::ComandoLeEvento(8191));
    EXPECT_EQ(lidos[21], dvq::protocol::ComandoLeEvento(0));
    EXPECT_EQ(lidos.back(), dvq::protocol::ComandoLeEvento(29));

    // Slots 8171..8179 are empty: the rows are the 42 events.
    ASSERT_EQ(leitura.eventos.size(), 42u);
    EXPECT_EQ(leitura.eventos[0].substr(0, 59),
              "8180;3.2;11/02/01 05:08:04;00 - Desconhecido        ;01;02;");
    // Row 5 is the first code-70 event, shown with the text the scenario gives for 70.
    EXPECT_NE(leitura.eventos[5].find(";70 - Sensor Porta Aberta ;"), std::string::npos) << leitura.eventos[5];
    // A code past the table is asked for each time and never kept.
    EXPECT_EQ(Quantos(SemRepeticoes(comandos, "(&L"), dvq::protocol::ComandoLeTextoEvento(70)), 2u);
    // The dialog hears of every ask, answered or not.
    EXPECT_EQ(leitura.progressos, int(std::count_if(comandos.begin(), comandos.end(), [](const std::string& c) {
                                      return c.rfind("(&LL", 0) == 0;
                                  })));
}

// A code past the names table whose text the controller never gives is
// shown as "?" + the code.
TEST_F(ReadingSimulatorTest, AnEventWhoseTextNeverComesShowsItsCode)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6}, "event_pointer": 10, "event_texts": {"75": null},
        "events": [{"code": 75, "stamp": "024AF3B4"}]})"));
    ASSERT_TRUE(eventos->StartReadEvents(50));
    ASSERT_TRUE(waitServing([&] { return LeituraTerminou(); }));
    ASSERT_EQ(leitura.eventos.size(), 1u);
    // The text ask is repeated exactly kEnviosTexto times before the row falls back to the code.
    EXPECT_NE(leitura.eventos[0].find(";75 - ?75"), std::string::npos) << leitura.eventos[0];
    EXPECT_EQ(Quantos(Comandos(*simulator), dvq::protocol::ComandoLeTextoEvento(75)),
              std::size_t(LeituraEventos::kEnviosTexto));
}

TEST_F(ReadingSimulatorTest, EventReadsEndAtTheSlotBeforeThePointer)
{
    // count is the number of events asked for, primeiro the expected first slot, and leituras the
    // number of distinct slots asked.
    struct Caso {
        int ponteiroInicial;   // where the scenario starts writing its two events
        int count;
        int primeiro;
        std::size_t leituras;
    } casos[] = {
        {8190, 50, 8141, 51},   // the pointer is 0: the read ends after slot 8191
        {48, 50, 8191, 51},     // pointer 50
    };
    // Two events from ponteiroInicial move the pointer two slots. From 8190 it wraps to 0, so 0 -
    // 51 + 8192 = 8141. From 48 it reaches 50, so 50 - 51 + 8192 = 8191. Either way, 51 distinct
    // slots are read.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ponteiroInicial);
        ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6}, "event_pointer": )" +
                                      std::to_string(caso.ponteiroInicial) +
                                      R"(, "events": [{"code": 1, "stamp": "00000000"}, {"code": 2}]})"));
        eventos->StartReadEvents(caso.count);
        EXPECT_EQ(eventos->Proximo(), caso.primeiro);
        ASSERT_TRUE(waitServing([&] { return LeituraTerminou(); }));
        EXPECT_EQ(SemRepeticoes(Comandos(*simulator), "(&LL").size(), caso.leituras);
        EXPECT_EQ(leitura.eventos.size(), 2u);
        char numero[8];
        // The first row starts with the four-digit slot of the first event, for example 0048.
        std::snprintf(numero, sizeof numero, "%04d", caso.ponteiroInicial);
        EXPECT_EQ(leitura.eventos[0].substr(0, 36), std::string(numero) + ";3.2;00/12/-01 00:00:00;01 - DVQ");
        // Resetting the thread and clearing the recorded rows lets the next case call Start afresh
        // in the same fixture.
        thread.reset();
        leitura.eventos.clear();
        window.events.clear();
    }
}

// "Ler todos" starts at the pointer itself: a lost first reply is asked
// again, not taken for the end; lost replies in the middle are asked again
// too, and the ring is read once.
TEST_F(ReadingSimulatorTest, ReadingAllGoesRoundTheRingOnceThroughLostReplies)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6}, "event_pointer": 8000,
        "events": [{"code": 1, "stamp": "00000000"}, {"code": 2}],
        "faults": {"refuse_events": {"8002": 1, "4000": 1}}})"));
    // With kTodos the read starts at the pointer itself (8000 + 2 events = 8002) and covers all
    // 8192 slots once, ending at 8001. Slots 8002 and 4000 each refuse one ask, so each is asked
    // twice, with no error and a single completion.
    ASSERT_TRUE(eventos->StartReadEvents(LeituraEventos::kTodos));
    EXPECT_EQ(eventos->Proximo(), 8002);
    ASSERT_TRUE(waitServing([&] { return LeituraTerminou(); }, std::chrono::minutes(5)));
    const auto lidos = SemRepeticoes(Comandos(*simulator), "(&LL");
    ASSERT_EQ(lidos.size(), 8192u);
    EXPECT_EQ(lidos.front(), dvq::protocol::ComandoLeEvento(8002));
    EXPECT_EQ(lidos.back(), dvq::protocol::ComandoLeEvento(8001));
    EXPECT_EQ(Perguntas(*simulator, dvq::protocol::ComandoLeEvento(8002)), 2u);
    EXPECT_EQ(Perguntas(*simulator, dvq::protocol::ComandoLeEvento(4000)), 2u);
    EXPECT_EQ(leitura.eventos.size(), 2u);
    EXPECT_TRUE(leitura.erros.empty());
    EXPECT_EQ(leitura.concluidos, 1);
}

// A slot that never answers ends the read after its tries, and says so.
TEST_F(ReadingSimulatorTest, AnEventSlotThatNeverAnswersEndsTheReadWithItsNumber)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6}, "event_pointer": 100,
        "faults": {"refuse_events": {"60": 1000}}})"));
    // A pointer of 100 and a count of 50 start the read at slot 49, so slot 60 is in range. It
    // refuses every ask, and after kEnviosEvento sends the read ends without asking for 61.
    ASSERT_TRUE(eventos->StartReadEvents(50));
    ASSERT_TRUE(waitServing([&] { return LeituraTerminou(); }, std::chrono::minutes(2)));
    EXPECT_EQ(Quantos(Comandos(*simulator), dvq::protocol::ComandoLeEvento(60)),
              std::size_t(LeituraEventos::kEnviosEvento));
    EXPECT_EQ(Quantos(Comandos(*simulator), dvq::protocol::ComandoLeEvento(61)), 0u);
    EXPECT_EQ(leitura.erros, std::vector<std::string>{"Erro ao ler eventos - o evento 60 não respondeu"});
    EXPECT_EQ(leitura.concluidos, 1);
}

TEST_F(ReadingSimulatorTest, APointerThatNeverComesEndsTheStartWithItsMessage)
{
    ASSERT_NO_FATAL_FAILURE(Start(R"({"identity": {"type": 6}, "faults": {"silent": ["&L"]}})"));
    // With the pointer command unanswered, the start itself fails after three asks, reports
    // ReadPointPos and leaves no event read pending. Growing decode output afterwards shows
    // polling resumed.
    EXPECT_FALSE(eventos->StartReadEvents(100));
    EXPECT_EQ(leitura.erros, std::vector<std::string>{"Erro ao ler eventos - ReadPointPos"});
    EXPECT_FALSE(thread->Pendente(Pedido::ReadEvents));
    EXPECT_EQ(Quantos(Comandos(*simulator), dvq::protocol::ComandoLePonteiroEventos()), 3u);
    const std::size_t decodificados = window.decoded.size();
    ASSERT_TRUE(waitServing([&] { return window.decoded.size() > decodificados + 2; })) << "resumed";
}

}  // namespace

namespace {

// Address blocks on a scripted port: the tests choose which blocks answer.
class BlockReadTest : public ::testing::Test {
protected:
    // The write handler answers by command prefix. A status ask gets a fixed frame. An address
    // block ask gets a framed 32-zero reply, unless its block is in silenciosos. Any record ask
    // gets a 50-zero frame. The block number is the one hex digit after "(&LE01". Asks are counted
    // in pedidos under mutex, so the test can read the counts while the link writes.
    BlockReadTest() : port(clock), map("TRZ_COM2", "/dev/fake-controller")
    {
        port.onWrite([this](const platform::serial::FakePort::Bytes& bytes) {
            const std::string command(bytes.begin(), bytes.end());
            if (command == "(&S)") {
                port.queueInput("(SLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL00004V3.2-1.0G87)");
            } else if (command.rfind("(&LE01", 0) == 0) {
                const int bloco = std::stoi(command.substr(6, 1), nullptr, 16);
                std::lock_guard lock(mutex);
                ++pedidos[bloco];
                if (!silenciosos.count(bloco))
                    port.queueInput(dvq::protocol::AdicionaCheck(std::string(32, '0')));
            } else if (command.rfind("(&LR", 0) == 0) {
                port.queueInput("(" + std::string(50, '0') + ")");
            }
        });
    }

    // Members are destroyed in reverse declaration order, so mutex, silenciosos and pedidos would
    // go before thread. Resetting the thread here ends it while the port handler's state still
    // exists.
    void TearDown() override { thread.reset(); }

    platform::ManualClock clock;
    platform::serial::FakePort port;
    testing_support::ScopedEnv map;
    dvq::link::LinkTrace trace;
    RecordingWindow window;
    RecordingReadingWindow leitura;
    std::unique_ptr<ThreadLan> thread;
    std::unique_ptr<dvq::link::LeituraConfiguracao> configuracao;
    std::unique_ptr<LeituraHistorico> historico;
    std::mutex mutex;
    std::set<int> silenciosos;
    std::map<int, int> pedidos;
};

TEST_F(BlockReadTest, ABlockThatNeverAnswersIsSkippedAndTheNextFailureSkipsAtOnce)
{
    // Blocks 3 and 4 are silent one after the other, to check that the failure count carries
    // across a skip.
    silenciosos = {3, 4};
    // The thread is created only after silenciosos is set, so no ask sees an empty set.
    thread = std::make_unique<ThreadLan>(window, port, trace, clock);
    window.thread = thread.get();
    configuracao = std::make_unique<dvq::link::LeituraConfiguracao>(*thread);
    historico = std::make_unique<LeituraHistorico>(*thread, leitura, *configuracao, "73194625");
    thread->SetOpenSerial("COM2");
    thread->Start();
    ASSERT_TRUE(waitServing([&] { return window.Has("port open"); }));
    thread->SetReadDVQStatus();
    ASSERT_TRUE(waitServing([&] { return window.Has("done 3"); }));
    historico->StartReadHistorico();
    ASSERT_TRUE(waitServing([&] { return !thread->Pendente(Pedido::ReadHistorico1); }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(pedidos[2], 1);
    EXPECT_EQ(pedidos[3], 4) << "three failures are tolerated, the fourth skips";
    EXPECT_EQ(pedidos[4], 1) << "the failure count was not reset by the skip";
    EXPECT_EQ(pedidos[5], 1);
    EXPECT_EQ(pedidos[14], 1);
    EXPECT_EQ(pedidos.count(15), 0u);
    // When block reading ends, the read either still has its next step pending or already has
    // records.
    EXPECT_TRUE(thread->Pendente(Pedido::ReadHistorico2) || !leitura.registros.empty());
    // Each unanswered ask of block 3 leaves a bare "[03] " line, four in all.
    EXPECT_EQ(std::count(leitura.texto.begin(), leitura.texto.end(), "[03] "), 4);
}

}  // namespace
