/*
 * Shows all 256 byte values in a five-column list: decimal, hex, the glyph the data views draw,
 * and short name and description for the control codes. The glyph column uses the packaged display
 * font, and a delegate boxes control characters. The dialog's geometry is read from and written to
 * the profile's Settings section, and the controls are laid out by hand on every resize. Insert
 * and double-click record the chosen byte, but the dialog only closes as accepted when inserting
 * is allowed.
 */
#include "analyzer/ui/dialogs/ascii_table_dlg.h"

#include "analyzer/common/string_table.h"
#include "analyzer/ui/frame/window_placement.h"
#include "analyzer/ui/views/display_font.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <array>

namespace analyzer {

namespace {

// Indexed by byte value from 0 to 32. The last entry is space, which has no short name.
constexpr std::array<AsciiName, 33> kControlNames = {{
    {"NULL", "Null"},
    {"SOH", "Start of heading"},
    {"STX", "Start of text"},
    {"ETX", "End of text"},
    {"EOT", "End of transmission"},
    {"ENQ", "Enquiry"},
    {"ACK", "Acknoledge"},
    {"BEL", "Bell"},
    {"BS", "Backspace"},
    {"TAB", "Horizontal tab"},
    {"LF", "NL line feed, new line"},
    {"VT", "Vertical tab"},
    {"FF", "NP form feed, new page"},
    {"CR", "Carriage return"},
    {"SO", "Shift out"},
    {"SI", "Shift in"},
    {"DLE", "Data link escape"},
    {"DC1", "Device control 1"},
    {"DC2", "Device control 2"},
    {"DC3", "Device control 3"},
    {"DC4", "Device control 4"},
    {"NAK", "Negative acknowledge"},
    {"SYN", "Syncronous idle"},
    {"ETB", "End of trans. block"},
    {"CAN", "Cancel"},
    {"EM", "End of medium"},
    {"SUB", "Substitute"},
    {"ESC", "Escape"},
    {"FS", "File separator"},
    {"GS", "Group separator"},
    {"RS", "Record separator"},
    {"US", "Unit separator"},
    {"", "Space"},
}};

// Space between the controls and the dialog's edges.
constexpr int kGap = 4;

// The Char column: a control character shows as its letter in a box, as
// the data views show it, so that 0x01 is not taken for "A".
class GlyphCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Row numbers equal byte values, since FillList adds the rows in order from 0 to 255.
        QStyledItemDelegate::paint(painter, option, index);
        const int byte = index.row();
        // Byte 0 is skipped because its glyph cell is empty.
        if (byte == 0 || !DisplayFont::IsControlForm(static_cast<std::uint8_t>(byte)))
            return;
        const QFontMetrics metrics(index.data(Qt::FontRole).value<QFont>());
        const int width = metrics.horizontalAdvance(index.data().toString());
        const QRect text = option.rect.adjusted(4, 1, 0, -1);
        painter->save();
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
        // The box is sized to the glyph's advance in the cell's own font, with one pixel of room
        // on each side.
        painter->drawRect(QRect(text.left() - 1, text.top(), width + 2, text.height() - 1));
        painter->restore();
    }
};

}  // namespace

// Bytes 0 to 32 come from the table and 127 gets "DEL" with no description. Everything else, for
// example 0x41, returns two empty strings.
AsciiName AsciiControlName(std::uint8_t byte)
{
    if (byte < kControlNames.size())
        return kControlNames[byte];
    if (byte == 127)
        return {"DEL", ""};
    return {"", ""};
}

CAsciiTableDlg::CAsciiTableDlg(bool insertAllowed, platform::mfc::CWinApp& profile, QWidget* parent)
    : QDialog(parent), profile_(profile), insertAllowed_(insertAllowed)
{
    setWindowTitle("ASCII Table");
    setSizeGripEnabled(true);
    resize(330, 400);
    list_ = new QTreeWidget(this);
    insert_ = new QPushButton("&Insert", this);
    cancel_ = new QPushButton("&Cancel", this);
    insert_->setDefault(true);
    connect(insert_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemActivated, this, [this] { accept(); });

    // The placement is loaded before layout because LayoutControls sizes everything from the
    // current width and height. Row 0 starts out selected.
    FillList();
    LoadPlacement();
    LayoutControls();
    list_->setCurrentItem(list_->topLevelItem(0));
}

void CAsciiTableDlg::FillList()
{
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({"Dec", "Hex", QString::fromStdString(LoadResString(160)),
                            QString::fromStdString(LoadResString(161)), QString::fromStdString(LoadResString(159))});
    // Pixel widths for Dec, Hex, Char and short name, with the description column wider.
    const int widths[] = {40, 40, 40, 40, 120};
    for (int c = 0; c < 5; ++c)
        list_->setColumnWidth(c, widths[c]);
    // The glyph column shows every byte as the data views' font does.
    QFont glyphFont(DisplayFont::kPackagedFace);
    glyphFont.setPixelSize(12);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(256);
    for (int i = 0; i < 256; ++i) {
        const auto byte = static_cast<std::uint8_t>(i);
        const AsciiName name = AsciiControlName(byte);
        // The hex column is zero-padded to two digits, so 10 shows as "0x0A". Byte 0 gets no glyph
        // at all.
        auto* row = new QTreeWidgetItem(
            {QString::number(i), QString::asprintf("0x%02X", i),
             i == 0 ? QString() : QString(QChar(DisplayFont::VisibleCharacter(byte))), name.shortName, name.comment});
        row->setFont(2, glyphFont);
        rows.append(row);
    }
    // All 256 rows are added in one call rather than one at a time.
    list_->addTopLevelItems(rows);
    list_->setItemDelegateForColumn(2, new GlyphCellDelegate(list_));
}

void CAsciiTableDlg::LoadPlacement()
{
    const auto placement = ParseWindowPlacement(profile_.GetProfileString("Settings", kPlacementEntry, ""));
    // Without a stored and parsable placement, the default 330 by 400 size stays.
    if (!placement)
        return;
    // Right and bottom are exclusive edges, so the width is simply right minus left.
    setGeometry(placement->left, placement->top, placement->right - placement->left,
                placement->bottom - placement->top);
}

void CAsciiTableDlg::SavePlacement()
{
    WindowPlacement placement;
    placement.flags = isMaximized() ? WPF_RESTORETOMAXIMIZED : 0;
    placement.showCmd = isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // While maximized, the normal geometry is saved so the dialog reopens at its restored size.
    // For example, a normal rect at (10, 20) of 330 by 400 is stored as right 340 and bottom 420.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    placement.left = normal.left();
    placement.top = normal.top();
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    profile_.WriteProfileString("Settings", kPlacementEntry, FormatWindowPlacement(placement));
}

void CAsciiTableDlg::LayoutControls()
{
    const int cx = width();
    const int cy = height();
    const QSize button = cancel_->sizeHint();
    // Both buttons use Cancel's size hint. With a 330 by 400 dialog and an 80 by 24 hint, Cancel
    // goes to (246, 372), Insert to (162, 372), and the list is 322 by 364.
    cancel_->setGeometry(cx - kGap - button.width(), cy - kGap - button.height(), button.width(), button.height());
    cancel_->show();
    insert_->setGeometry(cancel_->x() - kGap - button.width(), cancel_->y(), button.width(), button.height());
    // Insert is hidden when inserting is not allowed, but its slot is still left free.
    insert_->setVisible(insertAllowed_);
    // Each size is clamped at zero so a tiny dialog does not give negative sizes.
    list_->setGeometry(kGap, kGap, std::max(cx - 2 * kGap, 0), std::max(cy - button.height() - 3 * kGap, 0));
}

void CAsciiTableDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

void CAsciiTableDlg::accept()
{
    // The placement is saved on every accept attempt, including ones that do not close the dialog.
    SavePlacement();
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (!selected.isEmpty())
        chosen_ = list_->indexOfTopLevelItem(selected.first());
    // Without insert permission the dialog stays open. chosen_ has already been updated by then.
    if (insertAllowed_)
        QDialog::accept();
}

void CAsciiTableDlg::reject()
{
    SavePlacement();
    QDialog::reject();
}

}  // namespace analyzer
