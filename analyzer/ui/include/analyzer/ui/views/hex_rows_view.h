#pragma once
// A plain view of a capture document: one line per display row, each byte
// as two hexadecimal digits, sent bytes marked by a leading '>'.
#include "platform/mfc/document.h"

#include <QPlainTextEdit>

#include <functional>

namespace analyzer {

class CTrzDoc;

class HexRowsView : public QPlainTextEdit, public platform::mfc::CView {
public:
    // titleChanged: told when the document's title or state changes.
    explicit HexRowsView(std::function<void()> titleChanged);
    void OnUpdate(platform::mfc::CView* sender, int hint) override;
    // Shows the first row.
    void GoToStart();
    // The text of one row.
    static std::string RowText(const CTrzDoc& document, std::int32_t row);

private:
    std::function<void()> titleChanged_;
    // Rows before this one are shown and will not change.
    std::int32_t shownRows_ = 0;
};

}  // namespace analyzer
