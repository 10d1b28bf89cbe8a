// The capture view over captures of 1 KB and 100 MB: one screen painted,
// a jump to the end, and the update that the frame's timer sends while data
// streams in. Painting must cost what is on screen, not what is stored.
//
// The traffic is a poll and its reply, as a master and a slave exchange them
// on a line: an 8-byte request sent, a 5 to 45 byte reply received, with the
// program's default display options (10 bytes a row, a new row when the
// direction changes).
#include "analyzer/ui/views/trz_rec_view.h"
#include "view_surroundings.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using namespace analyzer;

namespace {

constexpr std::int32_t kLarge = 100 << 20;
// 400 KB/s arriving in the frame's 370 ms refresh period.
constexpr std::int32_t kTickBytes = 400 * 1024 * 370 / 1000;

struct Traffic {
    std::vector<std::uint8_t> bytes;
    std::vector<DataAttr> attributes;
    std::size_t next = 0;

    Traffic()
    {
        std::mt19937 random(7);
        while (bytes.size() < (1u << 20)) {
            const std::uint8_t slave = static_cast<std::uint8_t>(1 + random() % 8);
            const std::uint8_t request[8] = {slave, 3, 0, static_cast<std::uint8_t>(random()), 0, 10, 0x44, 0x0C};
            for (std::size_t i = 0; i < sizeof request; ++i) {
                bytes.push_back(request[i]);
                attributes.push_back(ATTR_SENT);
            }
            const std::size_t reply = 5 + random() % 41;
            for (std::size_t i = 0; i < reply; ++i) {
                bytes.push_back(static_cast<std::uint8_t>(random()));
                attributes.push_back(0);
            }
        }
    }
    // Appends count bytes as the capture engine does, block by block.
    void AppendTo(CTrzDoc& doc, std::int32_t count)
    {
        while (count > 0) {
            std::size_t end = next + 1;
            while (end < bytes.size() && attributes[end] == attributes[next] && end - next < 64)
                ++end;
            const std::int32_t block = std::min(static_cast<std::int32_t>(end - next), count);
            doc.AddData(&bytes[next], attributes[next], 0, 0, block);
            count -= block;
            next = end >= bytes.size() ? 0 : next + static_cast<std::size_t>(block);
        }
    }
};

// The program's options and one capture document shown in a view of
// 40 lines.
struct Capture : ViewSurroundings {
    Traffic traffic;
    std::unique_ptr<CTrzRecView> view;
    QImage screen;

    explicit Capture(std::int32_t size)
    {
        app.maxDocumentSize = std::numeric_limits<std::int32_t>::max();
        traffic.AppendTo(doc, size);
        view = std::make_unique<CTrzRecView>(nullptr, doc, shared);
        view->resize(900, 40 * view->Cells().height);
        view->show();
        QApplication::processEvents();
        view->OnUpdate(nullptr, CTrzDoc::HINT_NEW_DATA);
        screen = QImage(view->viewport()->size(), QImage::Format_RGB32);
    }
    void Paint()
    {
        QPainter painter(&screen);
        view->viewport()->render(&painter);
    }
};

// Arg: capture size. The screen in the middle of the capture.
void BM_PaintOneScreen(benchmark::State& state)
{
    Capture capture(static_cast<std::int32_t>(state.range(0)));
    capture.view->MoveCaret({capture.doc.GetData().GetRowCount() / 2, 0}, false);
    for (auto _ : state)
        capture.Paint();
    state.counters["rows"] = capture.doc.GetData().GetRowCount();
}
BENCHMARK(BM_PaintOneScreen)->Arg(1024)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

// From the first byte to the last (Ctrl+End) and the screen painted there.
void BM_ScrollToEnd(benchmark::State& state)
{
    Capture capture(kLarge);
    for (auto _ : state) {
        capture.view->GoToStart();
        capture.view->KeyDown(Qt::Key_End, Qt::ControlModifier);
        capture.Paint();
    }
}
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMicrosecond);

// One refresh tick's worth of data appended (not timed), then the update
// with hint 4 and the paint it causes, following the end. Arg: the size
// the capture starts at.
void BM_NewDataUpdate(benchmark::State& state)
{
    Capture capture(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        if (capture.doc.GetData().GetCount() > kLarge + (64 << 20))
            capture.doc.GetData().RemoveAll();
        capture.traffic.AppendTo(capture.doc, kTickBytes);
        state.ResumeTiming();
        capture.view->OnUpdate(nullptr, CTrzDoc::HINT_NEW_DATA);
        // The paint of what the update marked.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_NewDataUpdate)->Arg(1024)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

// Typing one byte (two hexadecimal digits) into the middle of a 100 MB
// capture and taking it back with Backspace, each with the paint it causes:
// an edit breaks again only the rows it touches.
void BM_TypeInTheMiddle(benchmark::State& state)
{
    Capture capture(kLarge);
    capture.flags.editAllowed = true;
    CTrzRecView& view = *capture.view;
    view.MoveCaret({capture.doc.GetData().GetRowCount() / 2, 1}, false);
    for (auto _ : state) {
        view.CharTyped('4');
        view.CharTyped('1');
        QApplication::processEvents();
        view.KeyDown(Qt::Key_Backspace, {});
        QApplication::processEvents();
    }
    state.counters["edits"] = benchmark::Counter(3 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TypeInTheMiddle)->Unit(benchmark::kMillisecond);

// A capture of 2,000,000 bytes that breaks a row at every byte: the view
// made and its first screen painted.
void BM_OpenEveryByteARow(benchmark::State& state)
{
    ViewSurroundings around;
    around.options.SetValue(OPTION_BREAK, BREAK_AFTER_CHARACTER);
    around.options.SetValue(OPTION_CHARACTER, 13);
    const std::vector<std::uint8_t> returns(2000000, 13);
    around.doc.AddData(returns.data(), 0, 0, 0, static_cast<std::int32_t>(returns.size()));
    for (auto _ : state) {
        CTrzRecView view(nullptr, around.doc, around.shared);
        view.resize(900, 40 * view.Cells().height);
        view.show();
        QApplication::processEvents();
        view.GoToStart();
        QImage screen(view.viewport()->size(), QImage::Format_RGB32);
        QPainter painter(&screen);
        view.viewport()->render(&painter);
    }
    state.counters["rows"] = around.doc.GetData().GetRowCount();
}
BENCHMARK(BM_OpenEveryByteARow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
