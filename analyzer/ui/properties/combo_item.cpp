#include "analyzer/ui/properties/combo_item.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace analyzer {

CComboItem::CComboItem(QAbstractItemView& list, int row, int column, const std::vector<std::string>& choices,
                       const std::string& current, Finished finished)
    : QComboBox(list.viewport()), InPlaceEditor(list, row, column, std::move(finished))
{
    setFont(list.font());
    setEditable(false);
    setMaxVisibleItems(12);
    for (const std::string& choice : choices)
        addItem(QString::fromStdString(choice));
    setCurrentIndex(findText(QString::fromStdString(current), Qt::MatchExactly));
    show();
    setFocus(Qt::OtherFocusReason);
}

void CComboItem::keyPressEvent(QKeyEvent* event)
{
    if (EndsOnKey(event->key())) {
        End();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CComboItem::hidePopup()
{
    QComboBox::hidePopup();
    // The list closes before the box takes the entry picked in it (by mouse
    // or by Enter): the edit ends once it has, from the event loop. The call
    // is dropped when the editor is gone by then.
    QMetaObject::invokeMethod(this, [this] { End(); }, Qt::QueuedConnection);
}

void CComboItem::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The open list takes the focus for itself; that is not the end.
    if (view() && view()->isVisible())
        return;
    End();
}

void CComboItem::End()
{
    // Nothing chosen, nothing to report.
    const bool chosen = currentIndex() >= 0;
    Finish(*this, currentText().toStdString(), IsCancelled() || chosen);
}

}  // namespace analyzer
