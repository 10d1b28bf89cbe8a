/*
 * Lists the display-group options in a fixed set of rows and enables two of them only when they
 * apply. FillList builds the rows once; later calls only recompute the disabled flags, which the
 * painting delegate reads, and keep the selection. Edits to the width or break mode request a
 * refill, and edits in the display-width-to-character or data-format-to-character id ranges make
 * the host rebuild its rows or update its documents.
 */
#include "analyzer/ui/properties/list_ctrl_display_setting.h"

#include "analyzer/options/option_ids.h"
#include "analyzer/options/options.h"
#include "analyzer/ui/properties/property_list_host.h"

namespace analyzer {

namespace {

constexpr int kLastOption = 45;
// Hint passed to UpdateAllDocuments after an edit in the data-format range.
constexpr int kFormatHint = 3;

}  // namespace

CListCtrlDisplaySetting::CListCtrlDisplaySetting(COptions& options, PropertyListHost& host, QWidget* parent)
    : CListCtrlSetting(options, host, parent)
{
    FillList();
}

void CListCtrlDisplaySetting::FillList()
{
    const int selected = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    // The row width is the option's only while the width is fixed; the
    // break character counts only when rows break at a character.
    Options().SetDisabled(OPTION_NUMBER_OF_BYTES_ROW, Options().GetValue(OPTION_DISPLAY_WIDTH) == 0);
    const int breakMode = Options().GetValue(OPTION_BREAK);
    Options().SetDisabled(OPTION_CHARACTER, breakMode != 1 && breakMode != 2);
    // Existing rows are kept, so the saved selection index stays valid.
    if (RowCount() == 0) {
        int row = 0;
        for (int id = 0; id <= kLastOption; ++id)
            if (Options().GetGroup(id) == GROUP_DISPLAY)
                InsertRow(row++, id, Options().GetCaption(id), ValueTextOf(id));
    }
    if (selected >= 0)
        SelectRow(selected);
    viewport()->update();
}

void CListCtrlDisplaySetting::OnEndEdit(const EndEdit& edit)
{
    // A rejected or cancelled edit stored nothing, so nothing needs refreshing.
    if (!ApplyEdit(edit))
        return;
    const int id = OptionIdOfRow(edit.row);
    if (id == OPTION_DISPLAY_WIDTH || id == OPTION_BREAK)
        RequestRefill();
    if (id >= OPTION_DISPLAY_WIDTH && id <= OPTION_CHARACTER)
        Host().RebuildAllRows();
    if (id >= OPTION_DATA_FORMAT && id <= OPTION_CHARACTER)
        Host().UpdateAllDocuments(kFormatHint);
}

}  // namespace analyzer
