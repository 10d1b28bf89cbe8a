/*
 * Lists the filter-group options and places a "..." button beside the inline filter row that opens
 * the host's inline filter properties. FillList recomputes whether the inline filter can be edited
 * and whether the button is enabled, builds the rows only once, and repositions the button.
 * Geometry updates and scrolling reposition it again so it stays beside its row. An edit to the
 * inline filter requests a refill.
 */
#include "analyzer/ui/properties/list_ctrl_filter_setting.h"

#include "analyzer/common/string_table.h"
#include "analyzer/options/option_ids.h"
#include "analyzer/options/options.h"
#include "analyzer/ui/properties/property_list_host.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>

namespace analyzer {

namespace {

constexpr int kLastOption = 45;
// Button width in pixels; its height follows the row.
constexpr int kButtonWidth = 24;

}  // namespace

CListCtrlFilterSetting::CListCtrlFilterSetting(COptions& options, PropertyListHost& host, QWidget* parent)
    : CListCtrlSetting(options, host, parent), button_(new QPushButton(QStringLiteral("..."), viewport()))
{
    button_->setObjectName(QStringLiteral("InlineFilterProperties"));
    button_->setFont(QApplication::font());
    // Clicking the button leaves keyboard focus in the list.
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QPushButton::clicked, this, [this] { Host().ShowInlineFilterProperties(); });
    FillList();
}

void CListCtrlFilterSetting::FillList()
{
    const int selected = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    const bool ethernet = Options().GetValue(OPTION_TYPE) == 1;
    // A filter is bound when a connection starts, and never to the TCP/UDP
    // link.
    Options().SetDisabled(OPTION_INLINE_FILTER, Host().IsConnected() || ethernet);
    // Rows are built only on the first fill; later fills keep them along with the saved selection
    // index.
    if (RowCount() == 0) {
        int row = 0;
        for (int id = 0; id <= kLastOption; ++id)
            if (Options().GetGroup(id) == GROUP_FILTER)
                InsertRow(row++, id, Options().GetCaption(id), ValueTextOf(id));
    }
    if (selected >= 0)
        SelectRow(selected);
    // The button works only when type 1 is not chosen and the inline filter holds something other
    // than the none choice.
    button_->setEnabled(!ethernet && Options().GetValueText(OPTION_INLINE_FILTER) != LoadResString(ids::kNone));
    PlaceButton();
    viewport()->update();
}

void CListCtrlFilterSetting::OnEndEdit(const EndEdit& edit)
{
    ApplyEdit(edit);
    // A refill follows only a confirmed inline-filter edit, since that value decides the button's
    // state.
    if (edit.text && OptionIdOfRow(edit.row) == OPTION_INLINE_FILTER)
        RequestRefill();
}

void CListCtrlFilterSetting::PlaceButton()
{
    QTreeWidgetItem* item = topLevelItem(kInlineFilterRow);
    // Without that row, the button is hidden.
    if (!item) {
        button_->hide();
        return;
    }
    const QRect row = visualItemRect(item);
    // The button starts one pixel right of the value column's right edge, in viewport coordinates.
    const int right = header()->sectionViewportPosition(1) + header()->sectionSize(1);
    button_->setGeometry(right + 1, row.top(), kButtonWidth, row.height());
    button_->show();
}

void CListCtrlFilterSetting::updateGeometries()
{
    CListCtrlSetting::updateGeometries();
    PlaceButton();
}

void CListCtrlFilterSetting::scrollContentsBy(int dx, int dy)
{
    CListCtrlSetting::scrollContentsBy(dx, dy);
    PlaceButton();
}

}  // namespace analyzer
