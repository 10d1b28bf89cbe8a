// Exporting a 10 MB capture as RTF and as text, beside xxd dumping the same
// bytes as hexadecimal and text to a file, and beside the bare whole-file
// replacement of an output as large as the RTF's. The capture alternates
// sent requests of 8 bytes and received replies of up to 255 bytes with
// information lines between them, so the RTF changes colour on every row.
#include "analyzer/document/trz_doc.h"
#include "platform/files/replace_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using namespace analyzer;

namespace {

constexpr std::int32_t kCaptureBytes = 10 << 20;

struct BenchOptions : StoreOptions {
    RowRules GetRowRules() const override { return {16, BREAK_DIRECTION_CHANGE, 13}; }
    std::int32_t GetMaxDocumentSize() const override { return 0x7FFFFFFF; }
};

struct Capture {
    Capture()
    {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> reply(5, 255);
        std::vector<std::uint8_t> block(256);
        while (doc.GetData().GetCount() < kCaptureBytes) {
            for (auto& b : block)
                b = static_cast<std::uint8_t>(random());
            doc.AddData(block.data(), ATTR_SENT, 0, 0, 8);
            doc.AddData(block.data(), 0, 0, 0, reply(random));
            doc.AddData(reinterpret_cast<const std::uint8_t*>("poll"), ATTR_INFO, 0, 0, 4);
        }
        // The raw bytes for the peer tool.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(doc.GetData().GetCount()));
        doc.GetData().CopyData(0, bytes.data(), static_cast<std::int32_t>(bytes.size()));
        std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    }
    ~Capture() { std::filesystem::remove_all(folder); }

    BenchOptions options;
    DocumentFlags flags;
    trz::plugins::NoProgress progress;
    CTrzDoc doc{options, flags, progress};
    std::string folder = [] {
        std::string pattern = std::filesystem::temp_directory_path() / "export_benchmark.XXXXXX";
        return std::string(::mkdtemp(pattern.data()));
    }();
    std::string raw = folder + "/capture.bin";
};

Capture& TheCapture()
{
    static Capture capture;
    return capture;
}

void Report(benchmark::State& state, const std::string& written)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * TheCapture().doc.GetData().GetCount());
    state.counters["output_MB"] = static_cast<double>(std::filesystem::file_size(written)) / (1 << 20);
}

void BM_ExportRtf(benchmark::State& state)
{
    Capture& c = TheCapture();
    const std::string out = c.folder + "/out.rtf";
    for (auto _ : state)
        if (!c.doc.ExportRtf(out, {2, 0, 16}, RtfFont{RtfFont::Family::Modern, "DejaVu Sans Mono", 10},
                             {0xFF0000, 0x0000FF, 0}))
            state.SkipWithError("export failed");
    Report(state, out);
}
BENCHMARK(BM_ExportRtf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportText(benchmark::State& state)
{
    Capture& c = TheCapture();
    const std::string out = c.folder + "/out.txt";
    for (auto _ : state)
        if (!c.doc.ExportText(out, {2, 0, 16}, {"TRZ", "Version 1.00 Build 0", "Hex and ASCII"}))
            state.SkipWithError("export failed");
    Report(state, out);
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: xxd's hexadecimal and text dump, 16 bytes a line, to a file.
void BM_XxdDump(benchmark::State& state)
{
    Capture& c = TheCapture();
    const std::string out = c.folder + "/out.xxd";
    if (std::system("command -v xxd >/dev/null") != 0) {
        state.SkipWithError("xxd is not installed");
        return;
    }
    for (auto _ : state)
        if (std::system(("xxd -c 16 '" + c.raw + "' > '" + out + "'").c_str()) != 0)
            state.SkipWithError("xxd failed");
    Report(state, out);
}
BENCHMARK(BM_XxdDump)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the writing: an output as large as the RTF export's, replaced whole.
void BM_ReplaceRtfSizedFile(benchmark::State& state)
{
    Capture& c = TheCapture();
    const std::string rtf = c.folder + "/out.rtf";
    if (!std::filesystem::exists(rtf))
        c.doc.ExportRtf(rtf, {2, 0, 16}, RtfFont{}, {0, 0, 0});
    const std::string bytes(std::filesystem::file_size(rtf), 'x');
    const std::string out = c.folder + "/plain.out";
    for (auto _ : state)
        if (!platform::files::ReplaceFile(out, bytes).ok())
            state.SkipWithError("write failed");
    Report(state, out);
}
BENCHMARK(BM_ReplaceRtfSizedFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
