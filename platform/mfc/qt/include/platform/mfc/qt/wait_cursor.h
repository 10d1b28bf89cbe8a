#pragma once
// The wait cursor for as long as the object lives: set when it is made,
// restored when it goes out of scope, also on an early return or a throw.
// Override cursors stack, so nested waits restore in order.
#include <QCursor>
#include <QGuiApplication>

namespace platform::mfc {

class CWaitCursor {
public:
    CWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

}  // namespace platform::mfc
