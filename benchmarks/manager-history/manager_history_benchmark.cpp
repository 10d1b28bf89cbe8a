// The history read as a user meets it: 10,000 stored records of a type-6
// controller read through the link thread into the history page, against the
// simulator on loopback with no reply delay. Beside it, in the same run, the
// same 10,000 exchanges on the same link with nothing done with the replies:
// the difference is what the manager adds per record. Then the record
// decoder and the grid insertion on their own.
//
// The whole program, as a technician at level 3 uses it with the debug window
// open, reads the same history, and an older firmware's card memory of 20,000
// slots with cards far apart; the process's resident memory is reported after
// each read and after the table is cleared. Resident memory is the process's:
// run one of these at a time (--benchmark_filter) for its own figures.
#include "dvq/protocol/commands.h"
#include "dvq/protocol/frame.h"
#include "dvq/protocol/history_rows.h"
#include "dvq/thread/history_reading.h"
#include "dvq/thread/thread_lan.h"
#include "grid_lines.h"
#include "manager_program.h"
#include "message_dialog.h"
#include "pages/cards_page.h"
#include "pages/history_page.h"
#include "progress_dialog.h"
#include "recording_window.h"
#include "simulator.h"

#include "platform/serial/termios_port.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRegistros = 10000;
constexpr const char* kBicos[] = {"04", "05", "08", "09", "0C", "0D", "10", "11"};

// A busy day's history: eight nozzles, volumes that vary, totalisers that
// carry on from one fuelling of a nozzle to the next.
std::string Cenario()
{
    std::string registros;
    for (int n = 0; n < kRegistros; ++n) {
        char entrada[200];
        std::snprintf(entrada, sizeof entrada,
                      R"(%s{"number": %d, "nozzle": "%s", "total": %d, "volume": %d, "price": 5899, "duration": %d})",
                      n ? "," : "", n, kBicos[n % 8], 1000 + n % 9000, 500 + (n * 37) % 6000, 20 + n % 200);
        registros += entrada;
    }
    return R"({"identity": {"type": 6}, "records": [)" + registros + "]}";
}

// The records as the controller sends them, for the parts measured alone.
std::vector<std::string> Registros()
{
    std::vector<std::string> registros;
    double totalizador[8] = {};
    for (int n = 0; n < kRegistros; ++n) {
        const int volume = 500 + (n * 37) % 6000;
        totalizador[n % 8] += volume;
        char body[64];
        std::snprintf(body, sizeof body, "%06d%06d58993A%04X%s14093012%04d%010.0f00", 1000 + n % 9000, volume,
                      20 + n % 200, kBicos[n % 8], n, totalizador[n % 8]);
        registros.push_back(dvq::protocol::AdicionaCheck(body));
    }
    return registros;
}

// Runs the event loop, as the program's window does, until cond holds: the
// link thread's calls to the window are served as they come.
template <class Cond>
bool Serving(Cond cond, std::chrono::milliseconds limit)
{
    QEventLoop loop;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, &loop, [&] {
        if (cond())
            loop.quit();
    });
    vigia.start(5);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    if (!cond())
        loop.exec();
    return cond();
}

struct Paginas {
    platform::ManualClock relogio;
    dvq::ui::TForm5 progresso{relogio};
    dvq::ui::TForm7 dialogo;
    dvq::ui::HistoryPage pagina{dvq::ui::HistoryEnvironment{relogio, progresso, dialogo, {}, {}, {}, {}}};

    Paginas()
    {
        pagina.resize(1000, 600);
        pagina.show();
        pagina.InicializaGrids();
    }
};

// What the program's heap holds in use, in MiB: beside the resident memory,
// it tells what a cleared table handed back from what stays resident because
// the free pieces are scattered between pieces in use.
double HeapEmUsoMiB() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// The process's resident memory in MiB.
double ResidenteMiB()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0;
    char linha[256];
    long kib = 0;
    while (std::fgets(linha, sizeof linha, status) != nullptr)
        if (std::sscanf(linha, "VmRSS: %ld kB", &kib) == 1)
            break;
    std::fclose(status);
    return double(kib) / 1024.0;
}

// The read through the link thread into the history page, and the bare
// exchanges, each once per iteration with a fresh simulator.
void BM_HistoryReadAgainstSimulator(benchmark::State& state)
{
    const std::string cenario = Cenario();
    double porRegistroLeitura = 0, porRegistroTroca = 0, residente = 0;
    for (auto _ : state) {
        dvq::link::testing::Simulator simulador(cenario, false);
        if (!simulador.ok()) {
            state.SkipWithError(simulador.error().c_str());
            return;
        }
        // Bare exchanges on the same kind of link.
        {
            platform::serial::TermiosPort porta;
            dvq::link::LinkTrace trace;
            dvq::link::Link link(porta, platform::SystemClock::Instance(), trace, [] { return false; });
            if (!link.Tcp().Connect("127.0.0.1", simulador.port(), 5s).ok()) {
                state.SkipWithError("no connection");
                return;
            }
            const auto inicio = Clock::now();
            for (int n = 0; n < kRegistros; ++n) {
                dvq::link::TDataCom troca{dvq::protocol::ComandoLeRegistro(unsigned(n)), "", 500};
                link.Write(troca);
                benchmark::DoNotOptimize(troca.response);
            }
            porRegistroTroca = std::chrono::duration<double, std::micro>(Clock::now() - inicio).count() / kRegistros;
            link.Tcp().Disconnect();
        }
        // The whole read: link thread, decoder, grids, text and progress.
        Paginas paginas;
        platform::serial::TermiosPort porta;
        dvq::link::LinkTrace trace;
        dvq::link::testing::RecordingWindow janela;
        dvq::link::ThreadLan thread(janela, porta, trace, platform::SystemClock::Instance(), simulador.port());
        janela.thread = &thread;
        dvq::link::LeituraConfiguracao configuracao(thread);
        dvq::link::LeituraHistorico leitura(thread, paginas.pagina, configuracao, "73194625");
        thread.Start();
        Serving([&] { return janela.panel2 == "Off Line"; }, 20s);
        thread.SetOpenLan("127.0.0.1");
        if (!Serving([&] { return janela.Has("done 3"); }, 20s)) {
            state.SkipWithError("not identified");
            return;
        }
        const auto inicio = Clock::now();
        leitura.StartReadHistorico();
        Serving([&] { return !thread.Pendente(dvq::link::Pedido::ReadHistorico2); }, 600s);
        porRegistroLeitura = std::chrono::duration<double, std::micro>(Clock::now() - inicio).count() / kRegistros;
        QCoreApplication::processEvents();
        residente = ResidenteMiB();
        thread.Terminate();
        thread.WaitFor();
    }
    state.counters["read_us_per_record"] = porRegistroLeitura;
    state.counters["exchange_us_per_record"] = porRegistroTroca;
    state.counters["overhead_us_per_record"] = porRegistroLeitura - porRegistroTroca;
    state.counters["read_over_exchange"] = porRegistroLeitura / porRegistroTroca;
    // The whole process after the read, as the user's system monitor shows it.
    state.counters["resident_MiB_after_read"] = residente;
}
BENCHMARK(BM_HistoryReadAgainstSimulator)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A message dialog that answers "Ok" at once: nothing modal waits for a
// person.
class Respondendo : public dvq::ui::TForm7 {
protected:
    int RunModal() override
    {
        setResult(1);
        return 1;
    }
};

// The program logged in at level 3 (the debug window open) and connected
// over TCP to the simulator.
struct Programa {
    QTemporaryDir pasta;
    platform::settings::Store store{pasta.path().toStdString()};
    dvq::link::testing::Simulator simulador;
    std::unique_ptr<dvq::ui::ManagerProgram> programa;

    explicit Programa(const std::string& cenario) : simulador(cenario, false) {}

    dvq::ui::TForm1* Conecta()
    {
        if (!simulador.ok())
            return nullptr;
        programa = std::make_unique<dvq::ui::ManagerProgram>(
            store, dvq::ui::ManagerProgram::Options{platform::SystemClock::Instance(), simulador.port(), [] {}},
            std::make_unique<Respondendo>());
        programa->Login().show();
        programa->Login().ComboBox1->setCurrentIndex(1);
        programa->Login().MaskEdit1->setText("qd,5172364415");
        programa->Login().Button1->click();
        dvq::ui::TForm1* form = programa->MainWindow();
        if (form == nullptr || !programa->Debug().isVisible() ||
            !Serving([&] { return form->StatusPanel(dvq::kPainelLink) == "Off Line"; }, 20s))
            return nullptr;
        form->editIP->setText("127.0.0.1");
        form->Button7->click();
        if (!Serving([&] { return !form->DisplayFirmSerial->text().isEmpty(); }, 20s))
            return nullptr;
        return form;
    }

    ~Programa()
    {
        if (programa && programa->MainWindow())
            programa->MainWindow()->close();
    }
};

// Processor time of the calling thread and of the whole process, in
// milliseconds.
double ProcessadorMs(clockid_t relogio)
{
    timespec t{};
    clock_gettime(relogio, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Where a long read stood, taken now and then by the window's own event loop
// while the read runs: slots read, processor time of the window's thread and
// of the process.
struct Amostra {
    int lidos;
    double janelaMs;
    double processoMs;
};

class Amostrador {
public:
    explicit Amostrador(std::function<int()> lidos) : lidos_(std::move(lidos))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Amostra_(); });
    }

    void Inicia()
    {
        amostras_.clear();
        Amostra_();
        timer_.start(20);
    }

    void Para()
    {
        timer_.stop();
        Amostra_();
    }

    // The processor time per slot, in milliseconds, of the slots read
    // between slot - 500 and slot + 500; 0 when the read did not get there.
    double PorSlot(int slot, double Amostra::*tempo) const
    {
        const Amostra* de = nullptr;
        const Amostra* ate = nullptr;
        for (const Amostra& a : amostras_) {
            if (de == nullptr && a.lidos >= slot - 500)
                de = &a;
            if (a.lidos <= slot + 500)
                ate = &a;
        }
        if (de == nullptr || ate == nullptr || ate->lidos <= de->lidos)
            return 0;
        return (ate->*tempo - de->*tempo) / double(ate->lidos - de->lidos);
    }

    double Total(double Amostra::*tempo) const
    {
        return amostras_.empty() ? 0 : amostras_.back().*tempo - amostras_.front().*tempo;
    }

    // The window's thread's and the process's processor time, in all and per
    // slot near slot 4,000 and near slot 16,000.
    void Relata(benchmark::State& state) const
    {
        const std::pair<const char*, double Amostra::*> relogios[] = {{"window", &Amostra::janelaMs},
                                                                       {"process", &Amostra::processoMs}};
        for (const auto& [nome, tempo] : relogios) {
            const std::string prefixo = std::string(nome) + "_cpu_";
            state.counters[prefixo + "seconds"] = Total(tempo) / 1000;
            for (int slot : {4000, 16000})
                state.counters[prefixo + "ms_per_slot_near_" + std::to_string(slot)] = PorSlot(slot, tempo);
        }
    }

private:
    void Amostra_()
    {
        amostras_.push_back(
            {lidos_(), ProcessadorMs(CLOCK_THREAD_CPUTIME_ID), ProcessadorMs(CLOCK_PROCESS_CPUTIME_ID)});
    }

    std::function<int()> lidos_;
    QTimer timer_;
    std::vector<Amostra> amostras_;
};

// "Ler Cartões" on firmware 1.9: every one of the 20,000 slots becomes a row
// of the list; then "Limpa tabela". A slot's processor time, on the window's
// thread and in the whole process, is taken near slot 4,000 and near slot
// 16,000: it must not grow with the list. Argument 1: with the debug window
// open, as level 3 has it, listing every exchange; 0: with it closed.
//
// With the desktop's accessibility bus on, as a screen reader has it (the
// window on an X display; a session bus and the accessibility bus):
//   Xvfb :31 &
//   DISPLAY=:31 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 dbus-run-session -- sh -c
//     '/usr/libexec/at-spi-bus-launcher --launch-immediately & sleep 1;
//      build/default/bin/manager_history_benchmark --benchmark_filter=OlderFirmwareCard'
// The counter "accessibility_active" tells whether it was on.
void BM_OlderFirmwareCardReadInTheProgram(benchmark::State& state)
{
    const std::string cenario = R"({"identity": {"type": 6, "firmware": "1.9"}, "cards": [
        {"slot": 0, "code": "0000000011112222", "flags": "2", "type": "1"},
        {"slot": 3000, "code": "00000000AAAABBBB", "flags": "6", "type": "7", "shifts": "0800120013001800"},
        {"slot": 9000, "code": "00000000CCCCDDDD", "flags": "2", "type": "4"}]})";
    double antes = 0, lidos = 0, limpo = 0, segundos = 0, heapLidos = 0, heapLimpo = 0;
    bool acessibilidade = false;
    for (auto _ : state) {
        Programa programa(cenario);
        dvq::ui::TForm1* form = programa.Conecta();
        if (form == nullptr) {
            state.SkipWithError("not connected");
            return;
        }
        if (state.range(0) == 0)
            programa.programa->Debug().close();
        form->PageControl1->setCurrentIndex(dvq::kPaginaCartoes);
        form->SetButtons(true);
        QCoreApplication::processEvents();
        acessibilidade = QAccessible::isActive();
        antes = ResidenteMiB();
        // The rows the read has added so far: the slots read.
        Amostrador amostrador([form] { return dvq::ui::GridTag(*form->Cartoes().StringGrid3) - 1; });
        amostrador.Inicia();
        const auto inicio = Clock::now();
        form->Cartoes().Button22->click();
        segundos = std::chrono::duration<double>(Clock::now() - inicio).count();
        amostrador.Para();
        amostrador.Relata(state);
        QCoreApplication::processEvents();
        lidos = ResidenteMiB();
        heapLidos = HeapEmUsoMiB();
        if (form->Cartoes().Cartao(9001).codigo != "00000000CCCCDDDD") {
            state.SkipWithError("the read did not reach slot 9000");
            return;
        }
        form->Cartoes().Button3->click();
        QCoreApplication::processEvents();
        limpo = ResidenteMiB();
        heapLimpo = HeapEmUsoMiB();
    }
    state.counters["accessibility_active"] = acessibilidade;
    state.counters["resident_MiB_connected"] = antes;
    state.counters["resident_MiB_after_read"] = lidos;
    state.counters["resident_MiB_after_clear"] = limpo;
    state.counters["heap_in_use_MiB_after_read"] = heapLidos;
    state.counters["heap_in_use_MiB_after_clear"] = heapLimpo;
    state.counters["read_seconds"] = segundos;
}
BENCHMARK(BM_OlderFirmwareCardReadInTheProgram)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The 10,000-record history read from the history page.
void BM_HistoryReadInTheProgram(benchmark::State& state)
{
    const std::string cenario = Cenario();
    double antes = 0, lidos = 0, segundos = 0;
    for (auto _ : state) {
        Programa programa(cenario);
        dvq::ui::TForm1* form = programa.Conecta();
        if (form == nullptr) {
            state.SkipWithError("not connected");
            return;
        }
        form->PageControl1->setCurrentIndex(dvq::kPaginaHistorico);
        QCoreApplication::processEvents();
        antes = ResidenteMiB();
        const auto inicio = Clock::now();
        form->Historico().Button26->click();
        segundos = std::chrono::duration<double>(Clock::now() - inicio).count();
        QCoreApplication::processEvents();
        lidos = ResidenteMiB();
    }
    state.counters["resident_MiB_connected"] = antes;
    state.counters["resident_MiB_after_read"] = lidos;
    state.counters["read_seconds"] = segundos;
}
BENCHMARK(BM_HistoryReadInTheProgram)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_FormatLR(benchmark::State& state)
{
    const auto registros = Registros();
    for (auto _ : state) {
        dvq::protocol::HistoricoBicos bicos(2026);
        for (int n = 0; n < kRegistros; ++n)
            benchmark::DoNotOptimize(bicos.FormatLR(n, registros[n]));
    }
    state.SetItemsProcessed(state.iterations() * kRegistros);
}
BENCHMARK(BM_FormatLR)->Unit(benchmark::kMillisecond);

void BM_HistoryGridInsertion(benchmark::State& state)
{
    const auto registros = Registros();
    double crescimento = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto paginas = std::make_unique<Paginas>();
        const double antes = ResidenteMiB();
        state.ResumeTiming();
        for (int n = 0; n < kRegistros; ++n)
            paginas->pagina.FormatLR(n, registros[n]);
        QCoreApplication::processEvents();
        state.PauseTiming();
        // What the page holds for a whole read: the grids, the text, the
        // nozzle pages.
        crescimento = std::max(crescimento, ResidenteMiB() - antes);
        paginas.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRegistros);
    state.counters["page_memory_MiB"] = crescimento;
}
BENCHMARK(BM_HistoryGridInsertion)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TRZ_SOURCE_DIR", TRZ_SOURCE_TREE, 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
