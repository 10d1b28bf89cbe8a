#pragma once
// CEditItem: the in-place edit box over one cell of a list. Enter ends the
// edit, Esc cancels it; either way the focus goes back to the list, and
// losing the focus reports the end once and removes the box.
#include "analyzer/ui/properties/in_place_editor.h"

#include <QLineEdit>

namespace analyzer {

class CEditItem : public QLineEdit, public InPlaceEditor {
public:
    // Placed by the caller over the cell; a limit of 0 is none. With a
    // first character, that character replaces the initial text.
    CEditItem(QAbstractItemView& list, int row, int column, const QString& text, int limit, QChar first,
              Finished finished);

    // Ends the edit now, as losing the focus does.
    void End();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Widen();
};

}  // namespace analyzer
