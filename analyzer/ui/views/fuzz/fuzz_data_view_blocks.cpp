// What another program offers a capture view, pasted and dropped as the
// user does: the private hex-data block, text, or both. A valid block goes
// in at the caret, with its attributes when pasted and as sent bytes when
// dropped; a malformed one is refused whole, also when text comes with it;
// text alone goes in as sent bytes. Nothing else of the capture changes,
// the caret ends behind what went in, and the rows are those of breaking the
// whole capture again.
//
// Input: one byte of flags (bit 0: a hex-data block, bit 1: text; bits 2-3:
// the break rule; bits 4-7: the caret's byte), one byte that splits the
// rest between the block and the text when both are offered, then the rest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "analyzer/common/hex_data_block.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/plugins/decoder_progress.h"
#include "analyzer/ui/views/clipboard_formats.h"
#include "analyzer/ui/views/data_view_host.h"
#include "analyzer/ui/views/trz_rec_view.h"
#include "platform/mfc/scripted_dialogs.h"
#include "platform/mfc/timers.h"
#include "store_rows_check.h"

using namespace analyzer;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_data_view_blocks: %s\n", what);
    std::abort();
}

struct FuzzStoreOptions final : StoreOptions {
    RowRules rules{8, BREAK_NO, 13};
    RowRules GetRowRules() const override { return rules; }
    std::int32_t GetMaxDocumentSize() const override { return 0; }
};

// The program around the view: editing allowed, no terminal.
struct EditingHost final : DataViewHost {
    void RouteCommand(unsigned) override {}
    platform::mfc::CCmdUI UpdateCommand(unsigned id) override { return platform::mfc::CCmdUI(id); }
    void BuildChecksumMenu(QMenu&) override {}
    bool OffersRelativeTimeZero() const override { return false; }
    DocumentFlags Flags() const override
    {
        DocumentFlags flags;
        flags.editAllowed = true;
        flags.deleteAllowed = true;
        return flags;
    }
    bool TerminalMode() const override { return false; }
    CaptureEngine::TypedEcho SendTypedByte(std::uint8_t) override { return CaptureEngine::TypedEcho::NotSent; }
};

struct Surroundings {
    SharedAppState app;
    COptions options{OptionsEnvironment{}};
    AppColours colours;
    FuzzStoreOptions storeOptions;
    DataViewShared shared{options, app, colours, storeOptions};
    EditingHost host;
    trz::plugins::NoProgress progress;
    DocumentFlags flags = host.Flags();
    CTrzDoc doc{storeOptions, flags, progress};
    platform::mfc::ManualTimers timers;
    std::unique_ptr<CTrzRecView> view;

    Surroundings()
    {
        shared.host = &host;
        view = std::make_unique<CTrzRecView>(nullptr, doc, shared, &timers);
        view->resize(700, 400);
        view->show();
        QApplication::processEvents();
    }
};

struct Content {
    std::string bytes;
    std::vector<DataAttr> attributes;
};

Content Held(const CCommData& store)
{
    Content content;
    content.bytes.resize(static_cast<std::size_t>(store.GetCount()));
    content.attributes.resize(content.bytes.size());
    store.CopyDataAndAttrs(0, reinterpret_cast<std::uint8_t*>(content.bytes.data()), content.attributes.data(),
                           store.GetCount());
    return content;
}

// What went in at index, judged against what was there before: the bytes
// around it are kept, and the caret stands behind it. With a block, exactly
// its bytes (with its attributes when kept); with text, any bytes, all sent.
void CheckInserted(const CTrzView& view, const Content& before, std::int32_t index, const HexDataView* block,
                   bool keepAttributes, bool textTaken, const FuzzStoreOptions& options)
{
    const Content after = Held(view.GetData());
    const std::size_t at = static_cast<std::size_t>(index);
    const std::size_t added = after.bytes.size() - before.bytes.size();
    if (after.bytes.size() < before.bytes.size() || after.bytes.compare(0, at, before.bytes, 0, at) != 0 ||
        after.bytes.compare(at + added, std::string::npos, before.bytes, at) != 0 ||
        !std::equal(before.attributes.begin(), before.attributes.begin() + index, after.attributes.begin()) ||
        !std::equal(before.attributes.begin() + index, before.attributes.end(),
                    after.attributes.begin() + index + static_cast<std::ptrdiff_t>(added)))
        Fail("the bytes around the caret changed");
    if (block) {
        if (added != static_cast<std::size_t>(block->count) ||
            after.bytes.compare(at, added, reinterpret_cast<const char*>(block->data), added) != 0)
            Fail("a valid block did not go in as it is");
        for (std::size_t i = 0; i < added; ++i) {
            const DataAttr expected = keepAttributes && block->attributes ? block->attributes[i] : ATTR_SENT;
            if (after.attributes[at + i] != expected)
                Fail("a block's bytes went in with other attributes than they should");
        }
    } else if (!textTaken && added) {
        Fail("something went in although nothing valid was offered");
    } else {
        for (std::size_t i = 0; i < added; ++i)
            if (after.attributes[at + i] != ATTR_SENT)
                Fail("text went in as other than sent bytes");
    }
    if (view.CaretIndex() != index + static_cast<std::int32_t>(added))
        Fail("the caret is not behind what went in");
    if (const char* differs = fuzz_support::RowsDifferFromRebuild(view.GetData(), options))
        Fail(differs);
}

std::unique_ptr<QMimeData> Offer(const std::string& block, const std::string& text, bool hexData, bool textToo)
{
    auto mime = std::make_unique<QMimeData>();
    if (hexData)
        mime->setData(clipboard::kHexData, QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    if (textToo)
        mime->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return mime;
}

}  // namespace

// Leaks inside system libraries the target does not own, as for the tests
// (cmake/lsan.supp).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: at exit Qt's own globals may already be gone.
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Surroundings& s = *new Surroundings;
    if (size < 2)
        return 0;
    const bool hexData = data[0] & 1;
    const bool textToo = data[0] & 2;
    const int breakMode = (data[0] >> 2) & 3;
    const std::int32_t caret = data[0] >> 4;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t split = hexData && textToo ? std::min<std::size_t>(data[1], rest.size()) : rest.size();
    const std::string block = hexData ? rest.substr(0, split) : std::string();
    const std::string text = hexData ? rest.substr(split) : rest;

    platform::mfc::ScriptedDialogs dialogs;
    // Twelve bytes in both directions, a carriage return among them.
    CCommData& store = s.doc.GetData();
    store.RemoveAll();
    s.storeOptions.rules.breakMode = breakMode;
    static const DataAttr directions[] = {0, 0, 1, 1, 1, 0, ATTR_NEW_ROW, 1, 0, 0, 1, 1};
    for (int i = 0; i < 12; ++i) {
        const std::uint8_t byte = i == 5 ? 13 : static_cast<std::uint8_t>('a' + i);
        s.doc.AddData(&byte, directions[i], 0, 0, 1);
    }
    store.RebuildRows();
    s.view->OnUpdate(nullptr, CTrzDoc::HINT_NEW_DATA);
    CTrzView::Position position;
    store.FindRow(std::min(caret, store.GetCount()), position.row, position.column);
    s.view->MoveCaret(position, false);

    HexDataView valid;
    const bool blockValid = hexData && ReadHexDataBlock(block.data(), block.size(), valid);
    const bool textTaken = !hexData && textToo;

    // Pasted: a capture view keeps the block's attributes.
    Content before = Held(store);
    std::int32_t index = s.view->CaretIndex();
    QGuiApplication::clipboard()->setMimeData(Offer(block, text, hexData, textToo).release());
    s.view->PasteAtCaret();
    CheckInserted(*s.view, before, index, blockValid ? &valid : nullptr, true, textTaken, s.storeOptions);

    // Dropped where the caret stands: as sent bytes.
    before = Held(store);
    const std::unique_ptr<QMimeData> offered = Offer(block, text, hexData, textToo);
    const QPoint point(5, 5);
    const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, possible, offered.get(), Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(s.view->viewport(), &enter);
    QDragMoveEvent move(point, possible, offered.get(), Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(s.view->viewport(), &move);
    index = s.view->CaretIndex();
    QDropEvent drop(point, possible, offered.get(), Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(s.view->viewport(), &drop);
    CheckInserted(*s.view, before, index, blockValid ? &valid : nullptr, false, textTaken, s.storeOptions);
    return 0;
}
