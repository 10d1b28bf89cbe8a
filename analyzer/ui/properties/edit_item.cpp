/*
 * Puts a line edit over a list cell. It starts with the cell's text selected, or with that text
 * replaced by a first typed character, and takes the focus. Keys that end the edit, or losing
 * focus, report the text through Finish, which ignores every call after the first. Typing widens
 * the box as the text grows, up to the viewport's right edge.
 */
#include "analyzer/ui/properties/edit_item.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace analyzer {

CEditItem::CEditItem(QAbstractItemView& list, int row, int column, const QString& text, int limit, QChar first,
                     Finished finished)
    : QLineEdit(list.viewport()), InPlaceEditor(list, row, column, std::move(finished))
{
    setFont(list.font());
    setFrame(true);
    if (limit > 0)
        setMaxLength(limit);
    setText(text);
    selectAll();
    // The whole text is selected, so insert replaces it and the edit starts from the typed
    // character.
    if (!first.isNull())
        insert(QString(first));
    show();
    setFocus(Qt::OtherFocusReason);
}

bool CEditItem::event(QEvent* event)
{
    // Enter, Delete, Esc and Ctrl combinations belong to the box while it
    // edits, never to the program's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Delete || k == Qt::Key_Escape ||
            (key->modifiers() & Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CEditItem::keyPressEvent(QKeyEvent* event)
{
    if (EndsOnKey(event->key())) {
        End();
        return;
    }
    QLineEdit::keyPressEvent(event);
    if (!event->text().isEmpty())
        Widen();
}

void CEditItem::Widen()
{
    const int needed = fontMetrics().horizontalAdvance(text()) + 5;
    // The box may not grow past the viewport's right edge from where it stands.
    const int room = List().viewport()->width() - x();
    if (needed > width())
        resize(std::min(needed, room), height());
}

void CEditItem::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    End();
}

void CEditItem::End()
{
    Finish(*this, text().toStdString());
}

}  // namespace analyzer
