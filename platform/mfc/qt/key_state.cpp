#include "platform/mfc/qt/key_state.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace platform::mfc {

bool IsEscapeKeyDown()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    const KeyCode code = XKeysymToKeycode(display, XK_Escape);
    if (code == 0)
        return false;
    // One bit per key code: the keys held down right now.
    char keys[32] = {};
    XQueryKeymap(display, keys);
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}

}  // namespace platform::mfc
