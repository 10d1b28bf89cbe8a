#pragma once
// The data views' context menu: the edit commands, find, the ASCII table,
// the checksum type and its copy, and for a capture from the replacement
// serial driver "Set as rel. time 0". Each item's first state follows the
// view; the program's command chain then settles it, as it does for the
// main menu, and runs the chosen command.
#include <QPoint>

class QContextMenuEvent;
class QMenu;

namespace analyzer {

class CTrzView;
class DataViewHost;

// Fills an empty menu for view. freeEditing: the view edits whatever the
// document settings say (the send-data view).
void FillDataViewContextMenu(QMenu& menu, CTrzView& view, DataViewHost& host, bool freeEditing);

// The point a context menu request shows the menu at, in the view's client
// coordinates: the mouse's, or beside the caret for a request from the
// keyboard. False when the point lies outside the client area.
bool ContextMenuPoint(const CTrzView& view, const QContextMenuEvent& event, QPoint& point);

// Takes the focus and runs the menu at the request's point; nothing without
// a host or outside the client area.
void ShowDataViewContextMenu(CTrzView& view, const QContextMenuEvent& event, DataViewHost* host, bool freeEditing);

}  // namespace analyzer
