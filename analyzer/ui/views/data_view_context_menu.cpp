/*
 * Builds and opens the right-click menu of a data view. Each entry first asks the host's command
 * chain for its enabled and checked state, and falls back to a state derived from the view's data
 * when the chain does not handle it; choosing an entry sends its command id back through the host.
 * Cut and Paste appear only when some form of editing is possible. The menu opens at the mouse or,
 * when opened from the keyboard, next to the caret.
 */
#include "analyzer/ui/views/data_view_context_menu.h"

#include "analyzer/common/resource_ids.h"
#include "analyzer/ui/views/data_view_host.h"
#include "analyzer/ui/views/trz_view.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace analyzer {
namespace {

namespace mfc = platform::mfc;

// An item whose command the chain settles and runs.
QAction* AddCommand(QMenu& menu, DataViewHost& host, const char* text, unsigned id, bool enabled)
{
    // The text after the tab is the shortcut, shown at the right.
    QAction* action = menu.addAction(QString::fromLatin1(text));
    const mfc::CCmdUI ui = host.UpdateCommand(id);
    // A handled command that leaves enabled unset still uses the fallback; an unhandled one always
    // does.
    action->setEnabled(ui.handled() ? ui.enabled().value_or(enabled) : enabled);
    if (ui.checked()) {
        action->setCheckable(true);
        action->setChecked(*ui.checked());
    }
    // The menu is the context object, so the connection ends when the menu is destroyed.
    QObject::connect(action, &QAction::triggered, &menu, [&host, id] { host.RouteCommand(id); });
    return action;
}

}  // namespace

void FillDataViewContextMenu(QMenu& menu, CTrzView& view, DataViewHost& host, bool freeEditing)
{
    const DocumentFlags flags = host.Flags();
    const bool hasData = view.HasData();
    const bool notEmpty = hasData && view.GetData().GetCount() > 0;
    // Free editing, or either the delete or the edit flag of the document, brings in Cut and
    // Paste.
    const bool edits = freeEditing || flags.deleteAllowed || flags.editAllowed;

    if (edits)
        AddCommand(menu, host, "Cu&t\tCtrl+X", mfc::ID_EDIT_CUT, notEmpty);
    AddCommand(menu, host, "&Copy\tCtrl+C", mfc::ID_EDIT_COPY, notEmpty);
    if (edits)
        AddCommand(menu, host, "&Paste\tCtrl+V", mfc::ID_EDIT_PASTE, hasData);
    menu.addSeparator();
    AddCommand(menu, host, "C&lear", mfc::ID_EDIT_CLEAR_ALL, notEmpty);
    menu.addSeparator();
    AddCommand(menu, host, "&Find...\tCtrl+F", mfc::ID_EDIT_FIND, notEmpty);
    AddCommand(menu, host, "Find &next\tF3", ID_EDIT_FIND_NEXT, notEmpty);
    AddCommand(menu, host, "Find &previous\tShift+F3", ID_EDIT_FIND_PREVIOUS, notEmpty);
    menu.addSeparator();
    AddCommand(menu, host, "&ASCII Table", ID_ASCII_TABLE, true);
    menu.addSeparator();
    QMenu* checksums = menu.addMenu(QStringLiteral("Checksum type"));
    host.BuildChecksumMenu(*checksums);
    AddCommand(menu, host, "Copy checksum to clipboard", ID_COPY_CHECKSUM, true);
    if (host.OffersRelativeTimeZero()) {
        menu.addSeparator();
        // Disabled unless the host's command chain enables it.
        AddCommand(menu, host, "Set as rel. time 0", ID_SET_TIME_ZERO, false);
    }
}

bool ContextMenuPoint(const CTrzView& view, const QContextMenuEvent& event, QPoint& point)
{
    if (event.reason() == QContextMenuEvent::Keyboard) {
        const QRect caret = view.CaretRect();
        // Two pixels inside the caret's left edge, at its vertical middle.
        point = QPoint(caret.left() + 2, caret.center().y());
    } else {
        point = event.pos();
    }
    // A point outside the viewport means the menu is not opened at all.
    return view.viewport()->rect().contains(point);
}

void ShowDataViewContextMenu(CTrzView& view, const QContextMenuEvent& event, DataViewHost* host, bool freeEditing)
{
    QPoint point;
    if (!host || !ContextMenuPoint(view, event, point))
        return;
    // Focus moves to the view first, so that commands run from the menu act on it.
    view.setFocus(Qt::MouseFocusReason);
    QMenu menu(&view);
    FillDataViewContextMenu(menu, view, *host, freeEditing);
    menu.exec(view.viewport()->mapToGlobal(point));
}

}  // namespace analyzer
