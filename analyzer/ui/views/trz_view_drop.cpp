// What a data view does with a drop: the caret follows a drag over it, and
// the dropped bytes go in at the caret.
#include "analyzer/common/text_functions.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/ui/views/clipboard_formats.h"
#include "analyzer/ui/views/trz_view.h"


#include <limits>
#include <string>

namespace analyzer {

bool CTrzView::DragOverPosition(QPoint point)
{
    if (!HasData())
        return false;
    setFocus(Qt::OtherFocusReason);
    Position position;
    bool half = false;
    // An empty store has one place only, its start.
    if (!HitTest(point, position, half))
        position = Position{};
    const QRect before = CaretRect();
    caret_ = position;
    PlaceCaret(false, false, false);
    UpdateCaretRect(before);
    return true;
}

bool CTrzView::DropData(const std::uint8_t* data, std::size_t length, QPoint, const QString& format)
{
    if (!HasData() || length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    std::string bytes(reinterpret_cast<const char*>(data), length);
    if (format != clipboard::kHexData)
        HexTextToBytes(bytes);
    CCommData& store = GetData();
    std::int32_t index = 0;
    if (!RowColToIndex(caret_.row, caret_.column, index))
        index = 0;
    const auto count = static_cast<std::int32_t>(bytes.size());
    if (count == 0 ||
        !store.InsertBytes(index, reinterpret_cast<const std::uint8_t*>(bytes.data()), ATTR_SENT, count))
        return false;
    // The capture is changed: closing it asks to save.
    if (CTrzDoc* document = GetDocument())
        document->SetModifiedFlag();
    store.FindRow(index + count, caret_.row, caret_.column);
    anchor_ = activeEnd_ = previousEnd_ = caret_;
    UpdateScrollSizes();
    PlaceCaret(true, true, false);
    viewport()->update();
    return true;
}

}  // namespace analyzer
