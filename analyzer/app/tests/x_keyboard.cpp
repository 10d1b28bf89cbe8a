/*
 * Sends fake key presses through the XTest extension of the default X display. The constructor
 * keeps the display only if the server answers for XTest. Each request is followed by XSync, so it
 * has reached the server before the call returns.
 */
#include "x_keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace analyzer {

XKeyboard::XKeyboard() : display_(XOpenDisplay(nullptr))
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

XKeyboard::~XKeyboard()
{
    if (display_)
        XCloseDisplay(display_);
}

void XKeyboard::RepeatHeldKeys()
{
    XAutoRepeatOn(display_);
    XSync(display_, False);
}

unsigned XKeyboard::Code(Key key) const
{
    // Any key other than Escape is looked up as Return's keysym.
    return XKeysymToKeycode(display_, key == Key::Escape ? XK_Escape : XK_Return);
}

void XKeyboard::Send(Key key, bool down, unsigned long delay)
{
    XTestFakeKeyEvent(display_, Code(key), down ? True : False, delay);
    XSync(display_, False);
}

}  // namespace analyzer
