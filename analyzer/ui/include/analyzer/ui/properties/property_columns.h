#pragma once
// What the property lists and the Control pane share: the two columns
// "Property" and "Value" of a flat list, and the cell an in-place editor
// covers.
#include <QRect>

class QTreeWidget;
class QTreeWidgetItem;

namespace analyzer {

// A flat, single-selection list of two 180-pixel columns in the default
// font, edited only by the list's own editors.
void SetUpPropertyColumns(QTreeWidget& list);

// The item's cell in the column, brought into view (scrolling sideways when
// its left edge is outside) and clipped at the list's right edge.
QRect EditorCellRect(QTreeWidget& list, QTreeWidgetItem& item, int column);

}  // namespace analyzer
