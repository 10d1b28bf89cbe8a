#include "analyzer/ui/controls/trz_combo_box.h"

#include "analyzer/options/option.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QTimer>

namespace analyzer {

CTrzComboBox::CTrzComboBox(const std::vector<std::string>& choices, COption* option, std::function<void()> applied,
                           QWidget* parent)
    : QComboBox(parent), option_(option), applied_(std::move(applied))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setEditable(false);
    setMaxVisibleItems(10);
    setFont(parent ? parent->font() : font());
    for (const std::string& choice : choices)
        addItem(QString::fromStdString(choice));
}

void CTrzComboBox::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (option_) {
        option_->SetValueText(currentText().toStdString());
        if (applied_)
            applied_();
    }
    if (QWidget* owner = parentWidget())
        owner->setFocus();
    close();
}

void CTrzComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // The list closed, chosen or not: the shown entry counts, once the
    // combo box has its focus back.
    QTimer::singleShot(0, this, [this] { Finish(); });
}

bool CTrzComboBox::event(QEvent* event)
{
    // Enter and Esc belong to the chooser, not to the frame's accelerators.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QComboBox::event(event);
}

void CTrzComboBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        Finish();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CTrzComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The list itself takes the focus while it is dropped down.
    if (!view()->isVisible())
        Finish();
}

}  // namespace analyzer
