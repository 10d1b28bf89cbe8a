#include "analyzer/ui/properties/combo_item.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPointer>

namespace analyzer {

CComboItem::CComboItem(QAbstractItemView& list, int row, int column, const std::vector<std::string>& choices,
                       const std::string& current, Finished finished)
    : QComboBox(list.viewport()), list_(list), row_(row), column_(column), finished_(std::move(finished))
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
    switch (event->key()) {
    case Qt::Key_Escape:
        cancelled_ = true;
        End();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        End();
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

void CComboItem::hidePopup()
{
    QComboBox::hidePopup();
    End();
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
    if (ended_)
        return;
    ended_ = true;
    EndEdit edit{row_, column_, std::nullopt};
    if (!cancelled_ && currentIndex() >= 0)
        edit.text = currentText().toStdString();
    QPointer<CComboItem> self(this);
    hide();
    list_.setFocus(Qt::OtherFocusReason);
    // Nothing chosen, nothing to report.
    if (finished_ && (cancelled_ || currentIndex() >= 0))
        finished_(edit);
    if (self)
        deleteLater();
}

}  // namespace analyzer
