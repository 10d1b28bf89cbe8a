#pragma once
// What both in-place editors of the lists share: the cell they edit, the
// keys that end them (Enter ends, Esc cancels), and the one report of their
// end, after which the focus is the list's again and the editor goes.
#include "analyzer/ui/properties/end_edit.h"

#include <functional>
#include <optional>
#include <string>

class QAbstractItemView;
class QWidget;

namespace analyzer {

class InPlaceEditor {
public:
    using Finished = std::function<void(const EndEdit&)>;

    int Row() const { return row_; }
    int Column() const { return column_; }
    // The list goes away: the editor ends without a word.
    void Abandon() { ended_ = true; }

protected:
    InPlaceEditor(QAbstractItemView& list, int row, int column, Finished finished);
    ~InPlaceEditor() = default;

    // Enter and Esc end the edit, Esc as cancelled; true for either.
    bool EndsOnKey(int key);
    bool IsCancelled() const { return cancelled_; }
    bool HasEnded() const { return ended_; }
    QAbstractItemView& List() const { return list_; }
    // Reports the text (none when cancelled) once, unless report is false,
    // and removes the editor.
    void Finish(QWidget& editor, std::optional<std::string> text, bool report = true);

private:
    QAbstractItemView& list_;
    int row_;
    int column_;
    bool cancelled_ = false;
    bool ended_ = false;
    Finished finished_;
};

}  // namespace analyzer
