// The focused data view and the frame's byte copy to the clipboard.
#include "analyzer/ui/frame/main_frame.h"
#include "analyzer/ui/views/clipboard_formats.h"
#include "analyzer/ui/views/trz_view.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <cstdint>

namespace analyzer {

// Walks from the widget holding focus up through its parents and stops at the frame itself; the
// first one that is a CTrzView is returned, so focus on a view's child still finds the view, and
// no focus or no view on the way gives nullptr.
CTrzView* CMainFrame::FocusedDataView() const
{
    for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
        if (auto* view = dynamic_cast<CTrzView*>(w))
            return view;
    return nullptr;
}

void CMainFrame::CopyBytesToClipboard(const std::uint8_t* bytes, std::size_t count)
{
    // An empty range or one longer than a 32-bit count leaves the clipboard as it was.
    if (count == 0 || count > UINT32_MAX)
        return;
    QByteArray block;
    block.reserve(static_cast<qsizetype>(count + 4));
    // Four-byte little-endian length prefix: 300 bytes (0x12C) give 2C 01 00 00 ahead of the data.
    const auto n = static_cast<std::uint32_t>(count);
    for (int shift = 0; shift < 32; shift += 8)
        block.append(static_cast<char>((n >> shift) & 0xFF));
    block.append(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QByteArray text;
    text.reserve(static_cast<qsizetype>(3 * count + 1));
    for (std::size_t i = 0; i < count; ++i) {
        // Each byte becomes two uppercase hex digits and a space, so 0xA5 gives "A5 ".
        const char pair[3] = {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 0x0F], ' '};
        text.append(pair, 3);
    }
    text.append('\n');
    auto* data = new QMimeData;
    data->setData(clipboard::kHexData, block);
    data->setText(QString::fromLatin1(text));
    // The clipboard takes ownership of the mime data, which carries the length-prefixed block and
    // the hex text.
    QApplication::clipboard()->setMimeData(data);
}

}  // namespace analyzer
