// CTrzView: searching the store for the pattern of the application's Find
// dialog.
#include "analyzer/ui/views/trz_view.h"

#include "analyzer/common/string_table.h"
#include "analyzer/ui/dialogs/find_dialog.h"
#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/wait_cursor.h"

#include <QPointer>

namespace analyzer {
namespace {

constexpr int kStrCannotFind = 230;

}  // namespace

// Opens the Find dialog with the selected bytes as its pattern (an empty pattern when nothing is
// selected) and with the text format of the half the caret is on, then searches in the direction
// the dialog returns. Nothing happens without a dialog or when it is cancelled.
void CTrzView::FindWithDialog()
{
    CFind* find = shared_.FindDialog();
    if (!find)
        return;
    std::int32_t first = 0;
    std::int32_t end = 0;
    GetSelection(first, end);
    // A buffer of exactly the selection's length, filled by CopyData.
    std::string selected(static_cast<std::size_t>(end - first), '\0');
    GetData().CopyData(first, reinterpret_cast<std::uint8_t*>(selected.data()), end - first);
    find->SetPatternBytes(selected);
    RefreshDisplayFlags();
    find->SetAsciiFormat(CaretOnGlyphs());
    // The dialog runs its own event loop, in which the view may close.
    const QPointer<QAbstractScrollArea> alive(this);
    // alive turns null once the view has been destroyed during the dialog.
    if (find->DoModal() != platform::mfc::IDOK || !alive)
        return;
    FindPattern(find->IsDirectionDown());
}

void CTrzView::FindNext()
{
    FindPattern(true);
}

void CTrzView::FindPrevious()
{
    FindPattern(false);
}

// Searches from the caret for the dialog's pattern and selects the first match, from its start up
// to the caret at its end. An empty store or pattern returns false with no message; a failed
// search shows the not-found message.
bool CTrzView::FindPattern(bool downwards)
{
    const CFind* find = shared_.FindDialog();
    if (!find)
        return false;
    const std::string& pattern = find->GetPatternBytes();
    const auto length = static_cast<std::int32_t>(pattern.size());
    const CCommData& data = GetData();
    if (data.GetCount() == 0 || length == 0)
        return false;
    {
        // Restored before the not-found message shows.
        const platform::mfc::CWaitCursor wait;
        const std::int32_t caret = CaretIndex();
        // Upwards the search starts far enough before the caret to skip a match that ends there: a
        // 2-byte match selected at 5 to 7 leaves the caret at 7, so the next search upwards starts
        // at 4.
        const std::int32_t firstCandidate = downwards ? caret : caret - length - 1;
        const std::int32_t found = data.Search(reinterpret_cast<const std::uint8_t*>(pattern.data()), length,
                                               firstCandidate, downwards, find->GetDataDirection());
        if (found >= 0) {
            EndHalfTypedByte();
            data.FindRow(found, anchor_.row, anchor_.column);
            // rowEnd keeps a match that ends a row selected up to that row's end.
            SetCaretIndex(found + length, true);
            activeEnd_ = previousEnd_ = caret_;
            shared_.selectionShown = true;
            RefreshDisplayFlags();
            // In the hex-and-ASCII format the caret moves to the half the pattern was given in.
            if (format_ == FORMAT_HEX_ASCII)
                caretHalf_ = find->IsAsciiFormat();
            viewport()->update();
            PlaceCaret(true, true, false);
            return true;
        }
    }
    platform::mfc::AfxMessageBox(LoadResString(kStrCannotFind) + "\"" + find->GetText() + "\"",
                                 platform::mfc::MB_ICONWARNING);
    return false;
}

}  // namespace analyzer
