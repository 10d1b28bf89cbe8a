#pragma once
// CEditItem: the in-place edit box over one cell of a list. Enter ends the
// edit, Esc cancels it; either way the focus goes back to the list, and
// losing the focus reports the end once and removes the box.
#include "analyzer/ui/properties/end_edit.h"

#include <QLineEdit>

#include <functional>

class QAbstractItemView;

namespace analyzer {

class CEditItem : public QLineEdit {
public:
    using Finished = std::function<void(const EndEdit&)>;

    // Placed by the caller over the cell; a limit of 0 is none. With a
    // first character, that character replaces the initial text.
    CEditItem(QAbstractItemView& list, int row, int column, const QString& text, int limit, QChar first,
              Finished finished);

    int Row() const { return row_; }
    int Column() const { return column_; }
    // Ends the edit now, as losing the focus does.
    void End();
    // The list goes away: the box ends without a word.
    void Abandon() { ended_ = true; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Widen();

    QAbstractItemView& list_;
    int row_;
    int column_;
    bool cancelled_ = false;
    bool ended_ = false;
    Finished finished_;
};

}  // namespace analyzer
