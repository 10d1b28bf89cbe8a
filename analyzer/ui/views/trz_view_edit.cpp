// CTrzView: typing, deleting, selecting all, the relative time zero, and
// the edit commands the main frame routes to the focused data view.
#include "analyzer/ui/views/trz_view.h"

#include "analyzer/common/resource_ids.h"
#include "analyzer/common/text_functions.h"
#include "analyzer/document/trz_doc.h"
#include "analyzer/options/option_ids.h"

namespace analyzer {

// Shared rule of the three edit checks: nothing is allowed without data, everything is allowed
// with free editing, and otherwise the document's flags decide, with a missing document allowing
// nothing. The delete flag counts only when orDelete is true, so with only that flag set
// TypingAllowed and DeleteAllowed pass but EditAllowed fails.
bool CTrzView::SettingsAllow(bool orDelete) const
{
    if (!HasData())
        return false;
    if (FreeEditing())
        return true;
    const CTrzDoc* document = GetDocument();
    return document && (document->Flags().editAllowed || (orDelete && document->Flags().deleteAllowed));
}

// Typing also covers the delete keys, so it asks with orDelete; free editing wins over terminal
// mode.
bool CTrzView::TypingAllowed() const
{
    // In terminal mode the keys go to the line instead.
    return SettingsAllow(true) && (FreeEditing() || !IsTerminalMode());
}

bool CTrzView::DeleteAllowed() const
{
    return SettingsAllow(true);
}

// Only the edit flag counts here; this is the rule EnableCut uses.
bool CTrzView::EditAllowed() const
{
    return SettingsAllow(false);
}

// The caret's row and column as a byte offset into the store; if RowColToIndex does not set it, 0
// is returned.
std::int32_t CTrzView::CaretIndex() const
{
    std::int32_t index = 0;
    RowColToIndex(caret_.row, caret_.column, index);
    return index;
}

// Maps a byte offset back to a row and column. With rowEnd, an offset that starts a row is shown
// just after the last byte of the row before: with ten-byte rows, offset 10 plainly gives row 1
// column 0, but with rowEnd FindRow(9) gives row 0 column 9 and the increment makes column 10.
// Offset 0 has no row before it and is left as it is.
void CTrzView::SetCaretIndex(std::int32_t index, bool rowEnd)
{
    const CCommData& data = GetData();
    Position p;
    data.FindRow(index, p.row, p.column);
    if (rowEnd && index > 0 && p.column == 0) {
        data.FindRow(index - 1, p.row, p.column);
        ++p.column;
    }
    caret_ = p;
}

// Drops any selection: the anchor, the active end and the previous end all move onto the caret,
// and the shared state stops showing a selection.
void CTrzView::CollapseSelection()
{
    anchor_ = activeEnd_ = previousEnd_ = caret_;
    shared_.selectionShown = false;
}

// What every edit ends with: the document has changed, the rows and the
// scroll range follow, the view shows the new bytes.
void CTrzView::AfterEdit()
{
    if (CTrzDoc* document = GetDocument())
        document->SetModifiedFlag(true);
    seenStore_ = nullptr;
    // The row count may have changed with the bytes, so the scroll range is recomputed before the
    // repaint.
    UpdateScrollSizes();
    viewport()->update();
}

// A typed byte goes with the bytes around it: it takes the direction and
// kind of the byte before the caret (of the byte at the caret at the start;
// sent in an empty store), never a mark that belongs to the first byte of a
// block, nor the event mark, which would show the typed value as an event.
DataAttr CTrzView::TypedAttribute(std::int32_t index) const
{
    if (FreeEditing())
        return ATTR_SENT;
    std::uint8_t byte = 0;
    DataAttr attribute = ATTR_SENT;
    const CCommData& data = GetData();
    // The byte before the index, or byte 0 when typing at the start; if there is none, as in an
    // empty store, the typed byte is marked as sent.
    if (!data.GetByte(index > 0 ? index - 1 : 0, byte, attribute))
        return ATTR_SENT;
    // The mask keeps only the bits a following byte may carry, and the event bit is cleared on top
    // of that.
    return attribute & kFollowingByteMask & static_cast<DataAttr>(~ATTR_EVENT);
}

// Returns false when deleting is not allowed or the selection is empty, and the delete keys then
// fall back to one byte; true means the selection is gone and the caret sits where it began. The
// range runs from first up to, but not including, end.
bool CTrzView::DeleteSelection()
{
    if (!DeleteAllowed())
        return false;
    std::int32_t first = 0;
    std::int32_t end = 0;
    GetSelection(first, end);
    if (first == end)
        return false;
    // The caret is placed on the rows as they are after the deletion: rows
    // around the range may have joined.
    GetData().DeleteBytes(first, end - first);
    SetCaretIndex(first, false);
    CollapseSelection();
    PlaceCaret(true, true, false);
    AfterEdit();
    return true;
}

// Inserts count bytes at the caret, with one attribute per byte from attributes when given,
// otherwise the single attribute for all of them. A half-typed byte is finished and the selection
// deleted first, so the new bytes take the selection's place; by the time an insert fails, that
// deletion has already happened.
bool CTrzView::InsertAtCaret(const std::uint8_t* bytes, const DataAttr* attributes, DataAttr attribute,
                             std::int32_t count)
{
    EndHalfTypedByte();
    DeleteSelection();
    CCommData& data = GetData();
    const std::int32_t index = CaretIndex();
    const bool inserted = attributes ? data.InsertBytesWithAttrs(index, bytes, attributes, count)
                                     : data.InsertBytes(index, bytes, attribute, count);
    if (!inserted)
        return false;
    // Caret after the last inserted byte; without rowEnd, an offset that starts a row puts the
    // caret at the start of that row.
    SetCaretIndex(index + count, false);
    CollapseSelection();
    AfterEdit();
    PlaceCaret(true, true, false);
    return true;
}

// Inserts one byte and keeps the caret right after it, with rowEnd, so a byte that ends a row
// leaves the caret at the end of that row rather than at the next row's start. Typing and the
// ASCII table both use it.
bool CTrzView::InsertByteAt(std::int32_t index, std::uint8_t byte, DataAttr attribute)
{
    if (!GetData().InsertBytes(index, &byte, attribute, 1))
        return false;
    SetCaretIndex(index + 1, true);
    PlaceCaret(true, true, true);
    CollapseSelection();
    AfterEdit();
    return true;
}

// Handles one typed character. On the hex half each hex digit is one nibble: the first inserts a
// new byte holding the digit and starts the nibble timer, the second shifts that byte up and adds
// to it, so typing 4 then 1 gives 0x04, then 0x04 * 16 + 1 = 0x41. On the glyph half, characters
// 0x20 to 0xFF go in as one byte each. Returns false for anything it does not take.
bool CTrzView::CharTyped(int character)
{
    if (!TypingAllowed())
        return false;
    RefreshDisplayFlags();
    const bool asciiHalf = CaretOnGlyphs();
    CCommData& data = GetData();
    if (!asciiHalf) {
        const int digit = HexDigitValue(character);
        if (digit < 0)
            return false;
        DeleteSelection();
        // A running nibble timer is stopped on every digit and started again only after a first
        // nibble.
        timers_.KillTimer(kNibbleTimer);
        const std::int32_t index = CaretIndex();
        if (nibbleComplete_) {
            if (InsertByteAt(index, static_cast<std::uint8_t>(digit), TypedAttribute(index))) {
                timers_.SetTimer(kNibbleTimer, kNibblePeriod);
                nibbleComplete_ = false;
            }
        } else {
            std::uint8_t byte = 0;
            DataAttr attribute = 0;
            // The half-typed byte is the one just before the caret, where the first nibble's
            // insert left it.
            if (data.GetByte(index - 1, byte, attribute)) {
                data.SetByte(index - 1, static_cast<std::uint8_t>((byte * 16 + digit) & 0xFF));
                SetCaretIndex(index, true);
                PlaceCaret(true, true, true);
            }
            AfterEdit();
            // Whether or not a byte was found, the next digit starts a new byte.
            nibbleComplete_ = true;
        }
        CollapseSelection();
        return true;
    }
    // Control characters and values wider than one byte are refused here.
    if (character < 0x20 || character > 0xFF)
        return false;
    // A pending nibble ends before a glyph is inserted, so the next hex digit starts a fresh byte.
    EndHalfTypedByte();
    DeleteSelection();
    const std::int32_t index = CaretIndex();
    InsertByteAt(index, static_cast<std::uint8_t>(character), TypedAttribute(index));
    return true;
}

// Backspace is refused at offset 0. With a selection only the selection goes; otherwise the byte
// before the caret is deleted.
bool CTrzView::DeleteBackward()
{
    if (!TypingAllowed() || CaretIndex() == 0)
        return false;
    EndHalfTypedByte();
    if (!DeleteSelection()) {
        const std::int32_t index = CaretIndex();
        // rowEnd is asked for only when the caret stood at a row start: if the new offset then
        // begins a row, the caret shows at the end of the row before, as it did before.
        const bool atRowStart = caret_.column == 0;
        GetData().DeleteBytes(index - 1, 1);
        SetCaretIndex(index - 1, atRowStart);
        PlaceCaret(true, true, false);
        CollapseSelection();
        AfterEdit();
    }
    return true;
}

// Delete key: with a selection only the selection goes; at the end of the store nothing is
// deleted, but the key still counts as handled.
bool CTrzView::DeleteForward()
{
    if (!TypingAllowed())
        return false;
    EndHalfTypedByte();
    if (!DeleteSelection()) {
        const std::int32_t index = CaretIndex();
        if (index >= GetData().GetCount())
            return true;
        // A caret inside a row keeps showing at a row end if the offset now starts the next row; a
        // caret at column 0 stays at a row start.
        const bool inRow = caret_.column > 0;
        GetData().DeleteBytes(index, 1);
        SetCaretIndex(index, inRow);
        PlaceCaret(false, false, false);
        CollapseSelection();
        AfterEdit();
    }
    // A caret on or past the last row sets followEnd_, also when nothing was deleted.
    if (caret_.row >= LastRow())
        followEnd_ = true;
    return true;
}

// Selects from row 0 column 0 to the end of the last row; with an empty store the positions are
// set but no selection is shown.
void CTrzView::SelectAll()
{
    anchor_ = Position{};
    activeEnd_ = Position{LastRow(), RowLength(LastRow())};
    previousEnd_ = activeEnd_;
    shared_.selectionShown = GetData().GetCount() > 0;
    viewport()->update();
}

// Unlike typing, the ASCII table inserts in terminal mode even without the edit flag, and the
// delete flag never counts.
bool CTrzView::AsciiTableInsertAllowed() const
{
    if (FreeEditing())
        return HasData();
    const CTrzDoc* document = GetDocument();
    return HasData() && document && (document->Flags().editAllowed || IsTerminalMode());
}

bool CTrzView::InsertFromAsciiTable(std::uint8_t byte)
{
    if (!AsciiTableInsertAllowed())
        return false;
    EndHalfTypedByte();
    DeleteSelection();
    // The table's byte is always marked as sent and does not take the attribute of its neighbours.
    return InsertByteAt(CaretIndex(), byte, ATTR_SENT);
}

void CTrzView::SetRelTimeZero()
{
    GetData().SetTimeZero(CaretIndex());
}

// Cut needs the edit flag, not just the delete flag, and some bytes; an empty selection still
// leaves it enabled.
bool CTrzView::EnableCut() const
{
    return EditAllowed() && GetData().GetCount() > 0;
}

bool CTrzView::EnableCopy() const
{
    // Copy needs bytes but no edit rights.
    return HasData() && GetData().GetCount() > 0;
}

bool CTrzView::EnablePaste() const
{
    return HasData() && shared_.ClipboardOffersPaste();
}

// Used for select-all and the find commands; it looks only at the byte count.
bool CTrzView::EnableWhenData() const
{
    return GetData().GetCount() > 0;
}

// Set Relative Time Zero is offered only while trqmonOpen is set, the connection type option is 3
// or 4, and the timestamps option is 1.
bool CTrzView::EnableSetRelTimeZero() const
{
    const COptions& options = shared_.Options();
    const int type = options.GetValue(OPTION_TYPE);
    return shared_.App().trqmonOpen && (type == 3 || type == 4) && options.GetValue(OPTION_TIMESTAMPS) == 1;
}

// Each edit command is registered with its handler and with the rule that enables it in menus and
// toolbars.
void CTrzView::RegisterEditCommands()
{
    using platform::mfc::CCmdUI;
    // Turns a const rule of this view into an update handler that enables or disables the command
    // by that rule's result.
    const auto enable = [this](bool (CTrzView::*rule)() const) {
        return [this, rule](CCmdUI& ui) { ui.Enable((this->*rule)()); };
    };
    OnCommand(platform::mfc::ID_EDIT_CUT, [this] { CutSelection(); });
    OnUpdateCommand(platform::mfc::ID_EDIT_CUT, enable(&CTrzView::EnableCut));
    OnCommand(platform::mfc::ID_EDIT_COPY, [this] { CopySelection(); });
    OnUpdateCommand(platform::mfc::ID_EDIT_COPY, enable(&CTrzView::EnableCopy));
    OnCommand(platform::mfc::ID_EDIT_PASTE, [this] { PasteAtCaret(); });
    OnUpdateCommand(platform::mfc::ID_EDIT_PASTE, enable(&CTrzView::EnablePaste));
    OnCommand(ID_EDIT_MARK_ALL, [this] { SelectAll(); });
    OnUpdateCommand(ID_EDIT_MARK_ALL, enable(&CTrzView::EnableWhenData));
    OnCommand(platform::mfc::ID_EDIT_FIND, [this] { FindWithDialog(); });
    OnUpdateCommand(platform::mfc::ID_EDIT_FIND, enable(&CTrzView::EnableWhenData));
    OnCommand(ID_EDIT_FIND_NEXT, [this] { FindNext(); });
    OnUpdateCommand(ID_EDIT_FIND_NEXT, enable(&CTrzView::EnableWhenData));
    OnCommand(ID_EDIT_FIND_PREVIOUS, [this] { FindPrevious(); });
    OnUpdateCommand(ID_EDIT_FIND_PREVIOUS, enable(&CTrzView::EnableWhenData));
    OnCommand(ID_SET_TIME_ZERO, [this] { SetRelTimeZero(); });
    OnUpdateCommand(ID_SET_TIME_ZERO, enable(&CTrzView::EnableSetRelTimeZero));
}

}  // namespace analyzer
