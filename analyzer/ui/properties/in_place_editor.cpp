#include "analyzer/ui/properties/in_place_editor.h"

#include <QAbstractItemView>
#include <QPointer>

namespace analyzer {

InPlaceEditor::InPlaceEditor(QAbstractItemView& list, int row, int column, Finished finished)
    : list_(list), row_(row), column_(column), finished_(std::move(finished))
{
}

bool InPlaceEditor::EndsOnKey(int key)
{
    if (key == Qt::Key_Escape)
        cancelled_ = true;
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

void InPlaceEditor::Finish(QWidget& editor, std::optional<std::string> text, bool report)
{
    if (ended_)
        return;
    ended_ = true;
    // The list may open a new editor from the report; this one goes in any
    // case once the report is done.
    QPointer<QWidget> self(&editor);
    editor.hide();
    list_.setFocus(Qt::OtherFocusReason);
    if (report && finished_)
        finished_(EndEdit{row_, column_, cancelled_ ? std::nullopt : std::move(text)});
    if (self)
        self->deleteLater();
}

}  // namespace analyzer
