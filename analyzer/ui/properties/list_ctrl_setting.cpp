/*
 * Base for the property lists: a two-column tree whose column 0 holds the caption and the option
 * id, and whose column 1 holds the value text. A left click in the value column, Enter, F2 or a
 * typed starting character calls StartEdit or ShowEdit, which opens a combo box, a line edit or
 * the font dialog according to the option's kind flags. Editors report back through NotifyEndEdit,
 * subclasses handle the result in OnEndEdit with ApplyEdit, which validates and stores, and
 * RequestRefill defers their FillList to a timer. RowDelegate paints each row from the same kind
 * flags and from the list's read-only and disabled state.
 */
#include "analyzer/ui/properties/list_ctrl_setting.h"

#include "analyzer/common/string_table.h"
#include "analyzer/options/option_ids.h"
#include "analyzer/options/options.h"
#include "analyzer/options/serial_support.h"
#include "analyzer/ui/properties/combo_item.h"
#include "analyzer/ui/properties/edit_item.h"
#include "analyzer/ui/properties/property_columns.h"
#include "analyzer/ui/properties/property_list_host.h"
#include "analyzer/ui/properties/property_text.h"
#include "analyzer/ui/views/display_font.h"
#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/qt_messages.h"
#include "platform/text/strict_number.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace analyzer {

namespace {

constexpr int kStrMinValue = 236;  // "Min value is "
constexpr int kStrMaxValue = 237;  // "Max value is "
// Hint passed to UpdateAllDocuments after a font change.
constexpr int kFontHint = 2;

// An option's kind; an id that is no option (the information rows) reads
// as a number, so that its value can be selected and copied.
std::int64_t KindOf(const COptions& options, int id)
{
    return options.GetFlags(id);
}

int IndentOf(std::int64_t kind)
{
    // A negative kind gets the base indent. INDENT2 is tested first, so a kind carrying both
    // indent flags gets 24 pixels.
    if (kind < 0)
        return 4;
    if (kind & KIND_INDENT2)
        return 24;
    if (kind & KIND_INDENT1)
        return 14;
    return 4;
}

}  // namespace

// Draws the rows as the list wants them: headings bold, sub-options
// indented, greyed while the list is read-only or the option disabled, and
// character codes with a visible glyph for every code.
class CListCtrlSetting::RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(CListCtrlSetting& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const int row = index.row();
        const int id = list_.OptionIdOfRow(row);
        const std::int64_t kind = KindOf(list_.options_, id);
        const bool selected = option.state & QStyle::State_Selected;
        const bool grey = list_.IsReadOnly() || list_.IsRowDisabled(row);
        const QPalette& palette = list_.palette();
        // The whole cell in the row's colour, the text indented within it.
        painter->fillRect(option.rect, selected ? palette.brush(QPalette::Highlight)
                                                : palette.brush(list_.IsReadOnly() ? QPalette::Button : QPalette::Base));
        // Selection, focus and background are cleared so the style draws only the text over the
        // fill above, in the colours chosen here.
        item.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        item.backgroundBrush = Qt::NoBrush;
        item.font = QApplication::font();
        // The kind > 0 test keeps a negative kind from being read as flags.
        item.font.setBold(kind > 0 && (kind & KIND_HEADING));
        // Grey wins over selection, so a selected row in a read-only list stays grey.
        const QColor text = grey       ? palette.color(QPalette::Disabled, QPalette::Text)
                            : selected ? palette.color(QPalette::HighlightedText)
                                       : palette.color(QPalette::Text);
        item.palette.setColor(QPalette::Text, text);
        // Column 0 is indented by the kind's level (4, 14 or 24 pixels); the value column always
        // by 6.
        item.rect.adjust(index.column() == 0 ? IndentOf(kind) : 6, 0, 0, 0);
        list_.style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, &list_);
    }

private:
    CListCtrlSetting& list_;
};

CListCtrlSetting::CListCtrlSetting(COptions& options, PropertyListHost& host, QWidget* parent)
    : QTreeWidget(parent),
      options_(options),
      host_(host),
      ownTimers_(std::make_unique<platform::mfc::QtTimers>([this](unsigned id) { OnTimer(id); })),
      timers_(ownTimers_.get()),
      chooseFont_([this](const QFont& initial) -> std::optional<QFont> {
          bool ok = false;
          const QFont font = QFontDialog::getFont(&ok, initial, this, QString(), QFontDialog::MonospacedFonts);
          return ok ? std::optional<QFont>(font) : std::nullopt;
      })
{
    SetUpPropertyColumns(*this);
    setItemDelegate(new RowDelegate(*this));
}

CListCtrlSetting::~CListCtrlSetting()
{
    // Found by their own type: without meta-objects of their own, a search
    // by the Qt class would take any line edit or combo box for them.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (auto* edit = dynamic_cast<CEditItem*>(child))
            edit->Abandon();
        else if (auto* combo = dynamic_cast<CComboItem*>(child))
            combo->Abandon();
    }
}

void CListCtrlSetting::InsertRow(int row, int optionId, const std::string& caption, const std::string& valueText)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(caption));
    item->setText(1, QString::fromStdString(valueText));
    // The option id rides in column 0's user role; OptionIdOfRow reads it back, and -1 marks a row
    // that is no option.
    item->setData(0, Qt::UserRole, optionId);
    insertTopLevelItem(row, item);
}

int CListCtrlSetting::OptionIdOfRow(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    // A missing row also reads as -1.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

std::string CListCtrlSetting::ValueTextOfRow(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(1).toStdString() : std::string();
}

bool CListCtrlSetting::IsRowDisabled(int row) const
{
    const int id = OptionIdOfRow(row);
    // A row is greyed and cannot be edited when the option is disabled or the serial support does
    // not carry it.
    return options_.IsDisabled(id) || !IsCarried(id);
}

std::string CListCtrlSetting::ValueTextOf(int optionId) const
{
    // An uncarried option shows only the not-available text.
    if (!IsCarried(optionId))
        return kNotAvailable;
    if (KindOf(options_, optionId) > 0 && (KindOf(options_, optionId) & KIND_CHARACTER_CODE))
        return CharacterCodeText(options_.GetValue(optionId));
    std::string text = options_.GetValueText(optionId);
    const COption* option = options_.Find(optionId);
    // Example: a numeric choice option whose current index is not carried reads as its choice text
    // followed by the not-available text in parentheses.
    if (option && option->HasChoiceList() && !option->IsTextValued() &&
        !IsSerialChoiceCarried(optionId, option->GetValue()))
        text += std::string(" (") + kNotAvailable + ")";
    return text;
}

std::vector<std::string> CListCtrlSetting::ChoicesOf(int optionId) const
{
    std::vector<std::string> choices;
    options_.GetChoices(optionId, choices);
    const COption* option = options_.Find(optionId);
    // Unknown and text-valued options are offered unfiltered.
    if (!option || option->IsTextValued())
        return choices;
    // Only what works here is offered; the texts are matched back to their
    // index when chosen.
    std::vector<std::string> offered;
    for (const std::string& choice : choices) {
        bool carried = true;
        // Every choice string id up to ids::kChoiceListEnd is compared, so a text that appears at
        // several indices is dropped if any one of them is not carried.
        for (int index = 0;; ++index) {
            const int id = option->GetChoiceStringId(index);
            if (id == ids::kChoiceListEnd)
                break;
            if (LoadResString(id) == choice && !IsSerialChoiceCarried(optionId, index))
                carried = false;
        }
        if (carried)
            offered.push_back(choice);
    }
    return offered;
}

bool CListCtrlSetting::IsCarried(int optionId) const
{
    return IsSerialOptionCarried(optionId);
}

void CListCtrlSetting::RefreshValues()
{
    for (int row = 0; row < topLevelItemCount(); ++row) {
        const int id = OptionIdOfRow(row);
        // Rows with id -1 keep their text; only option rows are rewritten.
        if (id != -1)
            topLevelItem(row)->setText(1, QString::fromStdString(ValueTextOf(id)));
    }
}

void CListCtrlSetting::SelectRow(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

CComboItem* CListCtrlSetting::ShowCombo(int row, int column)
{
    // topLevelItem(row) is dereferenced, so the row must exist; StartEdit checks the range before
    // calling this.
    const QRect cell = EditorCellRect(*this, *topLevelItem(row), column);
    const int id = OptionIdOfRow(row);
    auto* combo = new CComboItem(*this, row, column, ChoicesOf(id), options_.GetValueText(id),
                                 [this](const EndEdit& edit) { NotifyEndEdit(edit); });
    // The combo is at least as tall as its size hint, even over a shorter row.
    combo->setGeometry(cell.left(), cell.top(), cell.width(), std::max(cell.height(), combo->sizeHint().height()));
    // The list opens at once, so a single click both starts the edit and shows the choices.
    combo->showPopup();
    return combo;
}

CEditItem* CListCtrlSetting::ShowEdit(int row, int column, int limit, QChar first)
{
    const QRect cell = EditorCellRect(*this, *topLevelItem(row), column);
    const int id = OptionIdOfRow(row);
    QString text = topLevelItem(row)->text(column);
    const std::int64_t kind = KindOf(options_, id);
    // A character code is edited as two-digit hex: a value of 13 opens as "0x0D", four characters,
    // which matches the limit of 4 set by StartEdit.
    if (kind > 0 && (kind & KIND_CHARACTER_CODE))
        text = QString::asprintf("0x%02X", static_cast<unsigned>(options_.GetValue(id)));
    auto* edit = new CEditItem(*this, row, column, text, limit, first, [this](const EndEdit& e) { NotifyEndEdit(e); });
    edit->setGeometry(cell);
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return edit;
}

bool CListCtrlSetting::StartEdit(int row)
{
    if (row < 0 || row >= topLevelItemCount())
        return false;
    const int id = OptionIdOfRow(row);
    // A read-only list or a disabled row opens no editor and returns false, so Enter falls back to
    // the tree's own handling.
    if (IsReadOnly() || IsRowDisabled(row))
        return false;
    const std::int64_t kind = KindOf(options_, id);
    if (kind < 0)
        return false;
    if (kind & KIND_CHOICE) {
        ShowCombo(row, 1);
    } else if (kind & KIND_CHARACTER_CODE) {
        ShowEdit(row, 1, 4, QChar());
    } else if (kind & KIND_NUMERIC_TEXT) {
        ShowEdit(row, 1, 25, QChar());
    } else if (kind & KIND_IP_ADDRESS) {
        ShowEdit(row, 1, 15, QChar());
    } else if (kind & KIND_FONT) {
        EditFont(row);
    } else {
        // Other kinds have no editor.
        return false;
    }
    return true;
}

void CListCtrlSetting::EditFont(int row)
{
    const int id = OptionIdOfRow(row);
    const QString value = QString::fromStdString(options_.GetValueText(id));
    // Example: "Courier New, 10" gives the face "Courier New" at 10 points. With no comma, a size
    // that parses to nothing, or a size outside 1 to 999, the size falls back to 12.
    const int comma = value.indexOf(',');
    const QString face = comma < 0 ? value : value.left(comma);
    const auto size = comma < 0 ? std::nullopt : platform::text::ParseDigits(value.mid(comma + 1).trimmed().toStdString());
    QFont initial(face);
    initial.setPointSize(size && *size > 0 && *size < 1000 ? static_cast<int>(*size) : 12);
    const std::optional<QFont> chosen = chooseFont_ ? chooseFont_(initial) : std::nullopt;
    if (!chosen)
        return;
    // pointSize() is -1 for a pixel-sized font, so the stored size is kept at 1 or more.
    const int points = std::max(chosen->pointSize(), 1);
    options_.SetValueText(id, chosen->family().toStdString() + ", " + std::to_string(points));
    // Documents redraw with the new font, and then the rows show the new value.
    host_.UpdateAllDocuments(kFontHint);
    RefreshValues();
}

bool CListCtrlSetting::ApplyEdit(const EndEdit& edit)
{
    // False means nothing was stored, which callers use to skip follow-up work.
    if (edit.row < 0 || !edit.text)
        return false;
    const int id = OptionIdOfRow(edit.row);
    if (id == -1)
        return false;
    const std::string& text = *edit.text;
    const std::int64_t kind = KindOf(options_, id);
    if (kind < 0)
        return false;
    QTreeWidgetItem* item = topLevelItem(edit.row);
    if (kind & KIND_CHARACTER_CODE) {
        const auto code = ParseCharacterCode(text);
        if (!code)
            return false;
        // Example: "300" parses but exceeds 255, so the max-value message shows 255 and the option
        // keeps its old value.
        if (*code < 0 || *code > 255) {
            platform::mfc::AfxMessageBox(*code < 0 ? LoadResString(kStrMinValue) + "0!"
                                                   : LoadResString(kStrMaxValue) + "255!");
            return false;
        }
        options_.SetValue(id, static_cast<std::int32_t>(*code));
        item->setText(1, QString::fromStdString(ValueTextOf(id)));
        return true;
    }
    if (kind & KIND_NUMERIC_TEXT) {
        if (!IsNumberText(text))
            return false;
        // A number too large for where it is used would wrap there.
        const std::uint64_t maximum = NumberOptionMaximum(id);
        const auto value = platform::text::ParseDigits(text);
        // Empty text passes this check and is stored, except for the bytes-per-row option below.
        // Any number above NumberOptionMaximum is refused, and the message quotes that maximum.
        if (!text.empty() && (!value || *value > maximum)) {
            platform::mfc::AfxMessageBox(LoadResString(kStrMaxValue) + std::to_string(maximum) + "!");
            return false;
        }
        // A row of no bytes would draw every byte of a direction on one row,
        // the hex and text columns over each other.
        if (id == OPTION_NUMBER_OF_BYTES_ROW && (!value || *value == 0)) {
            platform::mfc::AfxMessageBox(LoadResString(kStrMinValue) + "1!");
            return false;
        }
    } else if (kind & KIND_IP_ADDRESS) {
        if (!IsIpAddressText(text))
            return false;
    }
    options_.SetValueText(id, text);
    // The row shows the value read back from the options, not the text as typed.
    item->setText(1, QString::fromStdString(ValueTextOf(id)));
    return true;
}

void CListCtrlSetting::RequestRefill()
{
    // The refill runs later from OnTimer, not inside the editor callback that asked for it.
    timers_->SetTimer(kRefillTimer, kRefillDelay);
}

void CListCtrlSetting::OnTimer(unsigned id)
{
    if (id != kRefillTimer)
        return;
    // The timer is killed first so each request leads to a single refill.
    timers_->KillTimer(kRefillTimer);
    FillList();
}

bool CListCtrlSetting::event(QEvent* event)
{
    // Enter and F2 open the editor before any shortcut of the program sees
    // them.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is masked out so keypad Enter counts too; with any other modifier,
        // the shortcut goes through.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F2)) {
            // Accepting the override makes Qt deliver the key to keyPressEvent instead of
            // triggering a shortcut.
            event->accept();
            return true;
        }
    }
    return QTreeWidget::event(event);
}

void CListCtrlSetting::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    // Left clicks bypass the tree's handling: a click off any row does nothing, a click on a row
    // selects it, and a click inside the value column also starts an edit.
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (!item)
        return;
    const int row = indexOfTopLevelItem(item);
    SelectRow(row);
    const int x = event->position().toPoint().x();
    const int valueLeft = header()->sectionViewportPosition(1);
    if (x >= valueLeft && x < valueLeft + header()->sectionSize(1))
        StartEdit(row);
}

void CListCtrlSetting::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    QTreeWidgetItem* current = currentItem();
    const int row = current ? indexOfTopLevelItem(current) : -1;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
        if (row >= 0 && StartEdit(row))
            return;
        // If no editor opened, the key gets the tree's handling.
        QTreeWidget::keyPressEvent(event);
        return;
    }
    // Typing a digit (or a quote for a character code) starts an edit with
    // that character.
    if (row >= 0 && !IsReadOnly() && !IsRowDisabled(row)) {
        const std::int64_t kind = KindOf(options_, OptionIdOfRow(row));
        const QString typed = event->text();
        const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9 && !(event->modifiers() & Qt::ShiftModifier);
        QChar first;
        // Example: pressing 7 on a character-code row opens the editor holding "7", and a quote
        // key opens it holding the quote.
        if (kind > 0 && (kind & KIND_CHARACTER_CODE)) {
            if (digit)
                first = QChar('0' + (key - Qt::Key_0));
            else if (typed == "'" || typed == "\"")
                first = typed.at(0);
            if (!first.isNull()) {
                ShowEdit(row, 1, 4, first);
                return;
            }
        } else if (kind > 0 && (kind & (KIND_NUMERIC_TEXT | KIND_IP_ADDRESS)) && !(kind & KIND_CHOICE) && digit) {
            ShowEdit(row, 1, (kind & KIND_NUMERIC_TEXT) ? 25 : 15, QChar('0' + (key - Qt::Key_0)));
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void CListCtrlSetting::contextMenuEvent(QContextMenuEvent* event)
{
    // A mouse menu opens at the click; a keyboard menu opens at the top right of the first
    // selected row, or not at all when no row is selected.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        ShowContextMenu(event->pos());
        return;
    }
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return;
    const QRect row = visualItemRect(selected.first());
    ShowContextMenu(QPoint(row.right(), row.top()));
}

void CListCtrlSetting::showEvent(QShowEvent* event)
{
    QTreeWidget::showEvent(event);
    // Showing the list selects the first row if nothing is selected and takes focus, so the keys
    // work at once.
    if (selectedItems().isEmpty() && topLevelItemCount() > 0)
        SelectRow(0);
    setFocus(Qt::OtherFocusReason);
}

}  // namespace analyzer
