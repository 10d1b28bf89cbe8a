#pragma once
// CComboItem: the in-place drop-down list over one cell. It opens at once
// on the entry of the current value; choosing an entry, closing the list,
// Enter or losing the focus ends the edit with the chosen entry, Esc
// cancels it.
#include "analyzer/ui/properties/in_place_editor.h"

#include <QComboBox>

#include <string>
#include <vector>

namespace analyzer {

class CComboItem : public QComboBox, public InPlaceEditor {
public:
    CComboItem(QAbstractItemView& list, int row, int column, const std::vector<std::string>& choices,
               const std::string& current, Finished finished);

    void End();

    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace analyzer
