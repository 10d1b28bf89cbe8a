// A capture file from anywhere, opened as the analyzer opens one, then
// edited as the data views edit it. A file that loads whole is saved and
// opened again, and must give the same bytes, attributes and times, and stay
// timed or untimed as it was. Each edit changes the bytes as it says, and
// leaves the rows exactly as breaking the whole store again would.
//
// Input: the file, then an edit script of n bytes, then n (one byte). Each
// edit takes 5 bytes: what (bits 0-1: insert, insert with attributes, set a
// byte, delete; bits 2-5: how many, less one for the inserts), the position
// (16 bits, little-endian, taken modulo a little more than the store's
// count so that a position just past the end is tried too), a byte and an
// attribute.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analyzer/document/trz_doc.h"
#include "analyzer/plugins/decoder_progress.h"
#include "fuzz_folder.h"
#include "store_rows_check.h"
#include "platform/mfc/scripted_dialogs.h"

namespace {

// Small enough that longer inputs reach the full-document path.
constexpr std::int32_t kMaxDocumentSize = 3000;
constexpr std::size_t kEditSize = 5;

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

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_capture_file: %s\n", what);
    std::abort();
}

std::vector<Record> Records(const analyzer::CCommData& store)
{
    std::vector<Record> records;
    for (std::int32_t i = 0; i < store.GetCount(); ++i) {
        Record r{};
        store.GetByte(i, r.byte, r.attribute);
        store.GetTime(i, r.time);
        records.push_back(r);
    }
    return records;
}

// Saved and opened again, the document gives back what it holds.
void CheckSavedAgain(analyzer::CTrzDoc& doc, const FuzzStoreOptions& options,
                     const analyzer::DocumentFlags& flags, trz::plugins::Progress& progress)
{
    const std::vector<Record> held = Records(doc.GetData());
    // An unmarked file whose first record is 0xFF 0xFF reads as a marked one:
    // the layout cannot tell them apart, so saving such a store is not
    // expected to read back the same.
    if (!doc.GetData().HasTimes() && !held.empty() && held[0].byte == 0xFF && held[0].attribute == 0xFF)
        return;
    const std::string again = fuzz_support::FuzzFolder("fuzz_capture_file") + "/again.hex";
    if (!doc.SaveCaptureFile(again))
        Fail("a loaded capture cannot be saved");
    analyzer::CTrzDoc reopened(options, flags, progress);
    if (!reopened.LoadCaptureFile(again) || Records(reopened.GetData()) != held ||
        reopened.GetData().HasTimes() != doc.GetData().HasTimes())
        Fail("a saved capture does not read back the same");
}

void CheckRows(const analyzer::CCommData& store, const FuzzStoreOptions& options)
{
    if (const char* differs = fuzz_support::RowsDifferFromRebuild(store, options))
        Fail(differs);
}

// One edit on the store and on the model of its records; true when the
// store took it.
bool Edit(analyzer::CCommData& store, std::vector<Record>& model, const std::uint8_t* edit)
{
    const int what = edit[0] & 3;
    const int many = (edit[0] >> 2) & 15;
    const std::int32_t count = store.GetCount();
    const std::int32_t position = (edit[1] | edit[2] << 8) % (count + 2);
    const std::uint8_t byte = edit[3];
    const analyzer::DataAttr attribute = edit[4];
    const bool inside = position <= count;
    switch (what) {
    case 0:
    case 1: {
        const std::int32_t n = many + 1;
        const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n), byte);
        std::vector<analyzer::DataAttr> attributes;
        for (std::int32_t i = 0; i < n; ++i)
            attributes.push_back(what == 0 ? attribute : static_cast<analyzer::DataAttr>(attribute ^ (i & 1 ? 3 : 0)));
        const bool taken = what == 0 ? store.InsertBytes(position, bytes.data(), attribute, n)
                                     : store.InsertBytesWithAttrs(position, bytes.data(), attributes.data(), n);
        if (taken != inside)
            Fail(inside ? "an insert inside the store was refused" : "an insert past the end was taken");
        if (taken) {
            std::vector<Record> added;
            for (std::int32_t i = 0; i < n; ++i)
                added.push_back({byte, attributes[static_cast<std::size_t>(i)], 0});
            model.insert(model.begin() + position, added.begin(), added.end());
        }
        return taken;
    }
    case 2: {
        const bool taken = store.SetByte(position, byte);
        if (taken != (position < count))
            Fail("setting a byte was taken or refused the wrong way");
        if (taken)
            model[static_cast<std::size_t>(position)].byte = byte;
        return taken;
    }
    default: {
        const bool taken = store.DeleteBytes(position, many);
        if (taken != (position + many <= count))
            Fail("a delete was taken or refused the wrong way");
        if (taken)
            model.erase(model.begin() + position, model.begin() + position + many);
        return taken;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The edit script and its length at the end; what is left is the file.
    std::size_t scriptSize = 0;
    if (size > 0) {
        scriptSize = std::min<std::size_t>(data[size - 1], size - 1);
        --size;
    }
    const std::uint8_t* script = data + size - scriptSize;
    size -= scriptSize;

    const std::string path = fuzz_support::WriteFuzzFile("fuzz_capture_file", "in.hex", data, size);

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
    CheckSavedAgain(doc, options, flags, progress);
    CheckRows(doc.GetData(), options);

    std::vector<Record> model = Records(doc.GetData());
    bool edited = false;
    for (std::size_t at = 0; at + kEditSize <= scriptSize; at += kEditSize) {
        if (!Edit(doc.GetData(), model, script + at))
            continue;
        edited = true;
        if (Records(doc.GetData()) != model)
            Fail("an edit changed other bytes than it said");
        CheckRows(doc.GetData(), options);
    }
    if (edited)
        CheckSavedAgain(doc, options, flags, progress);
    return 0;
}
