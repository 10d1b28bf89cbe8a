// The history read as a user meets it: 10,000 stored records of a type-6
// controller read through the link thread into the history page, against the
// simulator on loopback with no reply delay. Beside it, in the same run, the
// same 10,000 exchanges on the same link with nothing done with the replies:
// the difference is what the manager adds per record. Then the record
// decoder and the grid insertion on their own.
#include "dvq/protocol/commands.h"
#include "dvq/protocol/frame.h"
#include "dvq/protocol/history_rows.h"
#include "dvq/thread/history_reading.h"
#include "dvq/thread/thread_lan.h"
#include "message_dialog.h"
#include "pages/history_page.h"
#include "progress_dialog.h"
#include "recording_window.h"
#include "simulator.h"

#include "platform/serial/termios_port.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
