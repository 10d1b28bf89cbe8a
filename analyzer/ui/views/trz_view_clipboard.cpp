// CTrzView: copy, cut and paste through the system clipboard, and dragging
// the selection out, both with the private hex-data format beside text.
#include "analyzer/ui/views/trz_view.h"

#include "platform/text/cp1252.h"

#include "analyzer/common/hex_data_block.h"
#include "analyzer/common/string_table.h"
#include "analyzer/common/text_functions.h"
#include "analyzer/ui/views/clipboard_formats.h"
#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/wait_cursor.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QPointer>

#include <new>

namespace analyzer {
namespace {

// Resource index of the message that MimeDataFor shows whenever BuildClipboardData returns false.
constexpr int kStrOutOfMemory = 127;

}  // namespace

// Reads the range's bytes and attributes from the store, then builds the private block and the
// text form; it returns false if the store rejects the range or an allocation throws.
bool CTrzView::BuildClipboardData(std::int32_t first, std::int32_t count, std::string& hexData, std::string& text,
                                  bool hexadecimal) const
{
    try {
        // A negative count gives empty buffers rather than a huge allocation.
        std::string bytes(static_cast<std::size_t>(std::max(count, 0)), '\0');
        std::string attributes(bytes.size(), '\0');
        auto* data = reinterpret_cast<std::uint8_t*>(bytes.data());
        auto* attrs = reinterpret_cast<DataAttr*>(attributes.data());
        if (!GetData().CopyDataAndAttrs(first, data, attrs, count))
            return false;
        hexData = BuildHexDataBlock(data, attrs, count);
        text = BytesToClipboardText(data, count, hexadecimal);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::unique_ptr<QMimeData> CTrzView::MimeDataFor(std::int32_t first, std::int32_t count, bool hexadecimal) const
{
    std::string hexData;
    std::string text;
    // Every failure, a rejected range included, is reported to the user as lack of memory.
    if (!BuildClipboardData(first, count, hexData, text, hexadecimal)) {
        platform::mfc::AfxMessageBox(LoadResString(kStrOutOfMemory));
        return nullptr;
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setData(clipboard::kHexData, QByteArray(hexData.data(), static_cast<qsizetype>(hexData.size())));
    // Bytes travel as the characters the views show them as (Windows-1252),
    // so that other programs see the same text and every byte comes back.
    mime->setText(QString::fromStdString(platform::text::Cp1252ToUtf8(text)));
    return mime;
}

void CTrzView::CopySelection()
{
    const platform::mfc::CWaitCursor wait;
    const std::int32_t count = GetData().GetCount();
    // An empty store copies nothing and leaves the clipboard as it was.
    if (count == 0)
        return;
    std::int32_t first = 0;
    std::int32_t end = 0;
    GetSelection(first, end);
    // With no selection the whole store is copied, e.g. 40 bytes with the caret at 12 copy bytes 0
    // to 40.
    if (first == end) {
        first = 0;
        end = count;
    }
    // Flags are refreshed first so that CaretOnGlyphs answers for the current layout; the caret in
    // the glyph column copies characters, elsewhere hex text.
    RefreshDisplayFlags();
    const bool hexadecimal = !CaretOnGlyphs();
    std::unique_ptr<QMimeData> mime = MimeDataFor(first, end - first, hexadecimal);
    if (mime)
        QGuiApplication::clipboard()->setMimeData(mime.release());
}

void CTrzView::CutSelection()
{
    if (!EditAllowed())
        return;
    // The copy runs first, while the selection still exists to be read.
    CopySelection();
    DeleteSelection();
}

bool CTrzView::InsertMimeData(const QMimeData& mime, bool withAttributes)
{
    // The private format is preferred over text, so attributes survive a copy and paste within the
    // program.
    if (mime.hasFormat(clipboard::kHexData)) {
        const QByteArray block = mime.data(clipboard::kHexData);
        HexDataView view;
        if (!ReadHexDataBlock(block.constData(), static_cast<std::size_t>(block.size()), view))
            return false;
        // A block without its attributes gives sent bytes, as text does.
        const DataAttr* attributes = withAttributes ? view.attributes : nullptr;
        return InsertAtCaret(view.data, attributes, ATTR_SENT, view.count);
    }
    if (!mime.hasText())
        return false;
    std::string text = platform::text::Utf8ToCp1252(mime.text().toStdString());
    // Text stops at its first NUL, e.g. "41\0 42" keeps only "41".
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    // The remaining text goes through HexTextToBytes, and every inserted byte is marked as sent.
    HexTextToBytes(text);
    return InsertAtCaret(reinterpret_cast<const std::uint8_t*>(text.data()), nullptr, ATTR_SENT,
                         static_cast<std::int32_t>(text.size()));
}

void CTrzView::PasteAtCaret()
{
    if (!EditAllowed())
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return;
    // Attributes from the block are kept only outside free editing.
    InsertMimeData(*mime, !FreeEditing());
}

void CTrzView::StartDrag(QPoint)
{
    std::int32_t first = 0;
    std::int32_t end = 0;
    GetSelection(first, end);
    // Unlike copying, an empty selection starts no drag.
    if (first == end)
        return;
    RefreshDisplayFlags();
    const bool hexadecimal = !CaretOnGlyphs();
    std::unique_ptr<QMimeData> mime = MimeDataFor(first, end - first, hexadecimal);
    if (!mime)
        return;
    // The drag is parented to the view, and it takes the released data.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime.release());
    dragActive_ = true;
    // The source offers a copy only and never deletes its bytes. The drag
    // runs its own event loop, in which the view may close.
    const QPointer<QAbstractScrollArea> alive(this);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    // dragActive_ is cleared only if the view still exists once exec returns.
    if (alive)
        dragActive_ = false;
}

}  // namespace analyzer
