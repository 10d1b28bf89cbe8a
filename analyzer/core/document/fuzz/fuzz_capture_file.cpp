// A capture file from anywhere, opened as the analyzer opens one. A file
// that loads whole is saved and opened again, and must give the same bytes,
// attributes and times, and stay timed or untimed as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analyzer/document/trz_doc.h"
#include "analyzer/plugins/decoder_progress.h"
#include "platform/mfc/scripted_dialogs.h"

namespace {

// Small enough that longer inputs reach the full-document path.
constexpr std::int32_t kMaxDocumentSize = 3000;

struct FuzzStoreOptions final : analyzer::StoreOptions {
    analyzer::RowRules rules;
    analyzer::RowRules GetRowRules() const override { return rules; }
    std::int32_t GetMaxDocumentSize() const override { return kMaxDocumentSize; }
};

struct Record {
    std::uint8_t byte;
    analyzer::DataAttr attribute;
    analyzer::Timestamp time;
    bool operator==(const Record&) const = default;
};

std::vector<Record> Records(const analyzer::CTrzDoc& doc)
{
    std::vector<Record> records;
    for (std::int32_t i = 0; i < doc.GetData().GetCount(); ++i) {
        Record r{};
        doc.GetData().GetByte(i, r.byte, r.attribute);
        doc.GetData().GetTime(i, r.time);
        records.push_back(r);
    }
    return records;
}

const std::string& Folder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_capture_file.XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = Folder() + "/in.hex";
    const std::string again = Folder() + "/again.hex";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }

    platform::mfc::ScriptedDialogs dialogs;
    FuzzStoreOptions options;
    // The row rules follow the input's length, so that every break mode meets
    // every kind of file.
    options.rules = {static_cast<int>(size % 7) * 4, static_cast<int>(size % 5), 13};
    analyzer::DocumentFlags flags;
    trz::plugins::NoProgress progress;

    analyzer::CTrzDoc doc(options, flags, progress);
    if (!doc.LoadCaptureFile(path))
        return 0;
    const std::vector<Record> loaded = Records(doc);
    // An unmarked file whose first record is 0xFF 0xFF reads as a marked one:
    // the layout cannot tell them apart, so saving such a store is not
    // expected to read back the same.
    if (!doc.GetData().HasTimes() && !loaded.empty() && loaded[0].byte == 0xFF && loaded[0].attribute == 0xFF)
        return 0;
    if (!doc.SaveCaptureFile(again))
        std::abort();
    analyzer::CTrzDoc reopened(options, flags, progress);
    if (!reopened.LoadCaptureFile(again) || Records(reopened) != loaded ||
        reopened.GetData().HasTimes() != doc.GetData().HasTimes())
        std::abort();
    return 0;
}
