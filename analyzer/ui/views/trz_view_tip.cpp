// The data view's byte tool tips.
#include "analyzer/ui/views/byte_tip.h"
#include "analyzer/ui/views/trz_view.h"

namespace analyzer {

void CTrzView::UpdateByteTip(std::int64_t x, std::int64_t y)
{
    const CCommData& store = GetData();
    const std::optional<ByteCell> cell = HitTestByte(Shared().DataFormat(), bytesPerRow_, Cells(), x, y);
    std::uint8_t byte = 0;
    DataAttr attribute = 0;
    std::int32_t index = -1;
    const bool onByte = cell && cell->row <= INT32_MAX && cell->column <= INT32_MAX &&
                        store.GetByteInRow(static_cast<std::int32_t>(cell->row),
                                           static_cast<std::int32_t>(cell->column), byte, attribute) &&
                        RowColToIndex(static_cast<std::int32_t>(cell->row), static_cast<std::int32_t>(cell->column),
                                      index);
    if (!onByte) {
        if (!tipText_.isEmpty())
            tip_.Hide();
        tipText_.clear();
        Shared().lastTipByte = -1;
        return;
    }
    // A move after typing brings the tips back.
    tip_.Activate(true);
    if (index == Shared().lastTipByte && !tipText_.isEmpty())
        return;
    const int addressFormat = Shared().HexadecimalAddresses() ? 0 : 1;
    tipText_ = QString::fromStdString(analyzer::ByteTipText(store, index, addressFormat));
    tip_.SetFont(Shared().Font().Font());
    Shared().lastTipByte = index;
    // The tip comes up after the pointer rests (the style's delay) and
    // stays while it rests; one already up follows to the new byte.
    if (tip_.IsVisible()) {
        const QPoint client(static_cast<int>(x - ScrollX()), static_cast<int>(y - ScrollY()));
        tip_.ShowText(viewport()->mapToGlobal(client), tipText_);
    }
}

}  // namespace analyzer
