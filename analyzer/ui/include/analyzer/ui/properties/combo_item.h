#pragma once
// CComboItem: the in-place drop-down list over one cell. It opens at once
// on the entry of the current value; choosing an entry, closing the list,
// Enter or losing the focus ends the edit with the chosen entry, Esc
// cancels it.
#include "analyzer/ui/properties/end_edit.h"

#include <QComboBox>

#include <functional>
#include <string>
#include <vector>

class QAbstractItemView;

namespace analyzer {

class CComboItem : public QComboBox {
public:
    using Finished = std::function<void(const EndEdit&)>;

    CComboItem(QAbstractItemView& list, int row, int column, const std::vector<std::string>& choices,
               const std::string& current, Finished finished);

    int Row() const { return row_; }
    int Column() const { return column_; }
    void End();
    // The list goes away: the box ends without a word.
    void Abandon() { ended_ = true; }

    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QAbstractItemView& list_;
    int row_;
    int column_;
    bool cancelled_ = false;
    bool ended_ = false;
    Finished finished_;
};

}  // namespace analyzer
