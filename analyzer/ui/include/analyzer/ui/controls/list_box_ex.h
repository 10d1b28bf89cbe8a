#pragma once
// CListBoxEx: the Status/Error list. Each message gets the next number,
// three blanks and its text, and the newest line is selected; "C&lear" on
// its context menu empties it back to "No errors" and numbering restarts.
#include "platform/mfc/command.h"

#include <QListWidget>

#include <string>
#include <vector>

namespace analyzer {

class CListBoxEx : public QListWidget, public platform::mfc::CCmdTarget {
public:
    explicit CListBoxEx(QWidget* parent = nullptr);

    void AddLine(const std::string& text);
    void Clear();
    std::vector<std::string> Lines() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Lines added since the last clear.
    int count_ = 0;
};

}  // namespace analyzer
