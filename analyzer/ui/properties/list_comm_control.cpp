/*
 * A four-row tree pane shows RTS, DTR, XOFF/XON and Break as check boxes that mirror LineControl's
 * line states, plus a break length kept in the app profile. Refresh copies the states into the
 * boxes under refreshing_, so the itemChanged signals this causes are ignored. The user's changes
 * go back to LineControl in OnItemChanged, and only while the serial connection is up. The break
 * length can be changed through a CEditItem opened by keys or clicks, a spin box kept at the right
 * end of the break row, or the Left and Right keys. Each path goes through SetBreakLength, which
 * updates the cell text, the profile and the spin box.
 */
#include "analyzer/ui/properties/list_comm_control.h"

#include "analyzer/common/string_table.h"
#include "analyzer/ui/properties/edit_item.h"
#include "analyzer/ui/properties/line_control.h"
#include "analyzer/ui/properties/property_columns.h"
#include "analyzer/ui/properties/property_text.h"
#include "platform/mfc/dialogs.h"
#include "platform/mfc/qt/win_app.h"
#include "platform/text/strict_number.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>

namespace analyzer {

namespace {

constexpr int kStrErrorInInput = 235;
constexpr int kStrMinValue = 236;
constexpr int kStrMaxValue = 237;
constexpr int kDefaultBreak = 300;
constexpr const char* kSection = "CommControl";
constexpr const char* kBreakEntry = "Break lenght";

}  // namespace

int BreakLengthFromText(const std::string& text)
{
    const auto value = platform::text::ParseDigits(text);
    // Text that is not plain digits, or a value outside the pane's range, falls back to 300.
    if (!value || *value < CListCommControl::kMinBreak || *value > CListCommControl::kMaxBreak)
        return kDefaultBreak;
    return static_cast<int>(*value);
}

CListCommControl::CListCommControl(LineControl& lines, platform::mfc::CWinApp& app, QWidget* parent)
    : QTreeWidget(parent), lines_(lines), app_(app), spin_(new QSpinBox(viewport()))
{
    SetUpPropertyColumns(*this);

    // A stored length outside the range the pane offers is not taken.
    breakLength_ = BreakLengthFromText(app_.GetProfileString(kSection, kBreakEntry, "300"));
    const char* captions[] = {"RTS", "DTR", "XOFF/XON", "Break"};
    for (int row = 0; row < 4; ++row) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, captions[row]);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setData(0, Qt::UserRole, row == kRowBreak ? 4 : 0);
        addTopLevelItem(item);
    }
    topLevelItem(kRowBreak)->setText(1, QString::number(breakLength_));

    spin_->setObjectName(QStringLiteral("BreakLength"));
    spin_->setRange(kMinBreak, kMaxBreak);
    spin_->setValue(breakLength_);
    spin_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The spin box never takes keyboard focus, so arrow and digit keys stay with the tree's
    // keyPressEvent.
    spin_->setFocusPolicy(Qt::NoFocus);
    connect(spin_, &QSpinBox::valueChanged, this, [this](int value) {
        // SetBreakLength sets breakLength_ before it calls setValue, so this guard stops the
        // echoed signal from writing the profile a second time.
        if (value != breakLength_)
            SetBreakLength(value);
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnItemChanged(item); });
    Refresh();
}

CListCommControl::~CListCommControl()
{
    // By its own type: a search by the Qt class would take the spin
    // button's line edit for it.
    for (QWidget* child : findChildren<QWidget*>())
        if (auto* edit = dynamic_cast<CEditItem*>(child))
            edit->Abandon();
}

bool CListCommControl::IsActive() const
{
    return lines_.IsSerialConnectionUp();
}

bool CListCommControl::IsChecked(int row) const
{
    return topLevelItem(row)->checkState(0) == Qt::Checked;
}

int CListCommControl::CurrentRow() const
{
    return currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
}

void CListCommControl::Refresh()
{
    const bool active = IsActive();
    const QPalette system = QApplication::palette();
    QPalette colours = palette();
    // While the line is down, the pane takes the button background and disabled text colour.
    colours.setColor(QPalette::Base, system.color(active ? QPalette::Base : QPalette::Button));
    colours.setColor(QPalette::Text, active ? QColor(Qt::black) : system.color(QPalette::Disabled, QPalette::Text));
    if (colours != palette())
        setPalette(colours);

    const LineStates states = lines_.GetLineStates();
    const bool checks[] = {states.rts, states.dtr, states.xoff, states.breakOn};
    // The flag makes OnItemChanged ignore the itemChanged signals fired by these setCheckState
    // calls.
    refreshing_ = true;
    for (int row = 0; row < 4; ++row) {
        const Qt::CheckState state = checks[row] ? Qt::Checked : Qt::Unchecked;
        if (topLevelItem(row)->checkState(0) != state)
            topLevelItem(row)->setCheckState(0, state);
    }
    refreshing_ = false;
    if (spin_->isEnabled() != active)
        spin_->setEnabled(active);
}

void CListCommControl::OnItemChanged(QTreeWidgetItem* item)
{
    if (refreshing_)
        return;
    if (!IsActive()) {
        // The boxes go back to the line states.
        Refresh();
        return;
    }
    const int row = indexOfTopLevelItem(item);
    const bool checked = IsChecked(row);
    const LineStates states = lines_.GetLineStates();
    switch (row) {
    case kRowRts:
        // During a break no line is changed and the box keeps the user's state until the next
        // Refresh.
        if (checked != states.rts && !states.breakOn)
            lines_.SetRts(checked);
        break;
    case kRowDtr:
        if (checked != states.dtr && !states.breakOn)
            lines_.SetDtr(checked);
        break;
    case kRowXoff:
        if (checked != states.xoff && !states.breakOn)
            lines_.SetXoff(checked);
        break;
    case kRowBreak:
        // Unchecking Break does nothing here; the box only starts a break, for the stored length
        // in milliseconds.
        if (checked && !states.breakOn)
            lines_.StartBreak(std::chrono::milliseconds(breakLength_));
        break;
    default:
        break;
    }
}

void CListCommControl::ToggleCheck(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    item->setCheckState(0, IsChecked(row) ? Qt::Unchecked : Qt::Checked);
}

bool CListCommControl::event(QEvent* event)
{
    // Space and Enter belong to the pane, never to a shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored so that keypad Enter is claimed too.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            event->accept();
            return true;
        }
    }
    return QTreeWidget::event(event);
}

void CListCommControl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const int row = CurrentRow();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!IsActive() || row < 0)
            return;
        // On the Break row, Enter opens the length editor and Space toggles the box; on other rows
        // all three keys toggle.
        if (row == kRowBreak && key != Qt::Key_Space)
            ShowEdit(kRowBreak, 1, QChar());
        else
            ToggleCheck(row);
        return;
    }
    if (row == kRowBreak) {
        int length = breakLength_;
        // Each press moves the length by one within the allowed range; at a limit nothing changes
        // and the key falls through.
        if (key == Qt::Key_Left && IsActive() && length > kMinBreak)
            --length;
        else if (key == Qt::Key_Right && IsActive() && length < kMaxBreak)
            ++length;
        if (length != breakLength_) {
            SetBreakLength(length);
            return;
        }
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            // A digit opens the editor with that digit replacing the old length.
            ShowEdit(kRowBreak, 1, QChar('0' + (key - Qt::Key_0)));
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void CListCommControl::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(at);
    if (item && indexOfTopLevelItem(item) == kRowBreak && event->button() == Qt::LeftButton) {
        setCurrentItem(item);
        // A click in the value column edits the length; a click left of it toggles the box.
        if (at.x() >= header()->sectionViewportPosition(1)) {
            ShowEdit(kRowBreak, 1, QChar());
            return;
        }
        ToggleCheck(kRowBreak);
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CListCommControl::showEvent(QShowEvent* event)
{
    QTreeWidget::showEvent(event);
    // On the first show nothing is selected yet, so row 0 becomes current and selected.
    if (selectedItems().isEmpty()) {
        setCurrentItem(topLevelItem(0));
        topLevelItem(0)->setSelected(true);
    }
    setFocus(Qt::OtherFocusReason);
}

CEditItem* CListCommControl::ShowEdit(int row, int column, QChar first)
{
    QTreeWidgetItem* item = topLevelItem(row);
    const QRect cell = EditorCellRect(*this, *item, column);
    // A limit of 0 sets no maximum length.
    auto* edit = new CEditItem(*this, row, column, item->text(column), 0, first,
                               [this](const EndEdit& e) { OnEndEdit(e); });
    edit->setGeometry(cell);
    return edit;
}

void CListCommControl::OnEndEdit(const EndEdit& edit)
{
    // Edits on other rows and cancelled edits, whose text is empty, change nothing.
    if (edit.row != kRowBreak || !edit.text)
        return;
    // Letters read as 0, which is refused.
    const std::int64_t n = ParseLeadingDecimal(*edit.text).value_or(0);
    std::string refusal;
    // For example, "abc" reads as 0 and gets the input error, while a number below the minimum
    // gets the minimum message followed by "100!".
    if (n == 0)
        refusal = LoadResString(kStrErrorInInput);
    else if (n < kMinBreak)
        refusal = LoadResString(kStrMinValue) + "100!";
    else if (n > kMaxBreak)
        refusal = LoadResString(kStrMaxValue) + "900!";
    if (!refusal.empty()) {
        platform::mfc::AfxMessageBox(refusal);
        // Again on the old value, after the box that ends has gone.
        QPointer<CListCommControl> self(this);
        // The zero-delay timer reopens the editor from the event loop after the current editor has
        // finished. The QPointer drops the call if the pane is gone by then.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->ShowEdit(kRowBreak, 1, QChar());
        });
        return;
    }
    SetBreakLength(static_cast<int>(n));
}

void CListCommControl::SetBreakLength(int length)
{
    breakLength_ = length;
    topLevelItem(kRowBreak)->setText(1, QString::number(length));
    // Every change is written to the profile at once, not on close.
    app_.WriteProfileString(kSection, kBreakEntry, std::to_string(length));
    if (spin_->value() != length)
        spin_->setValue(length);
}

void CListCommControl::PlaceSpin()
{
    const QRect row = visualItemRect(topLevelItem(kRowBreak));
    // The spin box is one scroll-bar width wide and right-aligned to the end of column 1 on the
    // Break row.
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int right = header()->sectionViewportPosition(1) + header()->sectionSize(1);
    spin_->setGeometry(right - width, row.top(), width, row.height());
}

void CListCommControl::updateGeometries()
{
    QTreeWidget::updateGeometries();
    // Re-placed after every layout pass and scroll, so the spin box follows the Break row.
    PlaceSpin();
}

void CListCommControl::scrollContentsBy(int dx, int dy)
{
    QTreeWidget::scrollContentsBy(dx, dy);
    PlaceSpin();
}

}  // namespace analyzer
