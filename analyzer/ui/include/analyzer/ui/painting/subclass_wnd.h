#pragma once
// CSubclassWnd: a hook that sees a window's events before the window does.
// Several hooks can sit on one window; the newest sees each event first and
// passes what it does not take on with Default(), down to the next hook and
// finally to the window's own event handling. The captions and the menus
// are painted through such hooks, on windows whose classes they do not own.
//
// Window-thread only. A hook lives as a member of whatever uses it and must
// not be destroyed while hooked (its destructor unhooks it to be safe). When
// the hooked window is destroyed, every hook of it is unhooked.
#include <QPointer>
#include <QWidget>

class QEvent;

namespace analyzer {

class CSubclassWnd {
public:
    CSubclassWnd() = default;
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;
    virtual ~CSubclassWnd();

    // Hooks window (this hook then sees its events first); nullptr unhooks
    // from the window it is on. Always true.
    bool Hook(QWidget* window);
    QWidget* HookedWindow() const { return window_; }
    bool IsHooked() const { return window_ != nullptr; }

    // Handles one event of the hooked window; the result is what the window
    // itself would answer. The default hands the event to the next hook, or,
    // for the last hook, to the window's own event handling.
    virtual bool WindowProc(QEvent* event);

protected:
    // The default handling of the event being handled now, with whatever a
    // handler changed in it.
    bool Default();

private:
    friend class SubclassDispatcher;

    QWidget* window_ = nullptr;
    CSubclassWnd* next_ = nullptr;
};

// The first hook of window's chain; none when the window is not hooked.
CSubclassWnd* FirstHookOf(const QWidget* window);

}  // namespace analyzer
